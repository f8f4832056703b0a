// The calibration archive window driven headless: load, edit, save, reload, questions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include <cstdlib>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "platform/qt/qt_text.h"
#include "platform/scripted_dialogs.h"
#include "processing/calibration_files.h"
#include "processing/forms/grad_tab.h"
#include "tests/support/calibration_fixture.h"
#include "tests/support/cut_texts.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

// The installed dictionaries live under the source tree; SetUp copies the passport captions
// (regn.txt) from here so the window reads the same captions as an installed program.
const fs::path kInstall = fs::path(VK7_SOURCE_DIR) / "install";

using test::calibrationKey;
using test::calibrationLine;

std::string text(const QTableWidget* g, int r, int c) {
    const QTableWidgetItem* item = g->item(r, c);
    return item ? fromQString(item->text()) : std::string("<none>");
}

// What the user types into a cell, committed.
void type(QTableWidget* g, int r, int c, const std::string& cp1251) { g->item(r, c)->setText(toQString(cp1251)); }

// Each test gets a fresh temporary folder holding the dictionaries the window reads (detect, gas,
// kolon, temp, sm), an archive of three tables and the stt.dat key. The form changes only that
// folder, so edits and saves never reach another test.
class GradTab : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("space/regn.txt", readFileBytes(kInstall / "space/regn.txt"));
        // The detector dictionary holds the same text twice on purpose. The picker test tells the
        // two entries apart by position: the combo lists 3 entries, and choosing index 2 writes "
        // 3" into the header.
        dir.write("space/detect", joinLinesCrLf({RU("ПИД"), RU("ТКД"), RU("ПИД")}));
        dir.write("space/gas", joinLinesCrLf({RU("Азот"), RU("Гелий")}));
        dir.write("space/kolon", joinLinesCrLf({RU("Колонка 1")}));
        dir.write("space/temp", joinLinesCrLf({RU("Изотерма 100")}));
        // The sm entries are the table names shown in the first column of Grid3. Typing "Mix B"
        // into attribute row 10 renames the table there.
        dir.write("space/sm", joinLinesCrLf({"Mix A", "Mix B", RU("Смесь природного газа")}));
        dir.write("space/grad.grd", original);
        // This key matches table2's first two arguments. The load test expects table 1 to be
        // current and marked "Акт" in Grid3; with the FactorsRecount archive, whose first table
        // has the same key, table 0 is current.
        dir.write("space/stt.dat", calibrationKey(2, 2, 9.0) + "\r\n");
    }
    // Any message or file dialog that no test scripted lands in unexpected(). front() is evaluated
    // only when the expectation fails, that is when the list is not empty.
    void TearDown() override { EXPECT_TRUE(dialogs.unexpected().empty()) << dialogs.unexpected().front(); }

    // Reads raw bytes, so CRLF line ends and cp1251 texts are compared exactly as written.
    std::string file(const char* name) const { return readFileBytes(dir / "space" / name); }

    test::TempDir dir;
    // Must stay declared after dir, because members are initialised in declaration order and start
    // needs dir.path().
    StartFolder start{dir.path()};
    // The form reads and writes this string. Setting it before show() makes the form load another
    // file (EmptyAndMissingArchives), and choosing another file changes it (AnotherFile).
    std::string archiveName = "grad";
    std::vector<HelpPage> helpPages;
    ScriptedDialogs dialogs;
    // The standard row carries the last flag true and C 0.0004; the window shows it as "St Выкл"
    // and the C as "0.000", which the first test checks.
    const std::string table1 =
        joinLinesCrLf({calibrationKey(1, 1), calibrationLine(60, 2, 0.0004, "Std", true), calibrationLine(95, 1.23456789, 1, "X1")});
    const std::string table2 = joinLinesCrLf({calibrationKey(2, 2), calibrationLine(30, 5, 1, "Y")});
    const std::string table3 =
        joinLinesCrLf({calibrationKey(1, 3), calibrationLine(40, 7.5, 2, RU("Метан")), calibrationLine(50, 8.25, 3, RU("Этан"), true)});
    // The archive ends with a lone "#" line. AppendFromThePeakTable strips these last three bytes
    // ("#\r\n") before adding the expected new table.
    const std::string original = table1 + table2 + table3 + "#\r\n";
};

// Drives the full cycle of load, edit, delete, save and reload through the widgets' own signals,
// with no event loop needed.
TEST_F(GradTab, LoadEditSaveAndReload) {
    TForm6 form(start, archiveName, dialogs, [this](HelpPage p) { helpPages.push_back(p); });
    form.show();
    EXPECT_EQ(fromQString(form.windowTitle()), RU("Архив градуировок. Файл grad"));
    ASSERT_EQ(form.Grid3->rowCount(), 3);
    EXPECT_EQ(text(form.Grid3, 0, 0), "Mix A");
    EXPECT_EQ(text(form.Grid3, 1, 1), RU("Акт"));
    EXPECT_EQ(text(form.Grid3, 2, 0), RU("Смесь природного газа"));
    EXPECT_EQ(form.currentTable(), 1);  // the active table is shown first
    EXPECT_EQ(text(form.Grid2, 0, 0), RU("Детектор"));
    EXPECT_EQ(text(form.Grid2, 1, 0), RU("Газ-носитель"));
    EXPECT_EQ(text(form.Grid2, 0, 1), RU("ТКД"));
    EXPECT_EQ(text(form.Grid2, 5, 1), "10");

    // The first table: its standard is switched off and its C shows as 0.000.
    emit form.Grid3->cellClicked(0, 0);
    ASSERT_EQ(form.Grid1->rowCount(), 2);
    EXPECT_EQ(text(form.Grid1, 0, 2), "0.000");
    EXPECT_EQ(text(form.Grid1, 0, 4), "St " + RU("Выкл"));
    type(form.Grid1, 1, 3, "X2");
    // A comma is accepted as the decimal sign. Column 0 shows 1.50, and the save writes this row's
    // first value as 90 in place of 95.
    type(form.Grid1, 1, 0, "1,5");
    EXPECT_EQ(text(form.Grid1, 1, 0), "1.50");
    EXPECT_TRUE(form.hasUnsavedChanges());

    // The second table is removed, the third only looked at.
    emit form.Grid3->cellClicked(1, 0);
    // Marks the selected table "Del" in Grid3. It stays listed until the save, which leaves it out
    // of grad.grd.
    form.SpeedButton11->click();
    EXPECT_EQ(text(form.Grid3, 1, 1), "Del");
    emit form.Grid3->cellClicked(2, 0);
    emit form.Grid2->cellClicked(4, 1);  // a click in the attributes alone changes nothing
    EXPECT_EQ(text(form.Grid1, 0, 3), RU("Метан"));

    // Screenshots are taken only when the variable is set. The third table is selected again
    // afterwards, so the save below starts from the same state either way.
    if (const char* shots = std::getenv("VK7_SCREENSHOT_DIR")) {
        emit form.Grid3->cellClicked(0, 0);
        form.grab().save(QString::fromStdString((fs::path(shots) / "grad_tab.png").string()));
        emit form.Grid3->cellClicked(2, 0);
    }

    // Saves. The previous contents go to grad.bak first, and the archive is then read back.
    form.SpeedButton12->click();
    EXPECT_EQ(file("grad.bak"), original);
    const std::string saved = file("grad.grd");
    // table2 is gone, table1 carries both edits, and table3 is written byte for byte as it was
    // read.
    EXPECT_EQ(saved, joinLinesCrLf({calibrationKey(1, 1), calibrationLine(60, 2, 0.0004, "Std", true), calibrationLine(90, 1.23456789, 1, "X2")}) +
                         table3 + "#\r\n");
    // Reloaded: the table selected by the load (no table is active any more).
    EXPECT_FALSE(form.hasUnsavedChanges());
    ASSERT_EQ(form.Grid3->rowCount(), 2);
    EXPECT_EQ(text(form.Grid3, 0, 1), "");
    EXPECT_EQ(form.currentTable(), 0);
    EXPECT_EQ(text(form.Grid1, 1, 3), "X2");
    EXPECT_EQ(text(form.Grid1, 0, 4), "St " + RU("Выкл"));

    // The help button only calls the callback given to the constructor, here with page 9.
    form.SpeedButton20->click();
    EXPECT_EQ(helpPages, std::vector<HelpPage>{9});
    form.close();  // nothing changed: no question
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(dialogs.messageTexts().empty());
}

// Cancel on the save question drops the edits rather than keeping them: the file is untouched, no
// backup is made, and showing the window again reloads "Y".
TEST_F(GradTab, HidingAsksAndSavesOnlyOnOk) {
    TForm6 form(start, archiveName, dialogs, {});
    form.show();
    type(form.Grid1, 0, 3, "Y2");
    dialogs.expectMessage(Answer::Cancel);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(file("grad.grd"), original);
    EXPECT_FALSE(fs::exists(dir / "space/grad.bak"));
    EXPECT_FALSE(form.hasUnsavedChanges());  // dropped: closing the program asks nothing more

    form.show();
    EXPECT_EQ(text(form.Grid1, 0, 3), "Y");
    type(form.Grid1, 0, 3, "Y3");
    dialogs.expectMessage(Answer::Ok);
    form.hide();  // hidden by the program: the same question
    EXPECT_EQ(file("grad.grd"), table1 + joinLinesCrLf({calibrationKey(2, 2), calibrationLine(30, 5, 1, "Y3")}) + table3 + "#\r\n");
    EXPECT_EQ(file("grad.bak"), original);
    EXPECT_EQ(dialogs.messageTexts(), (std::vector<std::string>{RU("Файл градуировок изменен. Сохранить его?"),
                                                                RU("Файл градуировок изменен. Сохранить его?")}));
    EXPECT_EQ(dialogs.shown()[0].message.buttons, MessageButtons::OkCancel);
}

// With a parent window, hiding the parent does not ask. The edits wait for askToSaveChanges(),
// which returns true once Ok has saved them.
TEST_F(GradTab, HiddenWithItsMainWindowItAsksNothing) {
    QWidget mainWindow;
    TForm6 form(start, archiveName, dialogs, {}, &mainWindow);
    mainWindow.show();
    form.show();
    type(form.Grid1, 0, 3, "Y2");
    mainWindow.hide();  // the main window asks through askToSaveChanges() when it closes
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(form.hasUnsavedChanges());
    dialogs.expectMessage(Answer::Ok);
    EXPECT_TRUE(form.askToSaveChanges());
    EXPECT_NE(file("grad.grd").find(calibrationLine(30, 5, 1, "Y2")), std::string::npos);
}

// A directory named grad.bak makes the backup impossible. The save then fails with an Error
// message as the second dialog, and the close is refused with the edits kept. After the directory
// is removed, the same close succeeds.
TEST_F(GradTab, AFailedSaveOnCloseKeepsTheWindowAndTheEdits) {
    TForm6 form(start, archiveName, dialogs, {});
    form.show();
    type(form.Grid1, 0, 3, "Y2");
    fs::create_directory(dir / "space/grad.bak");
    dialogs.expectMessage(Answer::Ok);
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.hasUnsavedChanges());
    EXPECT_EQ(text(form.Grid1, 0, 3), "Y2");
    EXPECT_EQ(file("grad.grd"), original);
    ASSERT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_EQ(dialogs.shown()[1].message.kind, MessageKind::Error);
    fs::remove(dir / "space/grad.bak");
    dialogs.expectMessage(Answer::Ok);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(file("grad.bak"), original);
}

// The archive is written inline here, with the standard row "St" at S 2, C 4 and a third row whose
// S is 0, so the K and R recounts below have known numbers.
TEST_F(GradTab, FactorsRecountAndResponseView) {
    dir.write("space/grad.grd",
              joinLinesCrLf({calibrationKey(2, 2), calibrationLine(60, 2, 4, "St"), calibrationLine(70, 1, 1, "A"), calibrationLine(80, 0, 1, "B"), calibrationKey(1, 1),
                             calibrationLine(60, 0, 1, "Z"), "#"}));
    TForm6 form(start, archiveName, dialogs, {});
    form.show();
    ASSERT_EQ(form.currentTable(), 0);

    // S* on the second row; the value asked for, 0 leaves the field open.
    form.Grid1->setCurrentCell(1, 1);
    // S* opens Edit1 for the new value. A value of 0 is refused and leaves the field open; 1,5 is
    // accepted and shown with four decimals.
    form.SpeedButton4->click();
    EXPECT_FALSE(form.Edit1->isHidden());
    form.Edit1->setText("0");
    emit form.Edit1->returnPressed();
    EXPECT_FALSE(form.Edit1->isHidden());
    form.Edit1->setText("1,5");
    emit form.Edit1->returnPressed();
    EXPECT_TRUE(form.Edit1->isHidden());
    EXPECT_EQ(text(form.Grid1, 1, 1), "1.5000");

    // A pending C* is cancelled by a click in the table list.
    form.SpeedButton5->click();
    emit form.Grid3->cellClicked(0, 0);
    EXPECT_TRUE(form.Edit1->isHidden());
    form.Edit1->setText("10");
    emit form.Edit1->returnPressed();
    EXPECT_EQ(text(form.Grid1, 1, 2), "1.000");

    // K: the standard 1, S_i = 0 gives "-"; the view changes nothing.
    form.SpeedButton6->click();
    EXPECT_TRUE(form.Panel4->isHidden());
    EXPECT_FALSE(form.SpeedButton13->isHidden());
    EXPECT_EQ(form.Grid1->horizontalHeaderItem(1)->text(), QStringLiteral("           K"));
    EXPECT_EQ(text(form.Grid1, 0, 1), "1.00000");
    EXPECT_EQ(text(form.Grid1, 1, 1), "0.33333");
    EXPECT_EQ(text(form.Grid1, 2, 1), "-");
    EXPECT_EQ(text(form.Grid1, 1, 2), "");
    EXPECT_FALSE(form.Grid1->item(1, 1)->flags() & Qt::ItemIsEditable);
    form.SpeedButton13->click();  // "Возврат": the rows as before K, the edit still pending
    EXPECT_EQ(text(form.Grid1, 1, 1), "1.5000");
    EXPECT_EQ(fromQString(form.Grid1->horizontalHeaderItem(1)->text()), RU("S,мВ.с"));
    EXPECT_TRUE(form.hasUnsavedChanges());

    // R: C in proportion to S over the rows that stay.
    form.Grid1->setCurrentCell(2, 0);
    form.SpeedButton10->click();  // "D" on the row with S = 0
    EXPECT_EQ(text(form.Grid1, 2, 4), "Del");
    form.SpeedButton7->click();
    EXPECT_EQ(fromQString(form.StaticText5->toolTip()), RU("суммарную концентрацию"));
    form.Edit1->setText("100");
    emit form.Edit1->returnPressed();
    EXPECT_EQ(text(form.Grid1, 0, 2), "57.143");
    EXPECT_EQ(text(form.Grid1, 1, 2), "42.857");
    EXPECT_EQ(fromQString(form.StaticText5->toolTip()), RU("значение коэффициента"));

    // R with ΣS = 0 says so and changes nothing.
    emit form.Grid3->cellClicked(1, 0);
    form.SpeedButton7->click();
    form.Edit1->setText("50");
    emit form.Edit1->returnPressed();
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Сумма площадей равна 0: пересчет невозможен")});
    EXPECT_EQ(text(form.Grid1, 0, 2), "1.000");

    // M and the moved standard, "I", "-", "+".
    emit form.Grid3->cellClicked(0, 0);
    // The double click moves the St mark to row 1. SpeedButton3 then brings that row to the top,
    // so row 0 shows A's S 1.5000 and C 42.857.
    emit form.Grid1->cellDoubleClicked(1, 0);
    EXPECT_EQ(text(form.Grid1, 1, 4), "St");
    EXPECT_EQ(text(form.Grid1, 0, 4), "");
    form.SpeedButton3->click();
    EXPECT_EQ(text(form.Grid1, 0, 1), "1.5000");
    EXPECT_EQ(text(form.Grid1, 0, 2), "42.857");
    // SpeedButton2 appends an empty row. SpeedButton8 switches its status to "Выкл" and
    // SpeedButton9 clears it again.
    form.SpeedButton2->click();
    ASSERT_EQ(form.Grid1->rowCount(), 4);
    EXPECT_EQ(text(form.Grid1, 3, 4), "");
    form.Grid1->setCurrentCell(3, 0);
    form.SpeedButton8->click();
    EXPECT_EQ(text(form.Grid1, 3, 4), RU("Выкл"));
    form.SpeedButton9->click();
    EXPECT_EQ(text(form.Grid1, 3, 4), "");

    // Closing with Ok saves, and the archive read back shows the result: 3 rows, and row 0's C is
    // 300/7, the 42.857 of the R recount above.
    dialogs.expectMessage(Answer::Ok);
    form.close();
    auto a = loadCalibrationArchive(start, "grad");
    ASSERT_EQ(a.table(0).rowCount(), 3);  // the "Del" row is gone, the new row added
    EXPECT_NEAR(a.table(0).row(0).conc(), 300.0 / 7, 1e-6);
    EXPECT_DOUBLE_EQ(a.table(0).row(2).area(), 1.5);
}

TEST_F(GradTab, AttributesThroughThePickerAndTyped) {
    TForm6 form(start, archiveName, dialogs, {});
    form.show();
    // Clicking the value column of row 0 opens ComboBox1 over the cell with all three detector
    // lines. Activating an entry hides it and writes the choice.
    emit form.Grid3->cellClicked(0, 0);  // detector 1 of a dictionary with two equal entries
    emit form.Grid2->cellClicked(0, 1);
    ASSERT_FALSE(form.ComboBox1->isHidden());
    ASSERT_EQ(form.ComboBox1->count(), 3);
    EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
    emit form.ComboBox1->activated(2);  // the second "ПИД"
    EXPECT_TRUE(form.ComboBox1->isHidden());
    EXPECT_EQ(text(form.Grid2, 0, 1), RU("ПИД"));
    EXPECT_EQ(form.archive().table(0).header().substr(1, 2), " 3");
    EXPECT_TRUE(form.hasUnsavedChanges());

    // Typed texts: one not in the dictionary is refused; the sm entry renames the table.
    type(form.Grid2, 1, 1, RU("Водород"));
    EXPECT_EQ(dialogs.messageTexts(),
              std::vector<std::string>{RU("В словаре gas нет такой строки. Выберите значение из списка")});
    EXPECT_EQ(text(form.Grid2, 1, 1), RU("Азот"));
    type(form.Grid2, 10, 1, "Mix B");
    EXPECT_EQ(text(form.Grid3, 0, 0), "Mix B");
    // Row 4's value must fit the four characters it has in the table header. "12345" is refused;
    // "7" is written at its place in the header.
    type(form.Grid2, 4, 1, "12345");
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Число не помещается в 4 знака заголовка таблицы"));
    type(form.Grid2, 4, 1, "7");
    EXPECT_EQ(form.archive().table(0).header().substr(0, 48),
              "# 3 1  1   1   7  10  20  30  40  50   0   0   2");

    form.SpeedButton12->click();
    EXPECT_EQ(file("grad.grd").substr(0, 48), "# 3 1  1   1   7  10  20  30  40  50   0   0   2");
}

// The values of the attributes show whole where the window has room for them, and on a narrow
// screen (the window at its least width) they still lie in sight and show whole on hover.
TEST_F(GradTab, AttributeValuesShowWholeOrOnHover) {
    // A value longer than any other makes the window widen to it.
    const std::string column = RU("Насадочная 3 м x 3 мм, 15% ПЭГ-20М на носителе");
    dir.write("space/kolon", joinLinesCrLf({column}));
    TForm6 form(start, archiveName, dialogs, {});
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(text(form.Grid2, 2, 1), column);
    const QRect shown = form.Grid2->visualItemRect(form.Grid2->item(2, 1));
    EXPECT_GE(shown.width(), QFontMetrics(form.Grid2->font()).horizontalAdvance(toQString(column)))
        << "the window widens to the longest value";
    for (const test::CutText& c : test::cutTexts(&form)) ADD_FAILURE() << "wide: " << c.where << " \"" << c.text << "\"";

    // At the least width the form allows, rows 0, 2 and 10 must still show at least 50 pixels of
    // the values' column.
    form.resize(form.minimumSizeHint().width(), form.height());
    QApplication::processEvents();
    for (int r : {0, 2, 10}) {
        const QRect cell = form.Grid2->visualItemRect(form.Grid2->item(r, 1)).intersected(form.Grid2->viewport()->rect());
        EXPECT_GE(cell.width(), 50) << "row " << r << ": the values' column lies in sight";
    }
    for (const test::CutText& c : test::cutTexts(&form)) ADD_FAILURE() << "narrow: " << c.where << " \"" << c.text << "\"";
}

// SpeedButton1 asks about unsaved edits first and opens the file dialog whatever the answer.
// Cancelling the dialog (nullopt) keeps the edits.
TEST_F(GradTab, AnotherFile) {
    dir.write("space/other.grd", table3 + "#\r\n");
    dir.write("elsewhere/far.grd", table3 + "#\r\n");
    TForm6 form(start, archiveName, dialogs, {});
    form.show();
    type(form.Grid1, 0, 3, "Y2");

    // Unsaved edits: asked first; Cancel, then the dialog cancelled: the edits stay.
    dialogs.expectMessage(Answer::Cancel);
    dialogs.expectOpenOne(std::nullopt);
    form.SpeedButton1->click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].message.text, RU("Файл изменен. Сохранить его?"));
    const FileDialogRequest& request = dialogs.shown()[1].file;
    EXPECT_EQ(request.title, RU("Файлы градуировок"));
    EXPECT_EQ(request.filter, "*.grd |*.grd");
    EXPECT_EQ(request.initialDir, dir / "space");
    EXPECT_EQ(request.proposedName, "grad.grd");
    EXPECT_EQ(text(form.Grid1, 0, 3), "Y2");

    // A file outside the space folder is refused.
    dialogs.clear();
    dialogs.expectMessage(Answer::Cancel);
    // Cancel here means "do not save". The chosen file lies outside space, so it is refused and
    // archiveName stays "grad".
    dialogs.expectOpenOne(dir / "elsewhere/far.grd");
    form.SpeedButton1->click();
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Файл градуировок должен находиться в папке space"));
    EXPECT_EQ(archiveName, "grad");

    // Ok saves grad.grd with the pending edit before switching. The window then shows other.grd,
    // whose only table is table3.
    dialogs.expectMessage(Answer::Ok);
    dialogs.expectOpenOne(dir / "space/other.grd");
    form.SpeedButton1->click();
    EXPECT_EQ(file("grad.grd"), table1 + joinLinesCrLf({calibrationKey(2, 2), calibrationLine(30, 5, 1, "Y2")}) + table3 + "#\r\n");
    EXPECT_EQ(archiveName, "other");
    EXPECT_EQ(fromQString(form.windowTitle()), RU("Архив градуировок. Файл other"));
    ASSERT_EQ(form.Grid3->rowCount(), 1);
    EXPECT_EQ(text(form.Grid1, 0, 3), RU("Метан"));
}

// An archive of only "#" loads as no tables. Every editing button is disabled, but saving stays
// enabled.
TEST_F(GradTab, EmptyAndMissingArchives) {
    dir.write("space/grad.grd", "#\r\n");
    TForm6 form(start, archiveName, dialogs, {});
    form.show();
    EXPECT_EQ(form.Grid3->rowCount(), 0);
    EXPECT_EQ(form.Grid1->rowCount(), 0);
    for (QToolButton* b : {form.SpeedButton2, form.SpeedButton3, form.SpeedButton4, form.SpeedButton5,
                           form.SpeedButton6, form.SpeedButton7, form.SpeedButton8, form.SpeedButton9,
                           form.SpeedButton10, form.SpeedButton11})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(form.SpeedButton12->isEnabled());
    form.hide();

    // A name with no file behind it gives an Error on show(). Saving is then disabled so the
    // missing file is not written.
    archiveName = "missing";
    form.show();
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message.kind, MessageKind::Error);
    EXPECT_FALSE(form.SpeedButton12->isEnabled());  // nothing read, nothing to write over
    EXPECT_FALSE(form.hasUnsavedChanges());
}

TEST_F(GradTab, AppendFromThePeakTable) {
    TForm6 form(start, archiveName, dialogs, {});
    std::vector<PeakRowForCalibration> rows = {{120.4, "10.000", "1.5", RU("Пропан"), ""}};

    // Hidden window: appended without a question.
    form.AppendCalibrationTable(calibrationKey(2, 1), rows);
    EXPECT_EQ(file("grad.grd"), original.substr(0, original.size() - 3) +
                                    joinLinesCrLf({calibrationKey(2, 1), calibrationLine(120, 10, 1.5, RU("Пропан")), "#"}));
    EXPECT_TRUE(dialogs.shown().empty());

    // Open with changes: asked first, then shown again with the new table.
    form.show();
    type(form.Grid1, 0, 3, "Y2");
    dialogs.expectMessage(Answer::Ok);
    // With unsaved edits shown, Ok saves them first. The window then reloads with 5 tables: the 3
    // original and the 2 appended.
    form.AppendCalibrationTable(calibrationKey(1, 2), rows);
    EXPECT_EQ(form.Grid3->rowCount(), 5);
    EXPECT_FALSE(form.hasUnsavedChanges());
    EXPECT_NE(file("grad.grd").find(calibrationLine(30, 5, 1, "Y2")), std::string::npos);

    // With every row carrying a status, no row qualifies. The append is refused with a message,
    // and the table count stays 5.
    rows[0].status = RU("Расчет");
    form.AppendCalibrationTable(calibrationKey(1, 2), rows);
    EXPECT_EQ(dialogs.messageTexts().back(),
              RU("Нет строк с пустым статусом: очистите статус у пиков стандарта и введите их концентрации"));
    EXPECT_EQ(form.Grid3->rowCount(), 5);
}

}  // namespace
}  // namespace vk7
