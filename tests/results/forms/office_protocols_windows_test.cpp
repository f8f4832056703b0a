// The Word and Excel buttons of the peak table, "Протокол Word"/"Протокол Excel", the Excel
// protocol settings window and the export panel in the running program.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <QTableWidget>

#include "common/cp1251.h"
#include "chromfile/chromatogram_file.h"
#include "chromfile/forms/pasp.h"
#include "common/files.h"
#include "common/number_text.h"
#include "platform/office/workbook.h"
#include "platform/qt/qt_text.h"
#include "results/forms/poverx.h"
#include "results/forms/ustexl7.h"
#include "results/office_protocols.h"
#include "tests/support/office_suite.h"
#include "tests/support/program_fixture.h"
#include "tests/support/typing.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;

// Each test starts the program over a temporary tree, with protocol blanks in doc and settings
// files in space, and drives the main form, the peak table, a shell that records what it is asked
// to open and scripted dialogs.
class OfficeProtocolWindows : public ::testing::Test, public test::ProgramFixture {
protected:
    // The blanks are written before start() so that they are already there when the program comes
    // up.
    void SetUp() override {
        installBlank("doc", "prot.xlsx");
        installBlank("doc", "pr.docx");
        installBlank("space", "protex.dat");
        for (const char* name : {"regn.txt", "detect", "gas", "kolon", "temp", "sm"}) installBlank("space", name);
        start();
    }
    void TearDown() override {
        // The form goes first so that any dialog it raises while closing is recorded before the
        // check for dialogs no script expected.
        form.reset();
        EXPECT_TRUE(dialogs.unexpected().empty()) << dialogs.unexpected().front();
    }
    // A key typed into a box that has the focus.
    void typeInto(QWidget* box, int key, const QString& text) {
        // The box needs the focus first; processEvents lets the form act on the key before the
        // test looks at the result.
        box->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QApplication::processEvents();
    }
    // With VK7_SCREENSHOTS set, a written file is kept there to be looked at.
    void keep(const fs::path& file) {
        // Without the variable nothing is copied, so nothing is written outside the temporary
        // tree.
        if (const char* out = std::getenv("VK7_SCREENSHOTS"))
            fs::copy_file(file, fs::path(out) / file.filename(), fs::copy_options::overwrite_existing);
    }
    void grab(QWidget* w, const char* name) {
        if (const char* out = std::getenv("VK7_SCREENSHOTS"))
            w->grab().save(QString::fromStdString((fs::path(out) / name).string()));
    }
};

TEST_F(OfficeProtocolWindows, WordAndExcelFromThePeakTable) {
    // Before any protocol the menu says so.
    form->Word1->trigger();
    form->Excel3->trigger();
    // No protocol has been written yet, so each menu item gives one missing-file message, in the
    // order they were triggered.
    EXPECT_EQ(dialogs.messageTexts(), (std::vector<std::string>{RU("Нет файла \\results\\prot.docx"),
                                                                 RU("Нет файла \\results\\prot.xlsx")}));
    dialogs.clear();

    // Return in the main window after opening must leave the peak table with the file's three
    // peaks.
    openOne(dir.path() / "DATA" / "h1a.hrm");
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_EQ(table->rowCount(), 3);

    // The operator typed while the settings window is open reaches the protocol.
    TForm19* settings = form->windows().Form19;
    form->ExcelSettings1->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->Label1->text(), QStringLiteral("prot.xlsx"));
    EXPECT_EQ(settings->Edit1->text(), QStringLiteral("1"));
    settings->Edit2->setFocus();
    // Each character goes as its own key press with no key code, as typed text. The settings
    // window saves the operator as the text changes, so the saved settings hold the name before
    // any button is pressed.
    for (QChar ch : toQString(RU("Иванов"))) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(settings->Edit2, &press);
    }
    EXPECT_EQ(LoadExcelProtocolSettings(StartFolder(dir.path()), true).Operator, RU("Иванов"));
    grab(settings, "ustexl7.png");

    // The Word protocol is written into results and handed to the shell exactly once.
    table->SpeedButton5->click();  // Word
    const fs::path docx = dir.path() / "results" / "prot.docx";
    ASSERT_EQ(shell.opened, std::vector<fs::path>{docx});
    {
        // The table of the marked peaks: its caption line, one line per peak, then the blank's
        // own closing line.
        const auto lines = test::docxParagraphs(docx);
        // At least five paragraphs are needed: the caption line, three peak lines and the closing
        // line, counted back from the end.
        ASSERT_GE(lines.size(), 5u);
        EXPECT_TRUE(lines[lines.size() - 5].starts_with(toUtf8(RU("t, мин\t"))));
        for (int r = 1; r <= 3; ++r)
            EXPECT_TRUE(lines[lines.size() - 5 + static_cast<size_t>(r)].starts_with(toUtf8(table->cellText(r, CellTime))));
        EXPECT_EQ(lines.back(), toUtf8(RU("Анализ выполнил: ______________")));
    }
    table->SpeedButton4->click();  // Excel
    const fs::path xlsx = dir.path() / "results" / "prot.xlsx";
    ASSERT_EQ(shell.opened.size(), 2u);
    EXPECT_EQ(shell.opened[1], xlsx);
    // Writing the Excel protocol moves the protocol number from 1 to 2, and the open settings
    // window already shows the new value.
    EXPECT_EQ(settings->Edit1->text(), QStringLiteral("2"));
    {
        Workbook book = Workbook::fromBlank(xlsx);
        Sheet s = book.sheet(1);
        // The sheet carries the number the protocol was written with, 1, while the settings have
        // moved on to 2.
        EXPECT_EQ(s.text(1, 6), "1");
        EXPECT_EQ(s.text(2, 3), "10.12.2025");
        EXPECT_EQ(s.text(4, 1), RU("Хроматограмма h1a.hrm"));
        EXPECT_EQ(s.text(24, 3), RU("h, мВ"));
        EXPECT_EQ(s.text(25, 10), RU("бензол"));
        EXPECT_EQ(s.text(25, 8), table->cellText(1, CellConc));
        // The passport's first caption and the operator typed above both reach the sheet.
        EXPECT_EQ(s.text(7, 1), form->windows().Form2->grid().Captions[0]);
        EXPECT_EQ(s.text(29, 1), RU("Оператор: Иванов"));
    }
    keep(docx);
    keep(xlsx);
    // The menu shows them again, and neither changes the number.
    form->Word1->trigger();
    form->Excel3->trigger();
    EXPECT_EQ(shell.opened.size(), 4u);
    EXPECT_EQ(LoadExcelProtocolSettings(StartFolder(dir.path()), true).Number, 2);
    EXPECT_TRUE(dialogs.messageTexts().empty());

    // The settings window's help button selects help page 20.
    settings->SpeedButton2->click();
    EXPECT_EQ(st().HelpPage, 20);
}

// A protocol shows the passport the file holds: a value typed into the passport and not yet
// saved is asked for before the protocol is written. Saved, it reaches the protocol (pasp.txt
// is written again); let go, the protocol and the passport show the file's value.
TEST_F(OfficeProtocolWindows, TypedPassportValuesAreAskedForBeforeAProtocol) {
    // The chromatogram as installed is written back at the start of every pass, so each case
    // starts from the same file.
    const fs::path file = dir.path() / "DATA" / "h1a.hrm";
    const std::string installed = readFileBytes(file);
    TForm2* passport = form->windows().Form2;
    // Four passes: Word and Excel, each with the save question answered OK and then Cancel.
    for (const bool word : {true, false})
        for (const Answer answer : {Answer::Ok, Answer::Cancel}) {
            SCOPED_TRACE(std::string(word ? "Word" : "Excel") + (answer == Answer::Ok ? ", OK" : ", Cancel"));
            dir.write("DATA/h1a.hrm", installed);
            openOne(file);
            test::typeKeyIn(form.get(), Qt::Key_Return);
            ASSERT_TRUE(table->isVisible());
            // These are the bytes before anything is typed; after a Cancel they show the file was
            // left alone.
            const std::string before = readFileBytes(file);
            // T in the main window, 77 typed into row 5 of the passport.
            ASSERT_TRUE(test::activate(form.get()));
            test::typeTextIn(form.get(), QStringLiteral("t"));
            ASSERT_TRUE(passport->isVisible());
            QTableWidget* grid = passport->Grid;
            // Clicking row 5, column 1 of the passport grid selects the cell the digits are typed
            // into.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid->visualItemRect(grid->item(5, 1)).center());
            ASSERT_TRUE(test::activate(passport));
            test::typeTextIn(passport, QStringLiteral("77"));
            test::typeKeyIn(passport, Qt::Key_Return);
            ASSERT_EQ(grid->item(5, 1)->text(), QStringLiteral("77"));

            dialogs.clear();
            shell.opened.clear();
            // The next message box gets this answer. The protocol button must raise just the save
            // question and still write and open one protocol.
            dialogs.expectMessage(answer);
            QTest::mouseClick(word ? table->SpeedButton5 : table->SpeedButton4, Qt::LeftButton);
            EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Сохранить хроматограмму с новым паспортом?")});
            ASSERT_EQ(shell.opened.size(), 1u);
            // Values are right-aligned in four characters: 77 when saved, otherwise the 0 the file
            // holds.
            const std::string value = answer == Answer::Ok ? "  77" : "   0";
            // With OK the new value is in the file's field 5; with Cancel the file is byte for
            // byte as before.
            if (answer == Answer::Ok)
                EXPECT_EQ(readChromatogramWords(file).words[hw::Field5], 77);
            else
                EXPECT_EQ(readFileBytes(file), before);
            EXPECT_EQ(fromQString(grid->item(5, 1)->text()), value);
            const std::vector<std::string> pasp = readLines(dir.path() / "results" / "pasp.txt");
            ASSERT_EQ(pasp.size(), 17u);
            EXPECT_TRUE(pasp[5].ends_with(value)) << pasp[5];
            if (word) {
                const auto lines = test::docxParagraphs(dir.path() / "results" / "prot.docx");
                EXPECT_NE(std::find(lines.begin(), lines.end(), toUtf8(pasp[5])), lines.end()) << toUtf8(pasp[5]);
            } else {
                Workbook book = Workbook::fromBlank(dir.path() / "results" / "prot.xlsx");
                // The passport row is placed with an offset of 7, so row 5 is read at 12.
                EXPECT_EQ(book.sheet(1).text(7 + 5, 4), value);
            }
            // The passport is hidden so the next pass starts with it closed, and typing T there
            // must show it again.
            passport->hide();
        }
}

// Where the desktop cannot open what the program wrote (no program for its type), one
// information box names the file, which is there all the same; the box comes for every
// protocol, the check's record, the exported points and the files the menu shows again.
TEST_F(OfficeProtocolWindows, ADesktopThatCannotOpenAWrittenFileGetsItNamed) {
    // These are extra blanks for the cases below that go beyond the Word and Excel protocols.
    for (const char* name : {"formu.dat", "prot.dat", "mask.dat"}) installBlank("space", name);
    installBlank("doc", "pdk.htm");
    installBlank("doc", "povx.xlsx");
    // One substance entry, with its name padded to 24 characters and followed by its value, in
    // Windows-1251 with CRLF line ends.
    dir.write("space/komp.dat", RU("Воздух рабочей зоны\r\n-------------\r\n") + padRight(RU("бензол"), 24) + "     0.001\r\n");
    openOne(dir.path() / "DATA" / "h1a.hrm");
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_EQ(table->rowCount(), 3);
    // From here on the recording shell reports that it could not open anything it is given.
    shell.result = false;
    TForm11* check = form->windows().Form11;
    const struct {
        const char* what;
        std::function<void()> act;
        const char* file;
    } cases[] = {
        {"Word", [&] { table->SpeedButton5->click(); }, "prot.docx"},
        {"Excel", [&] { table->SpeedButton4->click(); }, "prot.xlsx"},
        {"HTML", [&] { table->SpeedButton6->click(); }, "prot.htm"},
        {"Протокол Word", [&] { form->Word1->trigger(); }, "prot.docx"},
        {"Протокол Excel", [&] { form->Excel3->trigger(); }, "prot.xlsx"},
        {"Протокол HTML", [&] { form->Html1->trigger(); }, "prot.htm"},
        {"Таблица TXT", [&] { form->N14->trigger(); }, "tabl.txt"},
        {"Поверка Х", [&] {
             // The check window is opened from the menu and given one pass of the event loop
             // before its button is pressed.
             form->N10->trigger();
             QApplication::processEvents();
             check->SpeedButton22->click();
         }, "povxr.xlsx"},
        {"Поверка Х again", [&] { check->SpeedButton22->click(); }, "povxr.xlsx"},
        {"Экспорт в Excel", [&] {
             // The check window is hidden first; then the export panel is shown, set to 100 points
             // and its button pressed.
             check->hide();
             form->Excel2->trigger();
             form->Edit7->setText(QStringLiteral("100"));
             form->SpeedButton37->click();
         }, "points.xlsx"},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        // This is the count before the action. Each case, including the second press in the check
        // window, must hand exactly one more file to the shell.
        const size_t asked = shell.opened.size();
        c.act();
        QApplication::processEvents();
        const fs::path file = dir.path() / "results" / c.file;
        ASSERT_EQ(shell.opened.size(), asked + 1) << c.what;
        EXPECT_EQ(shell.opened.back(), file) << c.what;
        EXPECT_TRUE(fs::exists(file)) << c.what;
        // The single box names the file by its path under \results\, with the same wording for
        // every case.
        EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Не удалось открыть файл: он сохранен в \\results\\") + c.file})
            << c.what;
    }
    // Where the desktop opens it, nothing is said.
    shell.result = true;
    // With the shell succeeding again, the Word button raises no box at all.
    dialogs.clear();
    table->SpeedButton5->click();
    EXPECT_TRUE(dialogs.messageTexts().empty());
}

TEST_F(OfficeProtocolWindows, TheChooserTakesBlanksOfTheDocFolderOnly) {
    TForm19* settings = form->windows().Form19;
    settings->show();
    QApplication::processEvents();
    dir.write("doc/my_long_protocol_blank_1.xlsx", "x");
    // The scripted open dialog returns this file when the chooser button asks for one.
    dialogs.expectOpenOne(dir.path() / "doc" / "my_long_protocol_blank_1.xlsx");
    settings->SpeedButton1->click();
    EXPECT_EQ(dialogs.shown().back().file.title, RU("Выбор бланка"));
    // The chooser is titled and filtered for .xlsx blanks; the chosen name is shown and saved as
    // the first line of protex.dat.
    EXPECT_EQ(dialogs.shown().back().file.filter, "*.xlsx |*.xlsx");
    EXPECT_EQ(settings->Label1->text(), QStringLiteral("my_long_protocol_blank_1.xlsx"));
    EXPECT_EQ(readLines(dir.path() / "space" / "protex.dat")[0], "my_long_protocol_blank_1.xlsx");

    // A blank from a folder other than doc is refused with a message, and the name shown before
    // stays.
    dir.write("documents/b.xlsx", "x");
    dialogs.expectOpenOne(dir.path() / "documents" / "b.xlsx");
    settings->SpeedButton1->click();
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Бланк должен лежать в папке \\doc\\"));
    EXPECT_EQ(settings->Label1->text(), QStringLiteral("my_long_protocol_blank_1.xlsx"));
}

TEST_F(OfficeProtocolWindows, ExportPanel) {
    openOne(dir.path() / "DATA" / "h1a.hrm");
    // The panel starts with the full point count of the open chromatogram; more than 300 points
    // keeps 100 inside the allowed range.
    const int count = st().Chrom.PointCount();
    ASSERT_GT(count, 300);
    form->Excel2->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(form->Panel11->isVisible());
    EXPECT_EQ(form->Edit7->text(), QString::number(count));
    EXPECT_EQ(form->Label6->text(), toQString(RU("точек")));
    grab(form.get(), "export_panel.png");

    // Refused counts keep the panel open.
    form->Edit7->setText(QStringLiteral("0"));
    // Return with 0 in the box is refused. The message gives the allowed range, 1 to the point
    // count, the panel stays open and no workbook is written.
    typeInto(form->Edit7, Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_FALSE(dialogs.messageTexts().empty());
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Введите число точек от 1 до ") + std::to_string(count));
    EXPECT_TRUE(form->Panel11->isVisible());
    EXPECT_FALSE(fs::exists(dir.path() / "results" / "points.xlsx"));

    form->Edit7->setText(QStringLiteral("100"));
    // 100 points are accepted: the panel closes, points.xlsx is opened once and the progress bar
    // ends at 100.
    form->SpeedButton37->click();
    EXPECT_FALSE(form->Panel11->isVisible());
    ASSERT_EQ(shell.opened, std::vector<fs::path>{dir.path() / "results" / "points.xlsx"});
    EXPECT_EQ(form->ProgressBar1->value(), 100);
    Workbook book = Workbook::fromBlank(dir.path() / "results" / "points.xlsx");
    // The first cell holds 0 and the hundredth row is filled.
    EXPECT_EQ(book.sheet(1).value(1, 1), 0);
    EXPECT_FALSE(book.sheet(1).text(100, 2).empty());

    // Esc in the box closes the panel.
    form->Excel2->trigger();
    // Esc needs no text; it closes the panel and leaves the program in ModeShown.
    typeInto(form->Edit7, Qt::Key_Escape, {});
    EXPECT_FALSE(form->Panel11->isVisible());
    EXPECT_EQ(st().ProgramMode, ModeShown);
}

}  // namespace
}  // namespace vk7
