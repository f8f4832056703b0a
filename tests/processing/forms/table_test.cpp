// The peak table window in the running program: Enter in the main window, the grid, the
// substance picker, the calibration button and the several-files summary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include "chromfile/chromatogram_file.h"
#include "chromfile/chromatogram_key.h"
#include "chromfile/processing_settings.h"
#include "common/clock.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "platform/recording_printer.h"
#include "platform/shell.h"
#include "platform/qt/qt_text.h"
#include "platform/scripted_dialogs.h"
#include "processing/calibration_archive.h"
#include "processing/forms/helpert.h"
#include "processing/forms/program_windows.h"
#include "processing/forms/spisok.h"
#include "processing/forms/table.h"
#include "processing/peak_table.h"
#include "results/forms/usthtm7.h"
#include "processing/table_rows.h"
#include "tests/support/program_fixture.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;
using test::PointGenerator;

// The two names the start folder's calibration archive gives the peaks at 32 s and 80 s; the tests
// compare grid cells, file rows and HTML cells against them.
const std::string kBenzene = RU("бензол");
const std::string kToluene = RU("толуол");

// The program in a lab's start folder (the archive names the peaks at 32 s and 80 s benzene and
// toluene), with the peak table's help page.
class PeakTableWindow : public ::testing::Test, public test::ProgramFixture {
protected:
    // The help page goes in before start(), so that the "?" button in the first test has page 51
    // to show.
    void SetUp() override {
        installBlank("help", "t51.htm");
        start();
    }
    // finish() runs after every test, even one that stopped on a failed ASSERT.
    void TearDown() override { finish(); }

    // Reads one column top to bottom. cellText numbers the peak rows from 1 because row 0 holds
    // the captions, so this skips the captions. The same peak is Grid row r - 1.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int r = 1; r <= table->rowCount(); ++r) out.push_back(table->cellText(r, c));
        return out;
    }
};

TEST_F(PeakTableWindow, EnterShowsTheTableOfTheOpenChromatogram) {
    openOne(dir.path() / "DATA" / "h1a.hrm");
    // The three marked peaks of h1a.hrm are what every row count and column list in this test
    // rests on.
    ASSERT_EQ(st().Markup.PeakCount(), 3);
    EXPECT_FALSE(table->isVisible());

    // Enter in the main window, not a button, is what switches ModeShown to ModePeakTable and
    // shows the window.
    test::typeKeyIn(form.get(), Qt::Key_Return);
    EXPECT_EQ(st().ProgramMode, ModePeakTable);
    ASSERT_TRUE(table->isVisible());
    EXPECT_EQ(table->windowTitle(), toQString(RU("Таблица пиков")));
    // 720 as laid out, wider by what the number columns need beyond their laid-out widths,
    // the names keeping theirs.
    int numbersAdded = 0;
    // laidOut is indexed by the enumerator value. That relies on CellNumber being 0 and on
    // CellConc being at most 7, one entry per column in order.
    const int laidOut[] = {32, 48, 56, 40, 37, 70, 51, 56};
    // Each column adds its actual width minus its laid-out width. If a column laid out at 48 came
    // out at 60 and all the others kept theirs, the window would be expected at 732.
    for (int c = CellNumber; c <= CellConc; ++c) numbersAdded += table->Grid->columnWidth(c) - laidOut[c];
    EXPECT_EQ(table->width(), 720 + numbersAdded);
    EXPECT_EQ(table->Grid->columnWidth(CellName), 179);

    // The captions and the rows, the same texts as tabl.txt.
    EXPECT_EQ(table->cellText(0, CellNumber), "N");
    EXPECT_EQ(table->cellText(0, CellConc), RU("C, 1/см3"));
    EXPECT_EQ(table->cellText(0, CellStatus), RU("Статус"));
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(column(CellNumber), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(CellName), (std::vector<std::string>{kBenzene, kToluene, "?"}));
    EXPECT_EQ(column(CellStatus), (std::vector<std::string>(3, RU("Расчет"))));
    EXPECT_EQ(table->cellText(3, CellConc), "-");
    const auto tabl = readLines(dir.path() / "results" / "tabl.txt");
    ASSERT_EQ(tabl.size(), 7u);
    EXPECT_EQ(tabl[0], RU("Хроматограмма h1a.hrm 10.12.2025 14:05 first"));
    for (int r = 1; r <= 3; ++r) {
        const TableRow row = readTableRow(tabl[static_cast<size_t>(r) + 3]);
        // Characters 3 to 10 of a file row hold the retention time. Trimmed, they must read the
        // same as the grid's time cell.
        EXPECT_EQ(trimBlanks(tabl[static_cast<size_t>(r) + 3].substr(3, 8)), table->cellText(r, CellTime));
        EXPECT_EQ(row.Name, table->cellText(r, CellName));
    }
    // The Grid's row 0 is the first peak, because the captions are not one of its rows. The cursor
    // starts on that peak's name.
    EXPECT_EQ(table->Grid->currentRow(), 0);
    EXPECT_EQ(table->Grid->currentColumn(), CellName);
    // Columns 0-6 are fixed, 7-10 editable.
    EXPECT_FALSE(table->Grid->item(0, CellShare)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(table->Grid->item(0, CellConc)->flags() & Qt::ItemIsEditable);

    // The main window: the table's menus and buttons.
    EXPECT_TRUE(form->Normalise1->isEnabled());
    EXPECT_TRUE(form->N10->isEnabled());
    EXPECT_FALSE(form->Y1->isEnabled());
    EXPECT_FALSE(form->Average1->isEnabled());
    EXPECT_FALSE(form->N13->isEnabled());
    EXPECT_FALSE(form->SpeedButton13->isEnabled());
    EXPECT_FALSE(form->SpeedButton3->isEnabled());
    EXPECT_FALSE(table->SpeedButton10->isEnabled());

    // Enter again only shows the window; "?" shows page 51.
    table->hide();
    test::typeKeyIn(form.get(), Qt::Key_Return);
    EXPECT_TRUE(table->isVisible());
    // SpeedButton20 is the window's "?" button. It sets HelpPage to 51 and brings up Form10 with
    // it.
    table->SpeedButton20->click();
    EXPECT_EQ(st().HelpPage, 51);
    EXPECT_TRUE(form->windows().Form10->isVisible());

    // Opening the file again leaves the table mode.
    openOne(dir.path() / "DATA" / "h1a.hrm");
    EXPECT_EQ(st().ProgramMode, ModeShown);
    EXPECT_FALSE(table->isVisible());
}

// Heights of volts and areas of 10^5 mV·s and more (a signal in units of 1000) show every
// digit in their columns: a number clipped at its left would read as another.
TEST_F(PeakTableWindow, LargeNumbersShowEveryDigit) {
    // A file built for this test: the unit code 3 in the header scales the signal, and the taller,
    // wider second peak pushes its area to 100000 or more.
    test::ChromatogramFixture f;
    f.header[hw::Unit] = 3;
    f.samples = PointGenerator(1000, 300).gaussian(200, 4000, 8).gaussian(500, 30000, 30).samples(4);
    f.lastWord = 160;
    openOne(f.write(dir.path() / "DATA" / "h7a.hrm"));
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_TRUE(table->isVisible());
    ASSERT_GE(table->rowCount(), 2);
    bool exponent = false;
    // sizeHintForIndex gives the width the view wants for a cell's text. A hint wider than the
    // column means the text is clipped.
    const auto* view = static_cast<const QAbstractItemView*>(table->Grid);
    // Every number column of every row is checked, and the exponent flag records whether any cell
    // came out in the E form.
    for (int r = 1; r <= table->rowCount(); ++r)
        for (int c : {CellTime, CellHeight, CellWidth, CellAsymmetry, CellArea, CellShare, CellConc}) {
            const std::string text = table->cellText(r, c);
            exponent |= text.find('E') != std::string::npos;
            // The model is 0-based, so cellText row r is model row r - 1.
            const QModelIndex index = table->Grid->model()->index(r - 1, c);
            EXPECT_LE(view->sizeHintForIndex(index).width(), table->Grid->columnWidth(c))
                << "row " << r << " column " << c << ": " << text;
        }
    // Without this check the test could pass on small numbers alone and never cover the exponent
    // form.
    EXPECT_TRUE(exponent) << "the fixture gives an area of 100000 or more";
}

// The texts the table writes at the ends of every magnitude, in each number column's layout
// (value width, field width, decimals, exponent form from 100000), show whole: a share of
// 99999999 % or a width of 1234567 s takes more room than a sample of its column suggests.
TEST_F(PeakTableWindow, TheWidestTextsOfEveryNumberColumnShowWhole) {
    // threePeaks() builds the same three-peak signal as h1a.hrm, so the grid has a row 0 to
    // overwrite.
    openOne(chromatogram("h1a.hrm", threePeaks(), "first"));
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_TRUE(table->isVisible());
    // Each entry is one layout the table uses to format a column. The time column is tried with 2
    // and 3 decimals, and the concentration column with 0 and 5.
    const struct {
        int cell, valueWidth, fieldWidth, decimals;
        bool exp;
    } columns[] = {{CellTime, 8, 8, 2, false}, {CellTime, 8, 8, 3, false},  {CellHeight, 9, 10, 3, true},
                   {CellWidth, 5, 7, 1, false}, {CellAsymmetry, 8, 8, 1, false}, {CellArea, 9, 10, 3, true},
                   {CellShare, 8, 8, 2, true},  {CellConc, 9, 10, 0, true},    {CellConc, 9, 10, 5, true}};
    const auto* view = static_cast<const QAbstractItemView*>(table->Grid);
    for (const auto& c : columns)
        for (double v : {-9.87654e307, -8.8888888e99, -1.2345678e10, -98765432.1, -1234567.8, -99999.999, -8888.888,
                         98765432.1, 12345678.9, 8888888.8, 99999.999, 8.8888888e-300, -8.8888888e-300}) {
            // Removing leading blanks is capped at fieldWidth - valueWidth, so only the padding
            // before the value goes. For a 9-in-10 field that is at most one blank, for an 8-in-8
            // field none, and a text of blanks alone still loses only the cap.
            std::string text = tableFieldText(v, c.valueWidth, c.fieldWidth, c.decimals, c.exp);
            // Without the blanks that separate it from the column before.
            text.erase(0, std::min(text.find_first_not_of(' '), static_cast<size_t>(c.fieldWidth - c.valueWidth)));
            // The formatted text is written straight into the first peak's cell, and the view then
            // measures it in that column's real width.
            table->Grid->item(0, c.cell)->setText(toQString(text));
            EXPECT_LE(view->sizeHintForIndex(table->Grid->model()->index(0, c.cell)).width(), table->Grid->columnWidth(c.cell))
                << "column " << c.cell << ": " << text;
        }
}

TEST_F(PeakTableWindow, NoPeaksGivesTheMessageOnly) {
    // A flat signal with no peaks and an empty comment, so nothing is marked.
    openOne(chromatogram("h5a.hrm", PointGenerator(1000, 300), ""));
    test::typeKeyIn(form.get(), Qt::Key_Return);
    // The only reaction to Enter is the message: the window stays hidden and the mode is not
    // changed.
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Нет отмеченных пиков."));
    EXPECT_FALSE(table->isVisible());
    EXPECT_EQ(st().ProgramMode, ModeShown);
}

TEST_F(PeakTableWindow, ClippedPeaksAreCompletedWhenTheUserSaysOk) {
    // A single peak of height 60000, high enough to count as clipped.
    openOne(chromatogram("h6a.hrm", PointGenerator(1000, 300).gaussian(300, 60000, 12), ""));
    // The Ok answer must be queued before Enter, because the question is asked while the key is
    // being handled.
    dialogs.expectMessage(Answer::Ok);
    test::typeKeyIn(form.get(), Qt::Key_Return);
    const auto& shown = dialogs.shown().back();
    EXPECT_EQ(shown.message.text, RU("Достраивать зашкаленные пики ?"));
    EXPECT_EQ(shown.message.buttons, MessageButtons::OkCancel);
    // After Ok, the open chromatogram's unit code is expected to be 1 and the table is shown.
    EXPECT_EQ(st().Chrom.UnitCode, 1);
    EXPECT_TRUE(table->isVisible());
}

TEST_F(PeakTableWindow, TheSubstancePickerNamesThePeakOfTheCurrentRow) {
    openOne(dir.path() / "DATA" / "h1a.hrm");
    test::typeKeyIn(form.get(), Qt::Key_Return);
    // The picker stays hidden until SpeedButton3 is pressed.
    EXPECT_FALSE(table->ComboBox1->isVisible());
    table->SpeedButton3->click();
    ASSERT_TRUE(table->ComboBox1->isVisible());
    // One item per name the picker offers, with "?" last, the same as the unnamed third peak
    // shows.
    ASSERT_EQ(table->ComboBox1->count(), 3);
    EXPECT_EQ(table->ComboBox1->itemText(2), "?");

    // Grid row 2 is the third peak, cellText row 3.
    table->Grid->setCurrentCell(2, CellName);
    table->ComboBox1->setCurrentIndex(1);
    // The change handler is called directly, so the test does not depend on a signal connection
    // from setCurrentIndex.
    table->ComboBox1Change(1);  // toluene chosen for peak 3
    EXPECT_EQ(st().Markup.Peaks[3].Name, kToluene);
    EXPECT_EQ(table->cellText(3, CellName), kToluene);
    // Once the peak has a name it gets a concentration instead of "-".
    EXPECT_NE(table->cellText(3, CellConc), "-");
    EXPECT_EQ(readTableRow(readLines(dir.path() / "results" / "tabl.txt")[6]).Name, kToluene);
}

TEST_F(PeakTableWindow, TheStandardButtonAppendsTheRowsWithAnEmptyStatus) {
    openOne(dir.path() / "DATA" / "h1a.hrm");
    test::typeKeyIn(form.get(), Qt::Key_Return);
    // Only the first peak is given an empty status. The standard button appends just the rows with
    // an empty status, with the concentration typed in.
    table->Grid->item(0, CellStatus)->setText(QString());
    table->Grid->item(0, CellConc)->setText(QStringLiteral("2.5"));
    table->SpeedButton2->click();
    // The appended block in grad.grd is the chromatogram's key, one line for the single selected
    // row, and the closing "#".
    const auto archive = readLines(dir.path() / "space" / "grad.grd");
    ASSERT_EQ(archive.size(), 6u);
    EXPECT_EQ(archive[3], key);
    // The line starts with the retention time right-aligned in five characters, 32 for benzene.
    EXPECT_EQ(archive[4].substr(0, 5), "   32");
    EXPECT_EQ(parseCalibrationLine(archive[4]).name, kBenzene);
    EXPECT_DOUBLE_EQ(parseCalibrationLine(archive[4]).conc, 2.5);
    EXPECT_EQ(archive[5], "#");
}

TEST_F(PeakTableWindow, ThreeFilesEndInTheSummary) {
    const fs::path a = dir.path() / "DATA" / "h1a.hrm";
    // b has one peak and c has two, so the summary has 3 + 1 + 2 rows.
    const fs::path b = chromatogram("h2a.hrm", PointGenerator(1000, 300).gaussian(200, 4000, 8), "second");
    const fs::path c = chromatogram("h3a.hrm", PointGenerator(1000, 300).gaussian(500, 6000, 8).gaussian(800, 3000, 8),
                                    "third");
    // The three paths are queued for the open-several dialog in the order the list will follow.
    dialogs.expectOpenSeveral({a, b, c});
    form->OpenSeveralChromatograms();
    ASSERT_TRUE(st().ListMode);

    // In list mode, Enter on a file that is not the last one moves to the next file (ListIndex 1,
    // h2a.hrm) without showing any table.
    test::typeKeyIn(form.get(), Qt::Key_Return);
    EXPECT_FALSE(table->isVisible());
    EXPECT_EQ(st().ListIndex, 1);
    EXPECT_EQ(st().Settings.FileName, "h2a.hrm");
    EXPECT_EQ(st().ProgramMode, ModeShown);
    test::typeKeyIn(form.get(), Qt::Key_Return);
    EXPECT_FALSE(table->isVisible());
    EXPECT_EQ(st().Settings.FileName, "h3a.hrm");
    // Enter on the last file builds the summary of all three and shows it.
    test::typeKeyIn(form.get(), Qt::Key_Return);

    ASSERT_TRUE(table->isVisible());
    // The title lists every file with a trailing blank after each, and the first head line of
    // tabsum.txt has the same text.
    EXPECT_EQ(table->windowTitle(), toQString(RU("Суммарная таблица h1a.hrm h2a.hrm h3a.hrm ")));
    EXPECT_FALSE(form->windows().Form7->isVisible());
    // Numbering restarts with each file: 1 to 3 for h1a, 1 for h2a, 1 and 2 for h3a.
    EXPECT_EQ(column(CellNumber), (std::vector<std::string>{"1", "2", "3", "1", "1", "2"}));
    EXPECT_EQ(column(CellName), (std::vector<std::string>{kBenzene, kToluene, "?", kBenzene, kToluene, "?"}));
    const auto sum = readLines(dir.path() / "results" / "tabsum.txt");
    // Four head lines plus six rows gives 10.
    ASSERT_EQ(sum.size(), 10u);
    EXPECT_EQ(sum[0], RU("Суммарная таблица h1a.hrm h2a.hrm h3a.hrm "));
    // tabl.txt still holds only the last file's table.
    EXPECT_EQ(readLines(dir.path() / "results" / "tabl.txt")[0], RU("Хроматограмма h3a.hrm third"));

    // Averaging and "Поверка Y" belong to the summary; the picker and the standard are off.
    EXPECT_TRUE(form->Average1->isEnabled());
    EXPECT_TRUE(form->Y1->isEnabled());
    EXPECT_FALSE(form->N10->isEnabled());
    EXPECT_TRUE(table->SpeedButton10->isEnabled());
    EXPECT_FALSE(table->SpeedButton3->isEnabled());
    EXPECT_FALSE(table->SpeedButton2->isEnabled());
    EXPECT_FALSE(table->ComboBox1->isVisible());
}

// Three analyses of the same sample: averaging, normalisation and the recalculation to normal
// conditions, each shown in the grid.
TEST_F(PeakTableWindow, AveragedTableThenNormalisedThenRecalculated) {
    const fs::path a = dir.path() / "DATA" / "h1a.hrm";
    const fs::path b = chromatogram("h2a.hrm", threePeaks(), "second");
    // c's first peak is 4400 high, against 4000 in the other two files, so benzene's values differ
    // between the analyses.
    const fs::path c = chromatogram("h3a.hrm", PointGenerator(1000, 300).gaussian(200, 4400, 8).gaussian(500, 6000, 8)
                                                   .gaussian(800, 3000, 8), "third");
    dialogs.expectOpenSeveral({a, b, c});
    form->OpenSeveralChromatograms();
    // Three Enters step through the two earlier files and build the summary on the last one.
    test::typeKeyIn(form.get(), Qt::Key_Return);
    test::typeKeyIn(form.get(), Qt::Key_Return);
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_TRUE(table->SpeedButton10->isEnabled());
    const auto summary = readLines(dir.path() / "results" / "tabsum.txt");
    // 4 head lines + 9 rows, three per file.
    ASSERT_EQ(summary.size(), 13u);

    // Averaging leaves list mode and turns itself off, and the grid now holds one averaged row per
    // substance.
    table->SpeedButton10->click();
    EXPECT_FALSE(st().ListMode);
    EXPECT_FALSE(form->Average1->isEnabled());
    EXPECT_FALSE(table->SpeedButton10->isEnabled());
    EXPECT_EQ(table->windowTitle(), toQString(RU("h1a.hrm h2a.hrm h3a.hrm  (усреднение)")));
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(column(CellName), (std::vector<std::string>{kBenzene, kToluene, "?"}));
    // The unnamed peak gets "-" as its status because it has no averaged concentration.
    EXPECT_EQ(column(CellStatus), (std::vector<std::string>{RU("Расчет"), RU("Расчет"), "-"}));
    EXPECT_EQ(table->cellText(0, CellConc), RU("C, 1/см3"));
    // Grey (192, 192, 192) marks the averaged rows. Normalising turns it back to the palette's
    // base colour.
    EXPECT_EQ(table->Grid->item(0, CellName)->background().color(), QColor(192, 192, 192));
    EXPECT_EQ(table->Grid->item(0, CellNumber)->background().color(), QColor(192, 192, 192));
    // The rows are no peaks of the open chromatogram: no picker, no standard.
    EXPECT_FALSE(table->SpeedButton3->isEnabled());
    EXPECT_FALSE(table->SpeedButton2->isEnabled());
    const auto tabl = readLines(dir.path() / "results" / "tabl.txt");
    ASSERT_EQ(tabl.size(), 7u);
    // The grid's concentration and the Conc column of tabl.txt's first row must be the same text
    // once trimmed.
    EXPECT_EQ(table->cellText(1, CellConc), std::string(trimBlanks(columnText(tabl[4], TableColumn::Conc))));
    // Benzene's first peak was higher in one analysis: a spread, so a d% above 0.
    EXPECT_GT(parseLenient(table->cellText(1, CellDeviation)), 0.0);
    // Toluene has the same height in all three files, so its deviation is exactly "0.0".
    EXPECT_EQ(table->cellText(2, CellDeviation), "0.0");
    const double benzene = readTableRow(tabl[4]).Conc;
    const double toluene = readTableRow(tabl[5]).Conc;

    // Normalising turns the named peaks into percentages of their sum. With benzene 2 and toluene
    // 3, benzene shows 40. The unnamed peak stays "-".
    table->SpeedButton7->click();  // "Нормал"
    EXPECT_EQ(table->cellText(0, CellConc), RU("C, %"));
    EXPECT_TRUE(table->content().NormalisedShown);
    EXPECT_NEAR(parseLenient(table->cellText(1, CellConc)), benzene / (benzene + toluene) * 100, 1e-3);
    EXPECT_EQ(table->cellText(3, CellConc), "-");
    EXPECT_EQ(table->windowTitle(), toQString(RU("h1a.hrm h2a.hrm h3a.hrm  (усреднение) (нормализация)")));
    EXPECT_EQ(table->Grid->item(0, CellName)->background().color(), table->palette().color(QPalette::Base));

    // "НКУ" opens Panel13 in the main window in mode 1, with the default pressure 101.3 kPa and
    // temperature 20.0.
    table->SpeedButton8->click();  // "НКУ"
    ASSERT_TRUE(form->Panel13->isVisible());
    EXPECT_EQ(form->RecalcMode, 1);
    EXPECT_EQ(form->Label12->text(), toQString(RU("N,кПа")));
    EXPECT_EQ(form->Edit5->text(), QStringLiteral(" 101.3"));
    EXPECT_EQ(form->Edit6->text(), QStringLiteral("  20.0"));
    form->Edit6->setText(QStringLiteral("27,3"));
    if (const char* shots = std::getenv("VK7_SCREENSHOT_DIR"))
        form->grab().save(QString::fromStdString((fs::path(shots) / "recalc_panel.png").string()));
    form->SpeedButton34->click();
    EXPECT_FALSE(form->Panel13->isVisible());
    EXPECT_EQ(readLines(dir.path() / "space" / "klimat.dat")[1], " 2.73000000000000E+0001");
    EXPECT_EQ(table->cellText(0, CellConc), RU("C, 1/см3"));
    EXPECT_FALSE(table->content().NormalisedShown);
    // With 101.3 kPa and 27.3, the concentrations are expected to grow by a factor of 1.1.
    EXPECT_NEAR(parseLenient(table->cellText(1, CellConc)), benzene * 1.1, 2e-3);
    // The window title keeps "(нормализация)" while the grid goes back to concentrations and
    // NormalisedShown is cleared. The head line of tabl.txt leaves it out.
    EXPECT_EQ(table->windowTitle(), toQString(RU("h1a.hrm h2a.hrm h3a.hrm  (усреднение) (нормализация). НУ.")));
    EXPECT_EQ(readLines(dir.path() / "results" / "tabl.txt")[0], RU("h1a.hrm h2a.hrm h3a.hrm  (усреднение). НУ."));
    if (const char* shots = std::getenv("VK7_SCREENSHOT_DIR"))
        table->grab().save(QString::fromStdString((fs::path(shots) / "averaged_recalculated.png").string()));

    // The formula: a refused pressure first leaves the panel and the files.
    table->SpeedButton8->click();
    form->Edit5->setText(QString());
    dialogs.expectMessage(Answer::Ok);
    form->SpeedButton34->click();
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Давление должно быть больше нуля"));
    EXPECT_TRUE(form->Panel13->isVisible());
    EXPECT_EQ(readLines(dir.path() / "space" / "klimat.dat")[0], " 1.01300000000000E+0002");
    // SpeedButton33 closes the panel without recalculating.
    form->SpeedButton33->click();
    EXPECT_FALSE(form->Panel13->isVisible());

    // The formula mode uses Edit5 as a and Edit6 as b. With a = 2 and b = 4 every concentration is
    // halved.
    table->SpeedButton9->click();  // "C'=aC/b"
    EXPECT_EQ(form->RecalcMode, 2);
    EXPECT_TRUE(form->Label10->isVisible());
    EXPECT_EQ(form->Edit5->text(), QStringLiteral("   1.000"));
    form->Edit5->setText(QStringLiteral("2"));
    form->Edit6->setText(QStringLiteral("4"));
    const double before = parseLenient(table->cellText(1, CellConc));
    form->SpeedButton34->click();
    EXPECT_NEAR(parseLenient(table->cellText(1, CellConc)), before / 2, 1e-3);
    // Each recalculation appends its suffix to the head line, so ". Форм." follows ". НУ.".
    EXPECT_EQ(readLines(dir.path() / "results" / "tabl.txt")[0],
              RU("h1a.hrm h2a.hrm h3a.hrm  (усреднение). НУ.. Форм."));
}

// "Пересчет" after "НКУ" or "C'=aC/b" rewrites the concentrations and nothing else: the grid of
// the open chromatogram keeps its colours, statuses and other cells, the picker and the
// standard stay on, and a value of 100000 or more keeps the exponent form.
TEST_F(PeakTableWindow, RecalculationChangesOnlyTheConcentrationColumn) {
    openOne(dir.path() / "DATA" / "h1a.hrm");
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_TRUE(table->isVisible());
    ASSERT_EQ(table->rowCount(), 3);
    // Snapshots every cell, captions included (row 0 to rowCount).
    auto grid = [this] {
        std::vector<std::vector<std::string>> cells;
        for (int r = 0; r <= table->rowCount(); ++r) {
            auto& row = cells.emplace_back();
            for (int c = 0; c < kPeakTableGridColumns; ++c) row.push_back(table->cellText(r, c));
        }
        return cells;
    };
    // Backgrounds are read from the Grid itself, which has no caption row, so the rows run from 0
    // to rowCount - 1.
    auto colours = [this] {
        std::vector<QColor> out;
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < kPeakTableGridColumns; ++c) out.push_back(table->Grid->item(r, c)->background().color());
        return out;
    };
    const auto before = grid();
    const auto coloursBefore = colours();
    // Index 2 of the column list is the third peak, which stays "-" before and after.
    ASSERT_EQ(column(CellConc)[2], "-");  // the unnamed peak
    const double benzene = parseLenient(before[1][CellConc]);
    const double toluene = parseLenient(before[2][CellConc]);
    ASSERT_GT(benzene, 0);

    // Two steps in a row. The factors multiply: 1.1 after "НКУ", then 1.1e6 after the formula with
    // a = 1000000 and b = 1.
    const struct {
        QToolButton* button;
        const char* first;
        const char* second;
        double factor;
        std::string suffix;
    } steps[] = {{table->SpeedButton8, "101,3", "27,3", 1.1, RU(". НУ.")},
                 {table->SpeedButton9, "1000000", "1", 1e6, RU(". Форм.")}};
    double factor = 1;
    std::string caption = fromQString(table->windowTitle());
    for (const auto& step : steps) {
        step.button->click();
        ASSERT_TRUE(form->Panel13->isVisible());
        form->Edit5->setText(QString::fromLatin1(step.first));
        form->Edit6->setText(QString::fromLatin1(step.second));
        form->SpeedButton34->click();
        factor *= step.factor;
        caption += step.suffix;
        // After each step the captions and the unnamed row are unchanged, and only the two named
        // peaks' concentrations may differ.
        const auto after = grid();
        for (int r = 0; r <= table->rowCount(); ++r)
            for (int c = 0; c < kPeakTableGridColumns; ++c)
                if (c != CellConc || r == 0 || r == 3) EXPECT_EQ(after[r][c], before[r][c]) << r << ", " << c;
        // The values before were read as shown, to 3 decimals (half a unit of the last one, times
        // the factor); the values after keep four significant digits.
        EXPECT_NEAR(parseLenient(table->cellText(1, CellConc)), benzene * factor, (benzene * 5e-4 + 5e-4) * factor);
        // For a benzene of 2.000, after both steps the expected value is 2.2e6 and the tolerance
        // is (0.001 + 0.0005) × 1.1e6 = 1650.
        EXPECT_NEAR(parseLenient(table->cellText(2, CellConc)), toluene * factor, (toluene * 5e-4 + 5e-4) * factor);
        EXPECT_EQ(colours(), coloursBefore);
        EXPECT_TRUE(table->SpeedButton3->isEnabled());  // "Вещ"
        EXPECT_TRUE(table->SpeedButton2->isEnabled());  // "St"
        EXPECT_EQ(fromQString(table->windowTitle()), caption);
    }
    // 100000 and more: the exponent form the peak table writes, as tabl.txt now holds it.
    const std::string shown = table->cellText(1, CellConc);
    EXPECT_EQ(shown, trimBlanks(concCellText(readTableRow(readLines(dir.path() / "results" / "tabl.txt")[4]).Conc, 3)));
    EXPECT_NE(shown.find("E+"), std::string::npos) << shown;
    if (const char* shots = std::getenv("VK7_SCREENSHOT_DIR"))
        table->grab().save(QString::fromStdString((fs::path(shots) / "recalculated_table.png").string()));
}

TEST_F(PeakTableWindow, RefusedAveragingKeepsTheSummaryGrid) {
    const fs::path a = dir.path() / "DATA" / "h1a.hrm";
    // a has three peaks and b one, so the summary has 4 rows.
    const fs::path b = chromatogram("h2a.hrm", PointGenerator(1000, 300).gaussian(200, 4000, 8), "second");
    dialogs.expectOpenSeveral({a, b});
    form->OpenSeveralChromatograms();
    test::typeKeyIn(form.get(), Qt::Key_Return);
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_EQ(table->rowCount(), 4);
    // The whole file is kept byte for byte, to show that the refused averaging writes nothing.
    const std::string tabl = readFileBytes(dir.path() / "results" / "tabl.txt");
    dialogs.expectMessage(Answer::Ok);
    form->Average1->trigger();
    // The averaging is refused with this message. The summary grid, list mode and the averaging
    // command all stay as they were.
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Некорректные данные: некратное число строк"));
    EXPECT_EQ(readFileBytes(dir.path() / "results" / "tabl.txt"), tabl);
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_TRUE(st().ListMode);
    EXPECT_TRUE(form->Average1->isEnabled());

    // A recalculation rewrites tabl.txt, the last file's table, whose rows are not the
    // summary's: the window shows that table rather than its values in the first file's rows.
    const double last = readTableRow(readLines(dir.path() / "results" / "tabl.txt")[4]).Conc;
    table->SpeedButton9->click();
    form->Edit5->setText(QStringLiteral("2"));
    form->Edit6->setText(QStringLiteral("1"));
    form->SpeedButton34->click();
    const auto recalculated = readLines(dir.path() / "results" / "tabl.txt");
    // After the recalculation the grid is rebuilt from tabl.txt: one row per line after the four
    // head lines, and the title is the file's head line.
    ASSERT_EQ(table->rowCount(), static_cast<int>(recalculated.size()) - 4);
    EXPECT_NEAR(parseLenient(table->cellText(1, CellConc)), last * 2, 1e-3);
    EXPECT_EQ(fromQString(table->windowTitle()), recalculated[0]);
}

// "HTML" after Enter: the protocol from the installation's blank, shown through the shell;
// "Протокол HTML" shows it again.
TEST_F(PeakTableWindow, HtmlButtonWritesAndOpensTheProtocol) {
    // The protocol needs the installation's formula, protocol and mask files and its HTML blank
    // copied into the test folder.
    const fs::path install = fs::path(VK7_SOURCE_DIR) / "install";
    for (const char* name : {"formu.dat", "prot.dat", "mask.dat"})
        fs::copy_file(install / "space" / name, dir.path() / "space" / name);
    fs::create_directories(dir.path() / "doc");
    fs::copy_file(install / "doc" / "pdk.htm", dir.path() / "doc" / "pdk.htm");
    // komp.dat gives a title line, a dashed line, and then each name padded to 24 characters with
    // its limit value.
    dir.write("space/komp.dat", RU("Воздух рабочей зоны\r\n-------------\r\n") + padRight(kBenzene, 24) +
                                    "     0.001\r\n" + padRight(kToluene, 24) + "   100.000\r\n");

    dialogs.expectMessage(Answer::Ok);
    // Before any table has been written there is no prot.htm, so the menu command only reports
    // that.
    form->Html1->trigger();
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Нет файла \\results\\prot.htm"));

    openOne(dir.path() / "DATA" / "h1a.hrm");
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_TRUE(table->isVisible());
    // "HTML" writes results/prot.htm from the blank and opens it through the shell exactly once.
    table->SpeedButton6->click();
    const fs::path page = dir.path() / "results" / "prot.htm";
    ASSERT_TRUE(fs::exists(page));
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], page);
    EXPECT_EQ(readLines(dir.path() / "space" / "prot.dat")[3], "1");
    const std::string html = readFileBytes(page);
    EXPECT_NE(html.find("<td>" + kBenzene + "</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>" + kToluene + "</td>"), std::string::npos);
    // The unnamed peak gets no cell in the protocol.
    EXPECT_EQ(html.find("<td>?</td>"), std::string::npos);
    EXPECT_NE(html.find(RU("по 1 веществу.")), std::string::npos);
    EXPECT_NE(html.find(RU("Файл \\h1a.hrm")), std::string::npos);

    // A protocol written while the settings window is shown shows there the new number.
    form->HtmlSettings1->trigger();
    table->SpeedButton6->click();
    EXPECT_EQ(form->windows().Form16->Edit1->text(), QStringLiteral("2"));

    // The menu command reopens the existing page without writing it. That is the third call to the
    // shell after two writes.
    form->Html1->trigger();
    EXPECT_EQ(shell.opened.size(), 3u);
    if (const char* shots = std::getenv("VK7_SCREENSHOT_DIR")) {
        // A screenshot through a headless browser is taken only when the environment variable
        // names a folder, and the command must then succeed.
        const std::string shot = "chromium-headless-shell --no-sandbox --disable-gpu --screenshot='" +
                                 (fs::path(shots) / "prot_from_window.png").string() +
                                 "' --window-size=800,600 'file://" + page.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(shot.c_str()), 0);
    }
}

}  // namespace
}  // namespace vk7
