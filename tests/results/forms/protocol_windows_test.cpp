// The three windows that prepare the HTML protocol: its settings, the media and norms, the
// selected sums; each keeps its file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "platform/qt/qt_text.h"
#include "platform/scripted_dialogs.h"
#include "processing/processing_state.h"
#include "results/forms/sredy7.h"
#include "results/forms/usthtm7.h"
#include "results/forms/vibsum7.h"
#include "results/protocol_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typing.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;

// Fixture that builds a temporary start folder holding prot.dat, komp.dat and the blank it names,
// then the three windows. All three windows are children of owner, so Qt deletes them with it and
// the fixture never deletes its raw pointers. Members are destroyed in reverse order, so owner and
// the windows go before pages, dialogs and state, which their callbacks and constructors were
// given.
class ProtocolWindows : public ::testing::Test {
protected:
    // The files are written first, so the windows find them when they are shown. form17 and form18
    // are built before form16 because form16 takes both pointers.
    void SetUp() override {
        // prot.dat holds one line each, in this order: a leading "v", the medium, the blank's
        // name, the protocol number and the operator. It is written in cp1251 with CRLF endings,
        // like the files the program writes.
        dir.write("space/prot.dat", toCp1251("v\r\nВоздух рабочей зоны\r\npdk.htm\r\n7\r\nПетров\r\n"));
        // komp.dat lists the media, then a line of dashes, then one line per substance: a name
        // padded to 24 characters, then a 10-character norm field for each medium.
        dir.write("space/komp.dat", toCp1251("Воздух рабочей зоны\r\n-------------\r\n") +
                                        padRight(RU("Бензол"), 24) + "     0.100\r\n");
        dir.write("doc/pdk.htm", "<html></html>\r\n");
        // Each help callback only records the page it was asked for, so the tests can compare
        // pages with the expected numbers.
        form17 = new TForm17(state, dialogs, [this](HelpPage p) { pages.push_back(p); }, &owner);
        form18 = new TForm18(state, dialogs, [this](HelpPage p) { pages.push_back(p); }, &owner);
        form16 = new TForm16(state, dialogs, [this](HelpPage p) { pages.push_back(p); }, form17, form18, &owner);
        // This is wired after form16 exists because the lambda calls it. Choosing a medium in the
        // norms window then refreshes the settings window, as ChoosingAndDeletingMedia checks
        // through Label5.
        form17->setMediumChosen([this] { form16->SettingsChanged(); });
    }
    // gtest streams the message only when the check fails, so front() is read only when the list
    // is not empty. Any dialog the script did not expect fails the test.
    void TearDown() override { EXPECT_TRUE(dialogs.unexpected().empty()) << dialogs.unexpected().front(); }

    std::string file(const char* name) const { return readFileBytes(dir.path() / "space" / name); }
    // Invoking the returnPressed signal runs whatever is connected to Enter, as if the user had
    // pressed it. A plain setText does not do this, as the operator check shows.
    void type(QLineEdit* edit, const std::string& text) {
        edit->setText(toQString(text));
        QMetaObject::invokeMethod(edit, "returnPressed");
    }
    // Setting the item's text goes through the grid's change handling, so the tests see its
    // validation message and its correction right after this call.
    void setCell(int row, int column, const std::string& text) {
        form17->StringGrid1->item(row, column)->setText(toQString(text));
    }
    // A click on a cell of the norms grid, the text typed and Enter, as a user edits it.
    void typeIntoCell(int row, int column, const QString& text) {
        QTableWidget* grid = form17->StringGrid1;
        // The click lands on the centre of the cell as it is drawn, which selects it the way a
        // user would.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualItemRect(grid->item(row, column)).center());
        // An ASSERT inside a helper returns only from the helper; the calling test goes on, and
        // the failure is still recorded. Activation is needed so that the typed keys reach form17.
        ASSERT_TRUE(test::activate(form17));
        test::typeTextIn(form17, text);
        test::typeKeyIn(form17, Qt::Key_Return);
    }
    // Some buttons in the tests act on a double-click. sendEvent delivers the event synchronously,
    // so its effect is visible on the next line. The point (5, 5) is local to the widget, mapped
    // to global coordinates for the event.
    void doubleClick(QWidget* w) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    test::TempDir dir;
    // This is built from dir's path, so dir must be declared above it.
    ProcessingState state{StartFolder(dir.path())};
    ScriptedDialogs dialogs;
    std::vector<HelpPage> pages;
    QWidget owner;
    TForm16* form16 = nullptr;
    TForm17* form17 = nullptr;
    TForm18* form18 = nullptr;
};

TEST_F(ProtocolWindows, SettingsWindowSavesEachChange) {
    form16->show();
    EXPECT_EQ(form16->windowTitle(), toQString(RU("Протоколы HTML")));
    EXPECT_EQ(form16->Label1->text(), QStringLiteral("pdk.htm"));
    EXPECT_EQ(form16->Label5->text(), toQString(RU("Воздух рабочей зоны")));
    EXPECT_EQ(form16->Edit1->text(), QStringLiteral("7"));
    EXPECT_EQ(form16->Edit2->text(), toQString(RU("Петров")));

    // The operator is taken on Enter only.
    form16->Edit2->setText(toQString(RU("Сидоров")));
    // The text alone is not saved; the file still has the operator it was written with.
    EXPECT_EQ(LoadHtmlProtocolSettings(state.Start).Operator, RU("Петров"));
    type(form16->Edit2, RU("Сидоров"));
    EXPECT_EQ(LoadHtmlProtocolSettings(state.Start).Operator, RU("Сидоров"));

    // The number: 0 .. 65535.
    form16->Edit1->setText(QStringLiteral("70000"));
    // Edit1Exit is called directly, in place of the focus leaving the edit. 70000 exceeds 65535,
    // so the window reports the range and puts the last good number, 7, back.
    form16->Edit1Exit();
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Номер протокола: целое от 0 до 65535"));
    EXPECT_EQ(form16->Edit1->text(), QStringLiteral("7"));
    form16->Edit1->setText(QStringLiteral("12"));
    form16->Edit1Exit();
    // A valid number is written to prot.dat as soon as the edit is left.
    EXPECT_EQ(LoadHtmlProtocolSettings(state.Start).ProtocolNumber, 12);

    // The blank must lie in \doc.
    dir.write("elsewhere/x.htm", "");
    // The scripted open dialog answers with a file outside doc, which must be refused.
    dialogs.expectOpenOne(dir.path() / "elsewhere" / "x.htm");
    form16->SpeedButton1->click();
    EXPECT_EQ(dialogs.shown().back().message.text, RU("Бланк должен лежать в папке \\doc"));
    // The file dialog is the second-last entry and the refusal the last, so the dialog came first
    // and the message after it. The saved blank stays pdk.htm.
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - 2].file.title, RU("Выбор бланка"));
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - 2].file.filter, "*.htm |*.htm");
    EXPECT_EQ(LoadHtmlProtocolSettings(state.Start).Blank, "pdk.htm");
    dir.write("doc/base_long_name_of_a_blank.htm", "");
    dialogs.expectOpenOne(dir.path() / "doc" / "base_long_name_of_a_blank.htm");
    form16->SpeedButton1->click();
    // The label shows the whole long name, and prot.dat keeps it too.
    EXPECT_EQ(form16->Label1->text(), QStringLiteral("base_long_name_of_a_blank.htm"));
    // By now all three changes are in prot.dat, in its fixed line order.
    EXPECT_EQ(readLines(dir.path() / "space" / "prot.dat"),
              (std::vector<std::string>{"v", RU("Воздух рабочей зоны"), "base_long_name_of_a_blank.htm", "12",
                                        RU("Сидоров")}));

    form16->SpeedButton2->click();
    EXPECT_EQ(pages, std::vector<HelpPage>{17});
    form16->SpeedButton5->click();
    // SpeedButton5 shows the sums window, and hiding the settings window hides it too.
    EXPECT_TRUE(form18->isVisible());
    form16->hide();
    EXPECT_FALSE(form18->isVisible());
}

TEST_F(ProtocolWindows, NormsWindowEditsAndSavesTheTable) {
    form16->show();
    // SpeedButton3 of the settings window opens the norms window.
    form16->SpeedButton3->click();
    ASSERT_TRUE(form17->isVisible());
    EXPECT_FALSE(form17->ComboBox1->isEditable());
    // Three rows: row 0 carries the medium in the heading, row 1 is Бензол, and row 2 is the empty
    // row that new substances are added at.
    ASSERT_EQ(form17->StringGrid1->rowCount(), 3);
    EXPECT_EQ(form17->StringGrid1->item(0, 1)->text(), toQString(RU("Воздух рабочей зоны")));
    EXPECT_EQ(form17->StringGrid1->item(1, 0)->text(), toQString(RU("Бензол")));
    EXPECT_EQ(form17->StringGrid1->item(1, 1)->text(), QStringLiteral("0.100"));
    EXPECT_FALSE(form17->StringGrid1->item(0, 1)->flags() & Qt::ItemIsEditable);

    // "-" on the empty row and on the names' column does nothing.
    form17->StringGrid1->setCurrentCell(2, 0);
    // Row 2 is empty, so neither the double-clicked row button nor the column button asks
    // anything; no dialog is recorded.
    doubleClick(form17->SpeedButton5);
    form17->SpeedButton2->click();
    EXPECT_TRUE(dialogs.shown().empty());

    // A medium and a substance.
    form17->SpeedButton1->click();
    EXPECT_TRUE(form17->Edit1->isVisible());
    EXPECT_EQ(form17->Label1->text(), toQString(RU("Назовите:")));
    type(form17->Edit1, "A-");
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Второй символ имени среды не может быть \"-\""));
    type(form17->Edit1, RU("Атмосферный воздух"));
    EXPECT_FALSE(form17->Edit1->isVisible());
    // After it is accepted, the combo box lists both media.
    EXPECT_EQ(form17->ComboBox1->count(), 2);
    form17->StringGrid1->setCurrentCell(2, 0);
    // With the empty row current, a double-click on SpeedButton4 opens Edit2 for a substance name.
    doubleClick(form17->SpeedButton4);
    ASSERT_TRUE(form17->Edit2->isVisible());
    // A name longer than 24 characters is kept whole, up to what a line holds beside nine media.
    type(form17->Edit2, RU("Метиловый спирт технический, чистый д.а."));  // 40 characters
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Имя вещества длиннее 38 символов"));
    type(form17->Edit2, RU("Метиловый спирт технический"));  // 27 characters
    // The new substance takes row 2, and the empty row moves down to row 3.
    ASSERT_EQ(form17->StringGrid1->rowCount(), 4);
    setCell(2, 2, "abc");
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Норма должна быть неотрицательным числом"));
    // A rejected norm leaves its cell empty, not holding the typed text.
    EXPECT_EQ(form17->StringGrid1->item(2, 2)->text(), QString());
    setCell(2, 2, "-1");
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Норма должна быть неотрицательным числом"));
    // A comma is accepted as the decimal separator.
    setCell(2, 2, "0,0001");
    setCell(1, 2, "0.3");
    setCell(1, 1, "0,0015");  // three decimals would store 0.002
    // Screenshots are taken only when the environment variable names a folder.
    if (const char* shots = std::getenv("VK7_SCREENSHOT_DIR")) {
        form17->grab().save(QString::fromStdString((fs::path(shots) / "norms_window.png").string()));
        form16->grab().save(QString::fromStdString((fs::path(shots) / "html_settings_window.png").string()));
    }

    // The scripted OK answers the question that hiding the norms window asks along with the
    // settings window.
    dialogs.expectMessage(Answer::Ok);
    form16->hide();
    EXPECT_FALSE(form17->isVisible());
    EXPECT_EQ(dialogs.shown().back().message.text, RU("Таблица изменена. Сохранить ее?"));
    // The long name is written whole, with no padding to 24. It is followed by a blank
    // 10-character field for the first medium and then " 1.0000E-4" for the second. Бензол's
    // fields become " 1.5000E-3" and "     0.300".
    EXPECT_EQ(file("komp.dat"), RU("Воздух рабочей зоны\r\nАтмосферный воздух\r\n-------------\r\n") +
                                    padRight(RU("Бензол"), 24) + " 1.5000E-3     0.300\r\n" +
                                    RU("Метиловый спирт технический") + "           1.0000E-4\r\n");

    // Unchanged: no question; the long name and its norms read back where they were.
    const size_t shown = dialogs.shown().size();
    form17->show();
    EXPECT_EQ(form17->StringGrid1->item(2, 0)->text(), toQString(RU("Метиловый спирт технический")));
    EXPECT_EQ(form17->StringGrid1->item(2, 1)->text(), QString());
    EXPECT_EQ(form17->StringGrid1->item(2, 2)->text(), QStringLiteral("1.0000E-4"));
    EXPECT_EQ(form17->StringGrid1->item(1, 1)->text(), QStringLiteral("1.5000E-3"));
    form17->hide();
    EXPECT_EQ(dialogs.shown().size(), shown);
}

// A save of the norms that fails keeps the table changed, as typed: showing the window again
// shows the typed norm, not the file's, and the next hiding asks again, until a save succeeds
// or the user declines.
TEST_F(ProtocolWindows, AFailedNormsSaveKeepsTheTypedNormsUntilSavedOrDeclined) {
    const std::string installed = file("komp.dat");
    const fs::path komp = dir.path() / "space" / "komp.dat";
    // With a directory in its place, writing komp.dat fails.
    auto unwritable = [&] {  // a folder in the file's place: the table cannot be written
        fs::remove(komp);
        fs::create_directory(komp);
    };
    auto writable = [&] {
        fs::remove(komp);
        dir.write("space/komp.dat", installed);
    };
    const std::string question = RU("Таблица изменена. Сохранить ее?");

    form17->show();
    // The norm is typed through the grid itself, so the window marks the table changed as a user
    // edit would.
    typeIntoCell(1, 1, "0,25");
    ASSERT_TRUE(form17->changed());
    unwritable();
    dialogs.expectMessage(Answer::Ok);
    form17->hide();
    // First the save question, then an error message for the failed write.
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].message.text, question);
    EXPECT_EQ(dialogs.shown()[1].message.kind, MessageKind::Error);
    EXPECT_TRUE(form17->changed());

    form17->show();
    // The typed value survives the failed save and a new showing, displayed in the grid's format
    // as "0.250".
    EXPECT_EQ(form17->StringGrid1->item(1, 1)->text(), QStringLiteral("0.250"));
    writable();
    dialogs.expectMessage(Answer::Ok);
    form17->hide();
    EXPECT_EQ(dialogs.messageTexts().back(), question);
    EXPECT_EQ(file("komp.dat"), toCp1251("Воздух рабочей зоны\r\n-------------\r\n") + padRight(RU("Бензол"), 24) +
                                    "     0.250\r\n");
    // A successful save clears the change mark, so the next hiding asks nothing.
    EXPECT_FALSE(form17->changed());

    // Declined after a failed save: the file stays as it is, and the next showing reads it.
    form17->show();
    typeIntoCell(1, 1, "7");
    unwritable();
    dialogs.expectMessage(Answer::Ok);
    form17->hide();
    EXPECT_TRUE(form17->changed());
    form17->show();
    // The file is still a folder here; the grid shows the typed 7 as "7.000", not any value from
    // disk.
    EXPECT_EQ(form17->StringGrid1->item(1, 1)->text(), QStringLiteral("7.000"));
    dialogs.expectMessage(Answer::Cancel);
    form17->hide();
    // Declining clears the change mark without writing the file.
    EXPECT_FALSE(form17->changed());
    writable();
    form17->show();
    // The file has been restored, and a fresh showing reads its 0.100.
    EXPECT_EQ(form17->StringGrid1->item(1, 1)->text(), QStringLiteral("0.100"));
    const size_t shown = dialogs.shown().size();
    form17->hide();
    EXPECT_EQ(dialogs.shown().size(), shown);
}

TEST_F(ProtocolWindows, ChoosingAndDeletingMedia) {
    // The table has three media and no substances, and prot.dat chooses A.
    dir.write("space/komp.dat", "A\r\nB\r\nC\r\n-------------\r\n");
    dir.write("space/prot.dat", "v\r\nA\r\npdk.htm\r\n7\r\n\r\n");
    form16->show();
    form17->show();
    form17->ComboBox1->setCurrentIndex(2);
    // ComboBox1Change is called directly after the index change. It saves medium C to prot.dat
    // and, through the fixture's hook, updates form16's label; the protocol number stays 7.
    form17->ComboBox1Change(2);
    EXPECT_EQ(LoadHtmlProtocolSettings(state.Start).Medium, "C");
    EXPECT_EQ(form16->Label5->text(), QStringLiteral("C"));
    EXPECT_EQ(LoadHtmlProtocolSettings(state.Start).ProtocolNumber, 7);

    form17->ComboBox1Change(0);
    form17->StringGrid1->setCurrentCell(0, 1);
    dialogs.expectMessage(Answer::Ok);
    // Row 0, column 1 is the heading of medium A, so SpeedButton2 asks to delete that column.
    // After OK the chosen medium moves to B in prot.dat, in the combo box and in the settings
    // label.
    form17->SpeedButton2->click();
    EXPECT_EQ(dialogs.shown().back().message.text, RU("Удалить столбец \"A\" из таблицы?"));
    EXPECT_EQ(LoadHtmlProtocolSettings(state.Start).Medium, "B");
    EXPECT_EQ(form17->ComboBox1->currentText(), QStringLiteral("B"));
    EXPECT_EQ(form16->Label5->text(), QStringLiteral("B"));
    dialogs.expectMessage(Answer::Cancel);
    form17->hide();
    // The save question was declined, so komp.dat still has all three media, even though prot.dat
    // already names B.
    EXPECT_EQ(file("komp.dat"), "A\r\nB\r\nC\r\n-------------\r\n");

    // At 9 media "+" is off; more media in the file are kept whole.
    std::string nine;
    for (int i = 1; i <= 10; ++i) nine += "M" + intText(i) + "\r\n";
    // There are ten media, M1 to M10. Substance x has nine blank fields, 90 spaces, and a norm of
    // 1.000 in the tenth.
    dir.write("space/komp.dat", nine + "-------------\r\n" + padRight("x", 24) + std::string(90, ' ') + "     1.000\r\n");
    form17->show();
    // With ten media, more than the window's nine, "+" for a new medium is disabled.
    EXPECT_FALSE(form17->SpeedButton1->isEnabled());
    form17->StringGrid1->setCurrentCell(1, 0);
    doubleClick(form17->SpeedButton4);
    // The new substance "y z" is inserted at the current row 1, ahead of x, which is why it is
    // saved first.
    type(form17->Edit2, "y z");
    form17->StringGrid1->setCurrentCell(1, 0);
    dialogs.expectMessage(Answer::Cancel);
    doubleClick(form17->SpeedButton5);
    // The question names only "y", and Cancel keeps the row.
    EXPECT_EQ(dialogs.shown().back().message.text, RU("Удалить строку \"y\" из таблицы?"));
    dialogs.expectMessage(Answer::Ok);
    form17->hide();
    const NormsTable saved = LoadNormsTable(state.Start);
    // After saving, all ten media and x's norm in the tenth column are still there.
    ASSERT_EQ(saved.Media.size(), 10u);
    ASSERT_EQ(saved.Substances.size(), 2u);
    EXPECT_EQ(saved.Substances[0].Name, "y z");
    EXPECT_EQ(saved.norm("x", 9), 1.0);
}

TEST_F(ProtocolWindows, SumsWindowWritesOneMarkPerCell) {
    // The file has 40 lines, but the window keeps only 32. Each line "010000" marks the second of
    // six sums.
    std::vector<std::string> lines(40, "010000");
    dir.write("space/mask.dat", joinLinesCrLf(lines));
    form18->show();
    ASSERT_EQ(form18->StringGrid1->rowCount(), 32);
    EXPECT_EQ(form18->StringGrid1->horizontalHeaderItem(0)->text(), toQString(RU("№ п.")));
    EXPECT_EQ(form18->StringGrid1->horizontalHeaderItem(6)->text(), QStringLiteral("EC6"));
    EXPECT_EQ(form18->StringGrid1->item(31, 0)->text(), QStringLiteral(" 32"));
    // Grid column c shows character c−1 of a line, so the '1' at index 1 of "010000" appears in
    // column 2.
    EXPECT_EQ(form18->StringGrid1->item(0, 2)->text(), QStringLiteral("1"));
    form18->StringGrid1->item(0, 1)->setText(QStringLiteral("1"));
    // "11" is not a mark. After this edit, row 0 keeps only the '1' typed in column 1, which gives
    // "100000".
    form18->StringGrid1->item(0, 2)->setText(QStringLiteral("11"));
    form18->StringGrid1->item(1, 3)->setText(QString());
    // Hiding writes mask.dat back, exactly 32 lines.
    form18->hide();
    const auto mask = readLines(dir.path() / "space" / "mask.dat");
    ASSERT_EQ(mask.size(), 32u);
    EXPECT_EQ(mask[0], "100000");
    EXPECT_EQ(mask[1], "010000");
    form18->SpeedButton1->click();
    EXPECT_EQ(pages, std::vector<HelpPage>{19});
}

// The sums' grid shows all seven columns beside its scroll bar, the last one too.
TEST_F(ProtocolWindows, SumsWindowShowsEveryColumnWithoutScrollingSideways) {
    dir.write("space/mask.dat", joinLinesCrLf(std::vector<std::string>(32, "010000")));
    form18->show();
    // Pending layout events are processed first, so the sizes measured below are the final ones.
    QApplication::processEvents();
    const QHeaderView* heading = form18->StringGrid1->horizontalHeader();
    for (int c = 0; c <= 6; ++c)
        EXPECT_LE(heading->sectionViewportPosition(c) + heading->sectionSize(c), form18->StringGrid1->viewport()->width())
            << "column " << c;
    EXPECT_FALSE(form18->StringGrid1->horizontalScrollBar()->isVisible());
    EXPECT_LE(form18->SpeedButton1->geometry().right(), form18->width());
}

}  // namespace
}  // namespace vk7
