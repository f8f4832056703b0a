/*
 * Checks the chromatogram modelling code end to end with exact expected values. Models are built
 * from grid row texts, set up (oversampling factor, point count, curve), synthesized, checked row
 * by row, saved to and loaded from text files in the space folder, and edited. They are then
 * written as chromatogram files into a data section and drawn on a plot. The helpers row and
 * onePeakModel give most tests one known single-peak model. The ModelWriting fixture prepares a
 * temporary start folder whose regime files and sections the writer reads. A change to rounding
 * anywhere shifts the pinned integers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "chromfile/chromatogram_file.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "modelling/chromatogram_model.h"
#include "modelling/model_chromatogram.h"
#include "modelling/model_plot.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

// Builds a grid row from apex time, width, asymmetry and height (in the order the onePeakModel
// comment uses), each passed through modelCellText so the row holds the same texts the grid would.
ModelRow row(double t, double w, double a, double h) {
    return {modelCellText(t), modelCellText(w), modelCellText(a), modelCellText(h)};
}

// 600 s at 250 ms with one peak at 5 min, 10 s wide, symmetric, 10 mV high.
ChromatogramModel onePeakModel() {
    ChromatogramModel m;
    m.ModelName = "test.mod";
    m.ModelLength = 600;
    m.ModelPointInterval = 250;
    m.Rows = {row(5, 10, 1, 10)};
    // SetupModel must come after length, interval and rows are filled: it derives the factor,
    // point count and curve from them. Here 600 s at 250 ms gives 2400 points.
    SetupModel(m);
    return m;
}

TEST(ModelSetup, IntervalFactorAndPointCount) {
    struct Case { int interval, factor, shown; };
    // The expected pairs fit factor = interval / 62.5 rounded, kept at least 1, and shown = factor
    // × 62.5 rounded half to even. For example, 100 gives factor 2 and 125 shown; 15968 gives
    // factor 255 and 15937.5, shown as 15938; 10, 0 and -250 all give factor 1 and 62.
    for (Case c : {Case{250, 4, 250}, {100, 2, 125}, {10, 1, 62}, {0, 1, 62}, {-250, 1, 62}, {15968, 255, 15938}}) {
        ChromatogramModel m;
        m.ModelLength = 600;
        m.ModelPointInterval = c.interval;
        SetupModelInterval(m);
        EXPECT_EQ(m.OversamplingFactor, c.factor) << c.interval;
        EXPECT_EQ(m.ModelPointInterval, c.shown) << c.interval;
    }
    // The exact 62.5 ms interval counts the points and places the apexes (not the 62 shown).
    ChromatogramModel m;
    m.ModelLength = 600;
    m.ModelPointInterval = 10;
    m.Rows = {row(1, 1, 1, 10)};
    SetupModel(m);
    // The count uses 62.5 ms: 600 s / 0.0625 s = 9600 points. A peak at 1 min has its apex at
    // point 60 / 0.0625 = 960, with the same apex value as the 10 mV peak of onePeakModel.
    EXPECT_EQ(m.ModelPointCount, 9600);
    EXPECT_EQ(m.ModelCurve[960], 2097);
    ChromatogramModel q = onePeakModel();
    // At 250 ms the rounded 60 s lands on point 60 / 0.25 = 240, not on 241.2.
    q.Rows = {row(1.005, 1, 1, 10)};  // 60.3 s rounds to 60 s first: point 240
    SynthesizeModel(q);
    EXPECT_EQ(q.ModelCurve[240], 2097);
}

TEST(ModelSynthesis, BiGaussianWithinFourRoundedWidths) {
    ChromatogramModel m = onePeakModel();
    ASSERT_EQ(m.ModelPointCount, 2400);
    struct Point { int i, v; };
    // The apex at 5 min is point 300 / 0.25 = 1200. The curve is nonzero only from 1176 to 1224,
    // 24 points each side. That fits four times a sigma of 6 points, and the left and right sides
    // mirror (1194 and 1206 both 1272).
    for (Point p : {Point{1175, 0}, {1176, 1}, {1182, 23}, {1188, 284}, {1194, 1272}, {1199, 2068}, {1200, 2097},
                    {1206, 1272}, {1224, 1}, {1225, 0}}) {
        EXPECT_EQ(m.ModelCurve[p.i], p.v) << p.i;
    }
    // The sum over the whole curve pins every value at once, not just the sampled points.
    EXPECT_EQ(std::accumulate(m.ModelCurve.begin(), m.ModelCurve.end(), 0), 31543);

    // A = 3, W = 8: sigma 2.4 points on the left, 7.2 on the right: c - 8 .. c + 28.
    m.Rows = {row(5, 8, 3, 10)};
    SynthesizeModel(m);
    // The bounds fit four times each sigma rounded first: 4 × 2 = 8 points on the left and 4 × 7 =
    // 28 on the right.
    EXPECT_EQ(m.ModelCurve[1191], 0);
    EXPECT_GT(m.ModelCurve[1192], 0);
    EXPECT_GT(m.ModelCurve[1228], 0);
    EXPECT_EQ(m.ModelCurve[1229], 0);
    EXPECT_GT(m.ModelCurve[1210], m.ModelCurve[1190]);

    // Overlapping peaks add up and saturate; a peak past the end and a refused row add nothing;
    // a peak too narrow for a sigma adds only its apex.
    m.Rows = {row(5, 10, 1, 100), row(5, 10, 1, 100), row(11, 10, 1, 10), row(3, -1, 1, 10), row(8, 0.001, 1, 10)};
    SynthesizeModel(m);
    // Two equal peaks add beyond the signed 16-bit range, so the apex saturates at 32767.
    EXPECT_EQ(m.ModelCurve[1200], 32767);
    EXPECT_EQ(m.ModelCurve[2400], 0);
    // Point 720 is 3 min (180 s / 0.25), where the refused row with width -1 would have its apex.
    EXPECT_EQ(m.ModelCurve[720], 0);
    // Point 1920 is 8 min; neighbours 1919 and 1921 stay 0 because the width is too small for any
    // sigma.
    EXPECT_EQ(m.ModelCurve[1920], 2097);
    EXPECT_EQ(m.ModelCurve[1919] + m.ModelCurve[1921], 0);
}

TEST(ModelGrid, CheckAndRowTexts) {
    struct Case { ModelRow r; bool ok; };
    // CheckModelGrid returns the 1-based number of the first bad row, or nothing. Height may be
    // negative, but time, width and asymmetry must be above zero. Non-numbers and blank cells are
    // refused.
    for (const Case& c : {Case{row(5, 10, 1, 10), true}, {row(5, 10, 1, -3), true}, {row(0, 10, 1, 10), false},
                          {row(5, 0, 1, 10), false}, {row(5, 10, -1, 10), false}, {row(-5, 10, 1, 10), false},
                          {row(5, -10, 1, 10), false}, {{"x", "10", "1", "10"}, false}, {{"", "", "", ""}, false}}) {
        EXPECT_EQ(CheckModelGrid({c.r}).has_value(), !c.ok) << c.r[0] << " " << c.r[1] << " " << c.r[2] << " " << c.r[3];
    }
    // A value that does not show whole in its 12 characters, typed or read from a file, is
    // refused: beyond it the apex and widths in points outgrow every integer.
    for (const ModelRow& r : {ModelRow{"99999999.999", "99999999.999", "99999999.999", "99999999.999"},
                              ModelRow{"5", "10", "1", "-9999999.999"}})
        EXPECT_EQ(CheckModelGrid({r}), std::nullopt) << r[0] << " " << r[3];
    // Each text is larger than the 12-character cell can show whole, so row 1 is refused.
    // Synthesizing it from the same row must add nothing to the curve.
    for (const ModelRow& r : {ModelRow{"100000000", "10", "1", "10"}, ModelRow{"5", "1e300", "1", "10"},
                              ModelRow{"5", "10", "1e17", "10"}, ModelRow{"5", "10", "1", "1e300"},
                              ModelRow{"5", "10", "1", "-10000000"}, ModelRow{"1e300", "1e300", "1e300", "1e300"}}) {
        EXPECT_EQ(CheckModelGrid({r}), 1) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
        ChromatogramModel m = onePeakModel();
        m.Rows = {r};
        SynthesizeModel(m);
        EXPECT_EQ(std::count(m.ModelCurve.begin(), m.ModelCurve.end(), 0), m.ModelPointCount);
    }
    // At the limit the synthesis counts in 64 bits: a width of 99999999.999 s covers every point.
    ChromatogramModel wide = onePeakModel();
    wide.Rows = {{"5", "99999999.999", "1", "10"}};
    SynthesizeModel(wide);
    EXPECT_EQ(wide.ModelCurve[1], 2097);
    EXPECT_EQ(wide.ModelCurve[wide.ModelPointCount], 2097);
    // The third row has width 0, so the reported row is 3, counted from 1.
    EXPECT_EQ(CheckModelGrid({row(5, 10, 1, 10), row(6, 10, 1, 10), row(7, 0, 1, 1)}), 3);
    EXPECT_EQ(modelRowMessage(3), RU("Исправьте строку 3 таблицы"));
    // The label is the row number right-aligned in six characters. At a length of 600 s, width 120
    // s leaves it bare and 126 s adds the suffix.
    EXPECT_EQ(modelRowLabel(7, row(5, 120, 1, 10), 600), "     7");
    EXPECT_EQ(modelRowLabel(7, row(5, 126, 1, 10), 600), RU("     7 База"));
}

TEST(ModelFile, WrittenAndReadBack) {
    test::TempDir dir;
    StartFolder start(dir.path());
    ChromatogramModel m = onePeakModel();
    m.ModelTitle = "title";
    m.ModelModified = true;
    SaveModelFile(start, m);
    EXPECT_FALSE(m.ModelModified);
    // The layout is length, interval, title, then a real (the noise level, read back as ModelNoise
    // in a later test), then four reals per peak. For the 5 min, 10 s peak these are apex 300/600
    // = 0.5, two side fractions of 5/600 each summing to 10/600, and height 10.
    EXPECT_EQ(readLines(dir / "space/test.mod"),
              (std::vector<std::string>{"600", "250", "title", " 0.00000000000000E+0000", " 5.00000000000000E-0001",
                                        " 8.333333333333333E-003", " 8.333333333333333E-003",
                                        " 1.00000000000000E+0001"}));
    // Loading by the upper-case name is expected to find the file saved under test.mod. Rows come
    // back as 12-character texts with three decimals.
    ModelLoad load = LoadModelFile(start, "TEST.MOD");
    ASSERT_TRUE(load.Model) << load.Refusal;
    EXPECT_EQ(load.Model->Rows, (std::vector<ModelRow>{{"       5.000", "      10.000", "       1.000", "      10.000"}}));
    EXPECT_EQ(load.Model->ModelTitle, "title");

    // Fractions a + b of 0.2 and 0.21; a of 0 reads as asymmetry 0 (the check reports it);
    // a last group of fewer than four lines is not read.
    dir.write("space/b.mod", "600\r\n250\r\nt\r\n0\r\n0.5\r\n0.1\r\n0.1\r\n5\r\n0.6\r\n0.1\r\n0.11\r\n5\r\n"
                             "0.7\r\n0\r\n0.1\r\n5\r\n0.8\r\n");
    load = LoadModelFile(start, "b.mod");
    ASSERT_TRUE(load.Model);
    ASSERT_EQ(load.Model->ModelPeakCount(), 3);
    EXPECT_EQ(modelRowLabel(1, load.Model->Rows[0], 600), "     1");
    EXPECT_EQ(modelRowLabel(2, load.Model->Rows[1], 600), RU("     2 База"));
    EXPECT_EQ(load.Model->Rows[2][model_col::A], "       0.000");
    EXPECT_EQ(CheckModelGrid(load.Model->Rows), 3);
}

// Every real of a model file reads back as the double written, in at most 23 characters;
// the digits a value needs take the room of the exponent's leading zeros, then of the
// leading blank; a negative value of seventeen digits and a three-digit exponent takes 24.
TEST(ModelFile, RealsReadBackAsTheDoublesWritten) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {0, " 0.00000000000000E+0000"},
        {0.1, " 1.00000000000000E-0001"},
        {-2.5e-7, "-2.50000000000000E-0007"},
        {1.0 / 3, " 3.333333333333333E-001"},
        {0.1 + 0.2, " 3.0000000000000004E-01"},
        {1.2345678901234567e300, "1.2345678901234567E+300"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {-1.2345678901234567e-100, "-1.2345678901234567E-100"},  // 24: wider rather than without its point
        {-1.7976931348623157e308, "-1.7976931348623157E+308"},
        {2.2250738585072014e-308, "2.2250738585072014E-308"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modelRealText(c.v), c.text);
        EXPECT_EQ(parseLenient(c.text), c.v) << c.text;
    }
    // A fixed seed keeps the 2000 values the same on every run. Exponents from -300 to 300 with
    // alternating signs cover the widths the formatter must fit.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-300, 300);
    for (int i = 0; i < 2000; ++i) {
        const double v = (i % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
        const std::string text = modelRealText(v);
        // 24 only for seventeen digits of a negative value with a three-digit exponent.
        EXPECT_LE(text.size(), text[0] == '-' && std::fabs(std::log10(std::fabs(v))) >= 99 ? 24u : 23u) << text;
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        EXPECT_EQ(parseLenient(text), v) << text;
    }

    // Saved, loaded and saved again: the same values and the same bytes.
    test::TempDir dir;
    StartFolder start(dir.path());
    ChromatogramModel m;
    m.ModelName = "m.mod";
    m.ModelLength = 601;
    m.ModelNoise = 1.0 / 7;
    m.Rows = {row(1.001, 7.777, 1.3, 12.345), row(3.333, 0.123, 7.001, -0.7)};
    SetupModelInterval(m);
    SaveModelFile(start, m);
    const std::vector<std::string> first = readLines(dir / "space/m.mod");
    const std::vector<std::string> written = modelFileLines(m);
    // From the fourth line on every line is a real, so the saved file and modelFileLines must
    // agree as parsed values.
    for (size_t k = 3; k < first.size(); ++k) EXPECT_EQ(parseLenient(first[k]), parseLenient(written[k])) << k;
    ModelLoad back = LoadModelFile(start, "m.mod");
    ASSERT_TRUE(back.Model);
    EXPECT_EQ(back.Model->ModelNoise, 1.0 / 7);
    EXPECT_EQ(back.Model->Rows, m.Rows);
    SaveModelFile(start, *back.Model);
    // A second save of the loaded model must match the first save byte for byte, so loading loses
    // no digits.
    EXPECT_EQ(readLines(dir / "space/m.mod"), first);
}

// The installed model saved again is the same file, byte for byte.
TEST(ModelFile, TheInstalledModelIsWrittenAsItIs) {
    test::TempDir dir;
    // VK7_SOURCE_DIR is set when the tests are built and points at the source tree holding the
    // install folder.
    const std::string installed = readFileBytes(fs::path(VK7_SOURCE_DIR) / "install" / "space" / "test.mod");
    dir.write("space/test.mod", installed);
    const StartFolder start(dir.path());
    ModelLoad load = LoadModelFile(start, "test.mod");
    ASSERT_TRUE(load.Model) << load.Refusal;
    // Renaming sends the save to a new file, so the original stays for the byte comparison.
    load.Model->ModelName = "again.mod";
    SaveModelFile(start, *load.Model);
    EXPECT_EQ(readFileBytes(dir / "space/again.mod"), installed);
}

TEST(ModelFile, RefusesWhatTheModelCannotHold) {
    test::TempDir dir;
    StartFolder start(dir.path());
    EXPECT_EQ(LoadModelFile(start, "none.mod").Refusal, RU("none.mod отсутствует"));
    std::string many = "600\r\n250\r\nt\r\n0\r\n";
    // The 256 identical four-line groups are one more than the 255 peaks a model may hold.
    for (int k = 0; k < 256; ++k) many += "0.5\r\n0.01\r\n0.01\r\n5\r\n";
    struct Case { const char* name; std::string text; std::string reason; };
    for (const Case& c : {Case{"zero.mod", "0\r\n250\r\n", RU("длина 0 с вне пределов от 1 до 8192 с")},
                          {"long.mod", "8193\r\n250\r\n", RU("длина 8193 с вне пределов от 1 до 8192 с")},
                          {"slow.mod", "600\r\n20000\r\n", RU("интервал точек 20000 мс больше 15968 мс")},
                          {"many.mod", many, RU("в модели больше 255 пиков")}}) {
        dir.write(std::string("space/") + c.name, c.text);
        // Each refusal for a damaged file is the file name, a fixed phrase and the specific
        // reason.
        EXPECT_EQ(LoadModelFile(start, c.name).Refusal, c.name + RU(" испорчен: ") + c.reason);
    }
    // An interval beyond what 64 bits hold is refused like any other too long.
    dir.write("space/huge.mod", "600\r\n1e30\r\n");
    // An interval of 1e30 is clamped to the largest 64-bit integer before the comparison, and that
    // value appears in the message.
    EXPECT_EQ(LoadModelFile(start, "huge.mod").Refusal,
              RU("huge.mod испорчен: интервал точек 9223372036854775807 мс больше 15968 мс"));
    // One of 0 or less, however far below, is the shortest.
    for (const char* interval : {"0", "-250", "-1e30", "-9223372036854775808"}) {
        // Any interval of zero or below, down to the 64-bit minimum, loads with the shortest shown
        // interval of 62 ms.
        dir.write("space/neg.mod", "600\r\n" + std::string(interval) + "\r\n");
        const ModelLoad neg = LoadModelFile(start, "neg.mod");
        ASSERT_TRUE(neg.Model) << interval;
        EXPECT_EQ(neg.Model->ModelPointInterval, 62) << interval;
    }
    dir.write("space/fast.mod", "2048\r\n10\r\n");  // factor 1: 62 ms, at most 2048 s
    ModelLoad fast = LoadModelFile(start, "fast.mod");
    ASSERT_TRUE(fast.Model) << fast.Refusal;
    EXPECT_EQ(fast.Model->ModelPointInterval, 62);
    // 2048 s at 62.5 ms is 2048 / 0.0625 = 32768 points.
    EXPECT_EQ(fast.Model->ModelPointCount, 32768);
}

TEST(ModelEdits, LengthRowsAndPeaksFromThePlot) {
    ChromatogramModel m = onePeakModel();
    // The argument is in minutes. The upper bound of 136.533 min is 8192 s, the file length limit.
    EXPECT_EQ(ChangeModelLength(m, 0), RU("Длина модели должна быть от 1 с до 136.533 мин"));
    EXPECT_EQ(ChangeModelLength(m, 137), RU("Длина модели должна быть от 1 с до 136.533 мин"));
    // A refused change leaves both the length and the modified flag untouched.
    EXPECT_EQ(m.ModelLength, 600);
    EXPECT_FALSE(m.ModelModified);
    EXPECT_EQ(ChangeModelLength(m, 20), std::nullopt);
    EXPECT_EQ(m.ModelLength, 1200);
    // Doubling the length from 10 to 20 min scales apex time and width by 2 and keeps asymmetry
    // and height.
    EXPECT_EQ(m.Rows[0], row(10, 20, 1, 10));
    EXPECT_TRUE(m.ModelModified);

    m = onePeakModel();
    const ModelPlot plot = ModelPlot::forImage(521, 305);
    const ModelPeakValues p = plot.peakFromRectangle(250, 226, 260, 200, m.ModelLength);
    // Swapping the rectangle's corners gives the same apex time, so the order of the drag does not
    // matter.
    EXPECT_EQ(plot.peakFromRectangle(260, 226, 250, 200, m.ModelLength).t, p.t);
    m.Rows.push_back(row(6, 10, 1, 10));
    ASSERT_EQ(InsertModelPeak(m, p), std::nullopt);
    // The new peak lands at index 1, between 5 and 6 min, so insertion keeps rows in time order.
    EXPECT_EQ(m.Rows[1], (ModelRow{"       5.094", "      12.474", "       1.000", "      20.312"}));
    EXPECT_EQ(m.Rows[2][model_col::T], "       6.000");
    EXPECT_EQ(nearestModelRow(m, 5.5), 1);     // 5.094 is nearer than 6
    m.Rows = {row(5, 10, 1, 10), row(6, 10, 1, 10)};
    EXPECT_EQ(nearestModelRow(m, 5.5), 0);     // midway: the earlier row
    EXPECT_EQ(nearestModelRow(ChromatogramModel{}, 1), -1);

    // Indices outside the rows are ignored rather than refused.
    DeleteModelRow(m, 5);
    DeleteModelRow(m, -1);
    EXPECT_EQ(m.ModelPeakCount(), 2);
    DeleteModelRow(m, 0);
    EXPECT_EQ(m.Rows, (std::vector<ModelRow>{row(6, 10, 1, 10)}));
    // Inserting at index 0 copies row 0, so the copy sits beside the original.
    ASSERT_EQ(InsertModelRow(m, 0), std::nullopt);
    EXPECT_EQ(m.Rows, (std::vector<ModelRow>{row(6, 10, 1, 10), row(6, 10, 1, 10)}));
    m.Rows.assign(255, row(1, 1, 1, 1));
    // At 255 rows both ways of adding a row are refused with the same message, and the count stays
    // 255.
    EXPECT_EQ(InsertModelRow(m, 3), RU("В модели не может быть больше 255 пиков"));
    EXPECT_EQ(InsertModelPeak(m, p), RU("В модели не может быть больше 255 пиков"));
    EXPECT_EQ(m.ModelPeakCount(), 255);
}

TEST(ModelFile, NamesChosenInTheDialogs) {
    test::TempDir dir;
    dir.write("space/keep", "");
    dir.write("other/keep", "");
    StartFolder start(dir.path());
    struct Case { fs::path chosen; std::string name, refusal; };
    const std::string outside = RU("Файл модели должен находиться в папке space");
    const std::string length = RU("Имя файла модели должно содержать от 1 до 80 знаков");
    // A chosen name without an extension gets .mod. The file must sit directly in space, not in
    // another folder or a subfolder. The name must have 1 to 80 characters, so ".mod" and 77 x's
    // plus ".mod" (81) are refused.
    for (const Case& c : {Case{dir / "space/test", "test.mod", ""}, {dir / "space/A.MOD", "A.MOD", ""},
                          {dir / "space/longer than sixteen characters.mod", "longer than sixteen characters.mod", ""},
                          {dir / "other/test.mod", "", outside}, {dir / "space/sub/test.mod", "", outside},
                          {dir / "space/.mod", "", length}, {dir / ("space/" + std::string(77, 'x')), "", length}}) {
        const ModelNameChoice choice = modelNameFromChosenPath(start, c.chosen);
        EXPECT_EQ(choice.Name, c.name) << c.chosen;
        EXPECT_EQ(choice.Refusal, c.refusal) << c.chosen;
    }
    // Before anything is written there is no current model name, and the read gives an empty
    // string.
    EXPECT_EQ(readCurrentModelName(start), "");
    writeCurrentModelName(start, "test.mod");
    EXPECT_EQ(readCurrentModelName(start), "test.mod");
}

// A start folder with the regime files of the acquisition and a section "model".
class ModelWriting : public ::testing::Test {
protected:
    ModelWriting() {
        std::string regim;
        // Each entry of odd fills one odd line of regim.dat, and every even line is 77. This lets
        // the header test see which regime lines the writer copies.
        const int odd[12] = {3, 77, 2, 4, 5, 120, 250, 30, 65535, 7, 9999, 77};  // lines 1, 3, ..., 23
        for (int k = 1; k <= 24; ++k) regim += (k % 2 ? std::to_string(odd[k / 2]) : std::string("77")) + "\r\n";
        dir.write("space/regim.dat", regim);
        std::string rsv;
        for (int k = 1; k <= 20; ++k)
            rsv += (k == 14 ? std::string(" 2.00000000000000E+0000") : k == 18 ? std::string("model") : "x") + "\r\n";
        dir.write("space/rsv.dat", rsv);
        dir.write("DATA/model/keep", "");
        dir.write("DATA/Other Section/keep", "");
    }
    ModelWrite write(const ChromatogramModel& m, double noise = 0, const std::string& section = "model") {
        // The regime is read afresh on each call. The fixed time and seeded generator make each
        // written file the same on every run.
        return WriteModelAsChromatogram(start, m, section, noise, readModelRegime(start), now, random);
    }
    test::TempDir dir;
    StartFolder start{dir.path()};
    LocalDateTime now{2026, 3, 5, 14, 7, 0};
    std::mt19937 random{12345};
};

TEST_F(ModelWriting, FileReadBackThroughTheReader) {
    const ModelRegime regime = readModelRegime(start);
    EXPECT_EQ(regime.Section, "model");
    EXPECT_DOUBLE_EQ(regime.ChannelR, 2);
    const ModelWrite w = write(onePeakModel());
    ASSERT_EQ(w.Refusal, "");
    EXPECT_EQ(w.File.filename(), "H1A.HRM");
    // 600 s at 62.5 ms is 9600 samples, four per 250 ms point.
    EXPECT_EQ(fs::file_size(w.File), 19288u);
    const std::vector<int16_t> words = readWords(w.File);
    EXPECT_EQ(std::vector<int16_t>(words.begin(), words.begin() + 20),
              (std::vector<int16_t>{16, 3, 2, 4, 5, 120, -1, 7, 9999, 693, 1, 0, 4, 4, 23, 250, 30, 0, 0, 0}));
    EXPECT_EQ(words.back(), 250);
    ReadRequest req;
    req.AveragingMs = 250;
    // Averaging 4 samples of 62.5 ms back to 250 ms must give the synthesized curve unchanged,
    // point for point.
    const ReadResult r = ReadChromatogram(w.File, req);
    EXPECT_EQ(r.Chrom.CommentText, RU("05.03.2026 14:07 Модель"));
    EXPECT_EQ(r.Chrom.SamplingRate, 16);
    EXPECT_EQ(r.Chrom.SamplesPerPoint, 4);
    EXPECT_EQ(r.Chrom.PointCount(), 2400);
    EXPECT_EQ(r.Chrom.Points[1200], 2097);
    EXPECT_EQ(r.Chrom.Points[1194], 1272);
    EXPECT_EQ(r.Chrom.AnalysisDurationSec, 600);
    // PassportR comes near the R of 2 from rsv.dat, not exactly 2.
    EXPECT_NEAR(r.Chrom.PassportR, 1.9997, 1e-4);
}

TEST_F(ModelWriting, WithoutRegimeFilesAndRefusals) {
    fs::remove(dir / "space/regim.dat");
    fs::remove(dir / "space/rsv.dat");
    const ModelRegime none = readModelRegime(start);
    EXPECT_EQ(none.Section, "");
    // Without the regime files the section is empty and R defaults to 1.
    EXPECT_EQ(none.ChannelR, 1);
    EXPECT_EQ(write(onePeakModel(), 0, "").Refusal, RU("Выберите раздел для размещения хроматограммы"));
    EXPECT_EQ(write(onePeakModel(), 0, "model!!!").Refusal, RU("Выберите раздел для размещения хроматограммы"));
    EXPECT_EQ(write(onePeakModel(), 0, "..").Refusal, RU("Выберите раздел для размещения хроматограммы"));
    // The upper-case name is accepted for the DATA/model folder. With no regim.dat, every regime
    // word in the header is 0.
    const ModelWrite w = write(onePeakModel(), 0, "MODEL");
    ASSERT_EQ(w.Refusal, "");
    const std::vector<int16_t> words = readWords(w.File);
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16}) EXPECT_EQ(words[size_t(k)], 0) << k;

    ChromatogramModel tiny = onePeakModel();
    tiny.ModelLength = 0;
    SetupModel(tiny);
    // A model of length 0 has no points to write and is refused.
    EXPECT_EQ(write(tiny).Refusal, RU("Модель слишком коротка для записи"));
    dir.write("space/rsv.dat", "1\r\n2\r\n");  // no line 14
    ModelRegime bad = readModelRegime(start);
    EXPECT_EQ(WriteModelAsChromatogram(start, onePeakModel(), "model", 0, bad, now, random).Refusal,
              RU("Неверное значение R (строка 14 файла rsv.dat)"));
    // "Other Section" is expected before "model", although "model" was created first.
    EXPECT_EQ(ListDataSections(start), (std::vector<std::string>{"Other Section", "model"}));
}

TEST_F(ModelWriting, NumbersNeverOverwrite) {
    const fs::path folder = dir / "DATA/model";
    for (const char* name : {"h3a.hrm", "h5b.hrm", "H4A.HRM", "z.hrm", "h12a_copy.hrm", "fig.hrm"})
        dir.write(std::string("DATA/model/") + name, name);
    // Taken numbers come from h3a, H4A and h5b in any case and with any letter. z, fig and
    // h12a_copy do not count, so the next number is 6.
    EXPECT_EQ(write(onePeakModel()).File.filename(), "H6A.HRM");
    dir.write("DATA/model/h7a.hr", "recording");
    // A .hr file named h7a also takes number 7, so the next number is 8.
    EXPECT_EQ(write(onePeakModel()).File.filename(), "H8A.HRM");
    EXPECT_EQ(write(onePeakModel()).File.filename(), "H9A.HRM");
    for (const char* name : {"h3a.hrm", "h5b.hrm", "H4A.HRM", "z.hrm", "h12a_copy.hrm", "fig.hrm"})
        EXPECT_EQ(readFileBytes(folder / name), name);
    EXPECT_EQ(readFileBytes(folder / "h7a.hr"), "recording");
    int files = 0;
    for (const auto& e : fs::directory_iterator(folder)) files += e.path().filename().string()[0] != '.';
    // Six seeded files, the keep file, h7a.hr and three written ones make 11. Names starting with
    // a dot are not counted.
    EXPECT_EQ(files, 11);  // no temporary left behind
}

TEST_F(ModelWriting, NoiseIsNeverNegativeAndStraddlesBlocks) {
    // A noise level of 1 is 210 counts; zero or negative gives none.
    EXPECT_EQ(modelNoiseCounts(1), 210);
    EXPECT_EQ(modelNoiseCounts(0), 0);
    EXPECT_EQ(modelNoiseCounts(-3), 0);
    const ChromatogramModel m = onePeakModel();
    const std::vector<int16_t> words = readWords(write(m, 1).File);
    int lowest = 1000, highest = -1;
    for (int s = 0; s < 9600; ++s) {
        // Samples start at word 20, and sample s belongs to curve point s / 4 + 1, four samples a
        // point at 250 ms. The difference is the noise alone.
        const int r = words[size_t(20 + s)] - m.ModelCurve[s / 4 + 1];
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // The noise spans exactly 0 to 209, one less than the 210 counts, and never goes below the
    // curve.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 209);

    // At 500 ms (8 samples a point) point 254 fills words 2044 to 2051, across the first block.
    ChromatogramModel slow = onePeakModel();
    slow.ModelPointInterval = 500;
    slow.Rows = {row(2.1, 20, 1, 10)};
    SetupModel(slow);
    const std::vector<int16_t> w = readWords(write(slow).File);
    ASSERT_NE(slow.ModelCurve[254], 0);
    // Point p fills words 20 + (p - 1) × 8 to that plus 7. For p = 254 that is 2044 to 2051, past
    // word 2048.
    for (int k = 2044; k <= 2051; ++k) EXPECT_EQ(w[size_t(k)], slow.ModelCurve[254]) << k;
    EXPECT_EQ(w[2043], slow.ModelCurve[253]);
}

TEST(ModelPlotDrawing, FrameAxisAndCurve) {
    ModelPlot p = ModelPlot::forImage(521, 305);
    // For a 521 × 305 image the frame is inset to 10, 20, 491 and 295, with the zero line at y
    // 226.
    EXPECT_EQ((std::array<int, 5>{p.Left, p.Top, p.Right, p.Bottom, p.ZeroY}), (std::array<int, 5>{10, 20, 491, 295, 226}));
    p.upperZeroLine();
    EXPECT_EQ(p.ZeroY, 89);
    p.lowerZeroLine();
    test::RecordingCanvas c(521, 305);
    ChromatogramModel m = onePeakModel();
    // RedrawModel sets CountsPerPixel from the curve as it draws.
    RedrawModel(c, p, m);
    EXPECT_EQ(p.CountsPerPixel, 159);
    const auto* fifty = c.findText("   50");
    ASSERT_NE(fifty, nullptr);
    // Scale labels are drawn 6 pixels above their grid line; the zero label sits on y 226.
    EXPECT_EQ(fifty->y, 161 - 6);
    const auto* zero = c.findText("    0");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->y, 226 - 6);
    // The curve passes y 213 at x 250 (point 1199).
    bool at250 = false;
    for (const auto& l : c.linesIn(rgbColour(0, 0, 255)))
        if (l.b.x == 250) at250 = l.b.y == 213;
    EXPECT_TRUE(at250);
    ASSERT_NE(c.findText("1"), nullptr);
    EXPECT_EQ(c.findText("1")->x, 250);  // the row number at the apex: 250.5, halves to even

    // A 5-minute model: ticks every minute, 96 pixels apart.
    c.clear();
    m.ModelLength = 300;
    DrawModelTimeAxis(c, p, m.ModelLength);
    std::vector<int> ticks;
    for (const auto& l : c.lines)
        if (l.a.y == 20 && l.b.y == 16) ticks.push_back(l.a.x);
    // 300 s across 481 pixels is 96.2 pixels a minute. Ticks fall at 10 + 96.2k rounded: 10, 106,
    // 202, 298.6 to 299, and 384.8 + 10 to 395.
    EXPECT_EQ(ticks, (std::vector<int>{10, 106, 202, 299, 395}));
    EXPECT_NE(c.findText("   4"), nullptr);

    for (int k = 0; k < 12; ++k) p.zoomIn();
    // Zooming in stops at 256 and zooming out stops at 0.5, however many steps are taken.
    EXPECT_EQ(p.Zoom, 256);
    for (int k = 0; k < 20; ++k) p.zoomOut();
    EXPECT_EQ(p.Zoom, 0.5);
}

}  // namespace
}  // namespace vk7

namespace vk7 {
namespace {

TEST(ModelInstallation, TestModelNamedByModDatAndAnEmptySection) {
    const StartFolder install(fs::path(VK7_SOURCE_DIR) / "install");
    // The installed folder names test.mod as the current model.
    EXPECT_EQ(readCurrentModelName(install), "test.mod");
    ModelLoad load = LoadModelFile(install, "test.mod");
    ASSERT_TRUE(load.Model) << load.Refusal;
    ChromatogramModel& m = *load.Model;
    EXPECT_EQ(m.ModelLength, 600);
    EXPECT_EQ(m.ModelPointInterval, 250);
    EXPECT_EQ(m.ModelPeakCount(), 3);
    EXPECT_EQ(CheckModelGrid(m.Rows), std::nullopt);
    // Written back, the model gives the installed bytes.
    EXPECT_EQ(joinLinesCrLf(modelFileLines(m)), readFileBytes(install.file("space", "test.mod")));
    EXPECT_TRUE(fs::is_directory(install.root() / "data" / "model"));
    EXPECT_TRUE(isDataSection(install, "model"));
    // The section of the installed regime is there too, so the model window opens on it.
    EXPECT_TRUE(isDataSection(install, readModelRegime(install).Section)) << readModelRegime(install).Section;
}

}  // namespace
}  // namespace vk7
