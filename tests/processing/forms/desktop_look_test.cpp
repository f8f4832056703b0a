// The windows of the processing program on desktops other than the tests' default: a dark
// colour scheme, where every text the program colours itself or puts on a background of its
// own must still read, and the larger application fonts of usual desktops (11 and 13 points),
// where no caption, heading or cell may be cut.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTableWidget>
#include <QWidget>

#include "common/cp1251.h"
#include "processing/forms/program_windows.h"
#include "chromfile/forms/pasp.h"
#include "modelling/forms/model7.h"
#include "results/forms/base7.h"
#include "processing/forms/table.h"
#include "tests/support/cut_texts.h"
#include "tests/support/desktop_look.h"
#include "tests/support/program_fixture.h"

namespace vk7 {
namespace {

int brightness(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

// The cells of a grid as the screen shows them: in each cell with a text, the colour of the
// cell's corner (its background) and the colour inside it that differs most from it (the
// text's). A text reads when the two differ by at least 100 of 255 in brightness. Returns
// how many cells were looked at.
int expectReadableCells(QTableWidget* grid, const std::string& where) {
    const QImage shown = grid->viewport()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    int looked = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            // A selected cell has the desktop's own pair of colours.
            if (!item || item->text().trimmed().isEmpty() || grid->isColumnHidden(c) || item->isSelected()) continue;
            const QRect cell = grid->visualItemRect(item).intersected(grid->viewport()->rect()).adjusted(2, 2, -2, -2);
            if (cell.width() < 4 || cell.height() < 4) continue;
            auto at = [&](int x, int y) { return shown.pixel(int(x * ratio), int(y * ratio)); };
            const int background = brightness(at(cell.right(), cell.bottom()));
            int most = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) most = std::max(most, std::abs(brightness(at(x, y)) - background));
            ++looked;
            if (most < 100)
                ADD_FAILURE() << where << ": cell " << r << "," << c << " \"" << item->text().toStdString()
                              << "\" does not read: " << most << " of brightness between text and background";
        }
    return looked;
}

int expectReadableGrids(QWidget* window, const std::string& step) {
    int looked = 0;
    for (QTableWidget* grid : window->findChildren<QTableWidget*>())
        if (grid->isVisibleTo(window))
            looked += expectReadableCells(grid, step + " " + window->objectName().toStdString() + "/" +
                                                    grid->objectName().toStdString());
    return looked;
}

void expectNothingCut(const QWidget* window, const std::string& step) {
    for (const test::CutText& c : test::cutTexts(window))
        ADD_FAILURE() << step << ": " << c.where << " \"" << c.text << "\" needs " << c.needs << " px, has " << c.has;
}

// The tool windows of the program (the passport, the peak table, the archive, the topics...).
std::vector<QWidget*> toolWindows(QWidget* main) {
    std::vector<QWidget*> tools;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->parentWidget() == main && w->windowType() == Qt::Tool) tools.push_back(w);
    return tools;
}

class DesktopLookTest : public ::testing::Test, public test::ProgramFixture {
protected:
    void TearDown() override {
        if (form) finish();
    }
    // The program with the first chromatogram open and its peak table shown.
    void startWithPeakTable() {
        start();
        openOne(dir.path() / "DATA" / "h1a.hrm");
        test::typeKeyIn(form.get(), Qt::Key_Return);
        ASSERT_TRUE(table->isVisible());
        ASSERT_GT(table->Grid->rowCount(), 1);
    }
    test::DesktopLook look;
};

// The peak table's white columns, the summary of several files (white throughout), the table
// read back from its file (silver) and every other grid of the program, on a dark scheme.
TEST_F(DesktopLookTest, OnADarkSchemeEveryGridCellReads) {
    look.dark();
    chromatogram("h2a.hrm", threePeaks(), "10.12.2025 15:05 second");
    startWithPeakTable();
    EXPECT_GT(expectReadableCells(table->Grid, "one chromatogram"), 20);

    table->LoadTableGrid();
    EXPECT_GT(expectReadableCells(table->Grid, "the table read back"), 20);

    dialogs.expectOpenSeveral({dir.path() / "DATA" / "h1a.hrm", dir.path() / "DATA" / "h2a.hrm"});
    form->OpenSeveralChromatograms();
    test::typeKeyIn(form.get(), Qt::Key_Return);  // the second file
    test::typeKeyIn(form.get(), Qt::Key_Return);  // the summary of both
    ASSERT_TRUE(table->isVisible());
    EXPECT_GT(expectReadableCells(table->Grid, "several files"), 40);

    int looked = 0;
    for (QWidget* w : toolWindows(form.get())) {
        w->show();
        QApplication::processEvents();
        looked += expectReadableGrids(w, "dark");
        w->hide();
    }
    EXPECT_GT(looked, 0);
}

// Every window of the program at the font of a usual desktop (11 points) and a larger one.
TEST_F(DesktopLookTest, AtLargerDesktopFontsNoTextIsCut) {
    // The passport's captions as installed.
    installBlank("space", "regn.txt");
    for (int points : {11, 12, 13}) {
        SCOPED_TRACE(std::to_string(points) + " pt");
        look.pointSize(points);
        startWithPeakTable();
        const std::string size = std::to_string(points) + " pt";
        expectNothingCut(form.get(), size + " main window");
        for (QWidget* w : toolWindows(form.get())) {
            w->show();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            expectNothingCut(w, size);
            w->hide();
        }
        // The main window's panels: decimal places, the recalculations of the peak table, the
        // export of points.
        struct Step { QAction* action; QWidget* panel; const char* what; };
        for (const Step& step : {Step{form->Decimals1, form->Panel12, " decimals"},
                                 Step{form->NormalConditions1, form->Panel13, " normal conditions"},
                                 Step{form->Formula1, form->Panel13, " formula"},
                                 Step{form->Excel2, form->Panel11, " export"}}) {
            step.action->trigger();
            QApplication::processEvents();
            ASSERT_TRUE(step.panel->isVisible()) << size << step.what;
            expectNothingCut(form.get(), size + step.what);
            step.panel->hide();
        }
        // The models' table in place of their plot; a new topic: its kind, its rows, its name.
        TForm14* models = form->windows().Form14;
        models->show();
        models->SpeedButton9->click();
        QApplication::processEvents();
        expectNothingCut(models, size + " models' table");
        models->SpeedButton12->click();
        models->hide();
        TForm13* topics = form->windows().Form13;
        topics->show();
        topics->SpeedButton3->click();
        QApplication::processEvents();
        expectNothingCut(topics, size + " topic's kind");
        topics->ComboBox1Change(0);
        QApplication::processEvents();
        expectNothingCut(topics, size + " topic's rows");
        topics->SpeedButton7->click();
        QApplication::processEvents();
        expectNothingCut(topics, size + " topic's name");
        topics->hide();
        // The passport's captions show whole, not only on hover.
        form->windows().Form2->show();
        QApplication::processEvents();
        const QTableWidget* passport = form->windows().Form2->Grid;
        for (int r = 0; r < passport->rowCount(); ++r) {
            const QModelIndex caption = passport->model()->index(r, 0);
            EXPECT_LE(passport->sizeHintForIndex(caption).width(), passport->visualRect(caption).width())
                << size << ": " << caption.data().toString().toStdString();
        }
        form->windows().Form2->hide();
        finish();
    }
}

}  // namespace
}  // namespace vk7
