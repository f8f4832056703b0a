// Markup editing and the modelling of a group in the running main window.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "common/cp1251.h"
#include "processing/forms/picmod.h"
#include "processing/forms/table.h"
#include "processing/peak_table.h"
#include "tests/processing/forms/main_window_fixture.h"

namespace vk7 {
namespace {

// Each test starts from the same opened chromatogram: three Gaussian peaks at points 600, 1500 and
// 1620. The last two are 120 points apart, so they can be joined into one group while the first
// stays alone.
class MarkupWindow : public test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Three single peaks on a flat base, 3000 points of 200 ms.
        open(writeChromatogram("h1a.hrm", test::PointGenerator(3000, 0).gaussian(600, 6000, 15).gaussian(1500, 9000, 20).gaussian(1620, 4000, 20)));
    }
    // Reads the live markup on every call, so after a deletion or a grouping it returns what the
    // state holds at that moment.
    const Peak& peakNo(int k) { return st().Markup.Peaks[k]; }
    // Pixels where the model curve (xor teal on white) shows.
    int modelPixels() { return pixelsOf(0x7F7FFF); }
};

// K enters markup editing and shows its panel. D then waits for a peak, and a click inside peak 2
// removes it, leaving two peaks and returning the prompt and click mode to their idle values.
TEST_F(MarkupWindow, KDAndAClickDeleteAPeak) {
    ASSERT_EQ(st().Markup.PeakCount(), 3);
    test::typeTextIn(form.get(), QStringLiteral("k"));
    EXPECT_EQ(st().ProgramMode, ModeMarkupEdit);
    EXPECT_TRUE(form->Panel10->isVisible());
    test::typeTextIn(form.get(), QString::fromUtf8("в"));  // D on the Russian layout
    EXPECT_EQ(form->Label4->text(), QString::fromUtf8("Укажите пик"));
    // The peak's own start point lies within it, so the click picks peak 2 whatever its width.
    clickAtPoint(peakNo(2).Start);
    EXPECT_EQ(st().Markup.PeakCount(), 2);
    EXPECT_EQ(form->Label4->text(), QString::fromUtf8("Редактирование разметки"));
    EXPECT_EQ(st().ClickMode, 0);
}

TEST_F(MarkupWindow, ModellingAGroupChangesTheTable) {
    // Build a group of peaks 2 and 3 by hand, then the table.
    test::typeTextIn(form.get(), QStringLiteral("k"));
    // G switches markup editing to group editing, whose prompt is longer than the markup one.
    test::typeTextIn(form.get(), QStringLiteral("g"));
    EXPECT_EQ(form->Label4->text(), QString::fromUtf8("Редактирование по группам"));
    // The longer prompt is drawn whole within the panel.
    EXPECT_LE(form->Label4->fontMetrics().horizontalAdvance(form->Label4->text()), form->Label4->width());
    EXPECT_FALSE(form->SpeedButton22->isEnabled());
    test::typeTextIn(form.get(), QStringLiteral("i"));
    clickAtPoint(peakNo(2).Apex);
    clickAtPoint(peakNo(3).Apex);
    ASSERT_EQ(peakNo(2).Type, 'B');
    ASSERT_EQ(peakNo(3).Type, 'E');
    // Enter builds the peak table from the edited markup; row 2's area is kept to compare with the
    // modelled one afterwards.
    test::typeKeyIn(form.get(), Qt::Key_Return);
    ASSERT_EQ(st().ProgramMode, ModePeakTable);
    TForm4* table = form->windows().Form4;
    const std::string areaBefore = table->cellText(2, CellArea);

    ASSERT_TRUE(form->SpeedButton27->isVisible());
    // The modelling button opens the model window in click mode 88, waiting for a group. A click
    // inside peak 2 selects its two-peak group, moves to mode 90 and draws the model curve.
    form->SpeedButton27->click();
    TForm8* model = form->windows().Form8;
    EXPECT_TRUE(model->isVisible());
    EXPECT_EQ(st().ClickMode, 88);
    clickAtPoint(peakNo(2).Start);
    EXPECT_EQ(st().ClickMode, 90);
    EXPECT_EQ(model->Label1->text(), QString::fromUtf8("2 пика(ов) в группе"));
    EXPECT_TRUE(model->SpeedButton4->isVisible());
    const int shownBefore = modelPixels();
    EXPECT_GT(shownBefore, 0);

    // Moving the bar to its minimum redraws the curve rather than removing it.
    model->TrackBar2->setValue(model->TrackBar2->minimum());
    EXPECT_GT(modelPixels(), 0);
    model->SpeedButton3->click();
    EXPECT_EQ(st().Model.CurrentModelPeak, 1);

    // The recalculation replaces the group's areas with modelled ones and locks the parameter
    // panel. It also writes the table file, whose sixth line (index 5) must carry row 2's new
    // area.
    model->SpeedButton4->click();
    EXPECT_EQ(model->Label1->text(), QString::fromUtf8("Произведен перерасчет"));
    EXPECT_FALSE(model->Panel3->isEnabled());
    EXPECT_TRUE(st().GroupAreasFromModelling);
    const std::string areaAfter = table->cellText(2, CellArea);
    EXPECT_NE(areaAfter, areaBefore);
    const auto tabl = readLines(peakTablePath(st().Start));
    ASSERT_GE(tabl.size(), 6u);
    EXPECT_NE(tabl[5].find(areaAfter), std::string::npos);

    // Hiding the window erases the curve and resets the click mode and the prompt, so the next
    // modelling starts by asking for a group again.
    model->hide();
    EXPECT_EQ(modelPixels(), 0);
    EXPECT_EQ(st().ClickMode, 0);
    EXPECT_EQ(model->Label1->text(), QString::fromUtf8("Укажите первый пик группы"));
}

TEST_F(MarkupWindow, HidingTheWindowWhileModellingRemovesTheCurve) {
    test::typeTextIn(form.get(), QStringLiteral("k"));
    test::typeTextIn(form.get(), QStringLiteral("g"));
    test::typeTextIn(form.get(), QStringLiteral("i"));
    clickAtPoint(peakNo(2).Apex);
    clickAtPoint(peakNo(3).Apex);
    test::typeKeyIn(form.get(), Qt::Key_Return);
    form->SpeedButton27->click();
    clickAtPoint(peakNo(2).Start);
    ASSERT_GT(modelPixels(), 0);
    form->RepaintPlot();  // a repaint keeps one curve
    EXPECT_GT(modelPixels(), 0);
    form->windows().Form8->hide();
    EXPECT_EQ(modelPixels(), 0);
    // Bars do nothing once the window is hidden.
    const PeakGroupModel before = st().Model;
    form->windows().Form8->TrackBar1->setValue(form->windows().Form8->TrackBar1->maximum());
    EXPECT_EQ(st().Model.Peaks[0].LargeWidth, before.Peaks[0].LargeWidth);
}

}  // namespace
}  // namespace vk7
