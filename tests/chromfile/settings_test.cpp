/*
 * Tests the processing settings kept in treat.dat, the start-up and close-down that read and write
 * them, dictionary lookup and temperature programme parsing. formatTreatDat turns settings into 18
 * text lines and parseTreatDat reads them back, returning the settings with defaults in place of
 * unreadable lines and the 1-based numbers of those lines. StartUp reads vk7.dat and
 * space/treat.dat from a StartFolder, takes the printer's resolution and returns the values and
 * notices. CloseDown then writes the settings back, keeping a backup when StartUp flagged the file
 * as broken.
 */
#include "chromfile/processing_settings.h"

#include <gtest/gtest.h>

#include "chromfile/dictionaries.h"
#include "chromfile/temperature_program.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "platform/recording_printer.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

// Each field gets a value chosen so the formatted lines show their width and decimals, and a lost
// field shows up as an inequality after a round trip.
ProcessingSettings sample() {
    ProcessingSettings s;
    s.DataDir = toCp1251("/home/лаборант/data/");
    s.FileName = "h12a.hrm";
    s.AveragingMs = 186;
    s.DetectThreshold = 1234567.5;
    s.MarkupMode = 3;
    s.IdentMode = 1;
    s.TimeTolerancePct = 2.5;
    s.ReferencePeakNo = 4;
    s.ReferenceSubstance = RU("метан");
    s.QuantMethod = 1;
    s.StandardPeakNo = 2;
    s.StandardConc1 = 0.125;
    s.StandardConc2 = 12.5;
    s.AreaMethod = 1;
    s.MethodologyName = "?";
    s.CalibrationArchiveName = "gas";
    s.ShowTemperature = true;
    s.Decimals = 5;
    return s;
}

TEST(TreatDat, RoundTrip) {
    const ProcessingSettings s = sample();
    const auto lines = formatTreatDat(s);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[3], "1234567.50");
    EXPECT_EQ(lines[6], "     2.5");
    EXPECT_EQ(lines[11], "  0.125");
    EXPECT_EQ(lines[16], "1");
    SettingsParse p = parseTreatDat(lines);
    EXPECT_TRUE(p.BadLines.empty());
    EXPECT_EQ(p.Settings, s);
}

// Only unreadable or missing lines are reported: out-of-range values such as markup mode 9 or
// reference peak 0 are brought into range silently and keep no default.
TEST(TreatDat, BadLinesTakeDefaultsOthersKeepTheirValues) {
    auto lines = formatTreatDat(sample());
    lines[2] = "abc";    // averaging: not an integer
    lines[4] = "9";      // markup mode: clamped to 3
    lines[7] = "0";      // reference peak 0 becomes 1
    lines[16] = "1yes";  // first character decides
    lines[17] = "7";     // decimals clamped to 5
    lines.resize(17);    // line 18 missing
    SettingsParse p = parseTreatDat(lines);
    ProcessingSettings defaults;
    EXPECT_EQ(p.BadLines, (std::vector<int>{3, 18}));
    EXPECT_EQ(p.Settings.AveragingMs, defaults.AveragingMs);
    EXPECT_EQ(p.Settings.MarkupMode, 3);
    EXPECT_EQ(p.Settings.ReferencePeakNo, 1);
    EXPECT_TRUE(p.Settings.ShowTemperature);
    EXPECT_EQ(p.Settings.Decimals, defaults.Decimals);
    EXPECT_EQ(p.Settings.ReferenceSubstance, RU("метан"));
    // With the first character deciding, an empty line reads as false.
    lines[16] = "";
    EXPECT_FALSE(parseTreatDat(lines).Settings.ShowTemperature);
    std::vector<std::string> longText = formatTreatDat(sample());
    // A file name longer than 32 characters is cut to 32 rather than rejected.
    longText[1] = std::string(40, 'n');
    EXPECT_EQ(parseTreatDat(longText).Settings.FileName.size(), 32u);
}

TEST(TreatDat, RealsBeyondTheirRangeAreBadLines) {
    struct Case { const char* text; bool bad; double value; };
    for (const Case& c : {Case{"1e300", true, 0}, {"-1e15", true, 0}, {"1e400", false, 0}, {"999999999999999", false, 999999999999999.0},
                          {"  -12.5", false, -12.5}, {"12,5x", false, 12.5}}) {
        auto lines = formatTreatDat(sample());
        lines[3] = c.text;
        const SettingsParse p = parseTreatDat(lines);
        EXPECT_EQ(p.BadLines, c.bad ? std::vector<int>{4} : std::vector<int>{}) << c.text;
        EXPECT_EQ(p.Settings.DetectThreshold, c.bad ? ProcessingSettings{}.DetectThreshold : c.value) << c.text;
        // What is accepted is written so that it reads back the same.
        const auto again = formatTreatDat(p.Settings);
        // Format, parse, format again must give the same lines, so an accepted value never changes
        // on the next save.
        EXPECT_EQ(formatTreatDat(parseTreatDat(again).Settings), again) << c.text;
    }
}

TEST(StartUp, RemovesTemporariesOfKilledRewritesFromTheFoldersItWrites) {
    test::TempDir dir;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    ProcessingSettings s = sample();
    // DataDir points into the temporary folder, so StartUp must read treat.dat first to know which
    // data folder to clean.
    s.DataDir = textFromPath(dir / "data") + "/";
    writeLines(dir.write("space/treat.dat", ""), formatTreatDat(s));
    const std::vector<std::string> temporaries = {".vk7-vk7.dat.aaaaaa", "space/.vk7-treat.dat.bbbbbb",
                                                  "results/.vk7-tabl.txt.cccccc", "data/.vk7-h1a.hrm.dddddd",
                                                  "results/.vk7-prot.htm.ffffff"};
    for (const std::string& t : temporaries) std::filesystem::last_write_time(dir.write(t, "copy"), old);
    const auto young = dir.write("data/.vk7-h1b.hrm.eeeeee", "copy");
    RecordingPrinter printer;
    StartUp(StartFolder(dir.path()), printer);
    for (const std::string& t : temporaries) EXPECT_FALSE(std::filesystem::exists(dir / t)) << t;
    EXPECT_TRUE(std::filesystem::exists(young));
}

TEST(StartUp, FilesAreReadIndependently) {
    test::TempDir dir;
    StartFolder start(dir.path());
    writeLines(dir.write("space/treat.dat", ""), formatTreatDat(sample()));
    RecordingPrinter printer;
    // With vk7.dat missing, treat.dat is still read in full; the rate stays 0 and one notice
    // reports the missing file.
    StartupValues v = StartUp(start, printer);  // no vk7.dat
    EXPECT_EQ(v.Settings, sample());
    EXPECT_EQ(v.Vk7Rate, 0);
    EXPECT_EQ(v.Notices.size(), 1u);
    EXPECT_EQ(v.PrinterDpiX, 600);  // the PDF in the printer's place
    EXPECT_FALSE(v.TreatNeedsBackup);

    // The seventh line of vk7.dat gives Vk7Rate, and once the file is there no notice remains.
    writeLines(dir / "vk7.dat", {"44100", "A", "B", "600", "600", "1", "21.533203125"});
    v = StartUp(start, printer);
    EXPECT_DOUBLE_EQ(v.Vk7Rate, 21.533203125);
    EXPECT_TRUE(v.Notices.empty());
}

TEST(StartUp, BrokenTreatDatIsKeptAsBackupAtClose) {
    test::TempDir dir;
    StartFolder start(dir.path());
    // Only the seventh line is set; the printer values come from the printer passed in, not from
    // this file.
    writeLines(dir / "vk7.dat", {"", "", "", "", "", "", "25"});
    auto lines = formatTreatDat(sample());
    lines[4] = "x";
    // Upper-case names are still found; the backup is written as lower-case treat.dat.bak beside
    // it, and the original is rewritten in upper case.
    writeLines(dir.write("SPACE/TREAT.DAT", ""), lines);
    const std::string original = readFileBytes(dir / "SPACE/TREAT.DAT");
    RecordingPrinter printer(600, 4800, 6600);
    printer.setResolution({600, 1200});  // down differs from across: across is taken
    StartupValues v = StartUp(start, printer);
    EXPECT_TRUE(v.TreatNeedsBackup);
    ASSERT_EQ(v.Notices.size(), 1u);
    EXPECT_NE(v.Notices[0].find("5"), std::string::npos);
    EXPECT_EQ(v.PrinterDpiX, 600);
    EXPECT_EQ(v.PrinterDpiY, 600);
    CloseDown(start, v.Settings, v.TreatNeedsBackup);
    EXPECT_EQ(readFileBytes(dir / "SPACE/treat.dat.bak"), original);
    EXPECT_EQ(parseTreatDat(readLines(dir / "SPACE/TREAT.DAT")).BadLines, std::vector<int>{});
}

// Two notices, one for each missing file; CloseDown creates space/treat.dat with the defaults.
TEST(StartUp, MissingTreatDatGivesDefaultsAndIsWrittenAtClose) {
    test::TempDir dir;
    StartFolder start(dir.path());
    RecordingPrinter printer;
    StartupValues v = StartUp(start, printer);
    EXPECT_EQ(v.Settings, ProcessingSettings{});
    EXPECT_EQ(v.Notices.size(), 2u);
    CloseDown(start, v.Settings, v.TreatNeedsBackup);
    EXPECT_EQ(readLines(dir / "space/treat.dat"), formatTreatDat(ProcessingSettings{}));
}

// Dictionary lines are counted from 1 and end in CRLF: 0 or a number past the end gives an empty
// string, and the fourth line, 200 characters with no line end, is cut to 128.
TEST(Dictionaries, LineByNumber) {
    test::TempDir dir;
    dir.write("space/gas", toCp1251("Гелий\r\nАзот\r\nВодород\r\n") + std::string(200, 'x'));
    StartFolder start(dir.path());
    EXPECT_EQ(ReadDictionaryLine(start, "gas", 2), RU("Азот"));
    EXPECT_EQ(ReadDictionaryLine(start, "gas", 0), "");
    EXPECT_EQ(ReadDictionaryLine(start, "gas", 5), "");
    EXPECT_EQ(ReadDictionaryLine(start, "gas", 4).size(), 128u);
    // A dictionary file that is absent gives an empty line, and readDictionary gives no value.
    EXPECT_EQ(ReadDictionaryLine(start, "detect", 1), "");
    EXPECT_FALSE(readDictionary(start, "detect").has_value());
}

struct ProgramPoint { int time; int temp; };

// TempProgramCount is the index of the last point, so a programme has TempProgramCount + 1 points.
std::vector<ProgramPoint> points(const TemperatureProgram& p) {
    std::vector<ProgramPoint> out;
    for (int i = 0; i <= p.TempProgramCount; ++i) out.push_back({p.TempProgramTimes[i], p.TempProgramTemps[i]});
    return out;
}

// Equality and printing let gtest compare point vectors and show them on failure.
bool operator==(const ProgramPoint& a, const ProgramPoint& b) { return a.time == b.time && a.temp == b.temp; }
void PrintTo(const ProgramPoint& p, std::ostream* os) { *os << "(" << p.time << "," << p.temp << ")"; }

// Times in the points are minutes, while the duration is passed in seconds. Worked case: hold 50
// for 5 min (0 to 5), ramp at 10 a minute from 50 to 200 takes 15 min (to 20), hold 200 for 10 min
// (to 30). A 40-minute run stretches the last point to 40, but a 25-minute run leaves it at 30,
// never shortening a hold.
TEST(TemperatureProgram, Parses) {
    struct Case { const char* text; int durationMin; std::vector<ProgramPoint> want; int final; };
    const Case cases[] = {
        {"Программа: 50g-5m;10g/m;200g-10m", 40, {{0, 50}, {5, 50}, {20, 200}, {40, 200}}, 200},
        {"Программа: 50g-5m;10g/m;200g-10m", 25, {{0, 50}, {5, 50}, {20, 200}, {30, 200}}, 200},
        {"Программа: 50g-5m;10g/m;200g-10m;", 25, {{0, 50}, {5, 50}, {20, 200}, {30, 200}}, 200},
        {"Изотерма 150 C:", 30, {{0, 150}, {30, 150}}, 150},
        // Cooling at a rate never moves time backwards.
        {"x: 200g-5m;10g/m;100g-5m", 5, {{0, 200}, {5, 200}, {5, 100}, {10, 100}}, 100},
        // A rate with no hold right after it, or none before it, is ignored.
        {"x: 40g-2m;8g/m;8g/m;200g-5m", 0, {{0, 40}, {2, 40}, {22, 200}, {27, 200}}, 200},
        {"x: 10g/m;50g-5m", 0, {{0, 50}, {5, 50}}, 50},
        {"x: 50g-5m;10g/m", 0, {{0, 50}, {5, 50}}, 50},
        {"x: 10g/m;20g/m", 5, {{0, 0}, {5, 0}}, 0},
        // Numbers beyond what four digits say are held at the bounds, never wrapped.
        {"x: 9e99g-1m", 0, {{0, 9999}, {1, 9999}}, 9999},
        {"x: 1e10g-1e10m;1e10g-1e10m", 0, {{0, 9999}, {9999, 9999}, {9999, 9999}, {19998, 9999}}, 9999},
        {"x: -9e9g-5m;1g/m;9e99g-2m", 0, {{0, -999}, {5, -999}, {11003, 9999}, {11005, 9999}}, 9999},
        {"x: 50g--5m;10g/m;20g-1m", 0, {{0, 50}, {0, 50}, {0, 20}, {1, 20}}, 20},
        // A rate below what four plain digits say is held at .001 a minute: ramps stay in int.
        {"x: 0g-1m;1e-5g/m;9999g-1m;1e-5g/m;-999g-1m;1e-5g/m;9999g-1m;1e-5g/m;-999g-1m;1e-5g/m;9999g-1m", 0,
         {{0, 0}, {1, 0}, {9999001, 9999}, {9999002, 9999}, {9999002, -999}, {9999003, -999}, {20997003, 9999},
          {20997004, 9999}, {20997004, -999}, {20997005, -999}, {31995005, 9999}, {31995006, 9999}}, 9999},
        {"Изотерма 9e99 C:", 10, {{0, 9999}, {10, 9999}}, 9999},
    };
    for (const Case& c : cases) {
        TemperatureProgram p = ParseTemperatureProgram(toCp1251(c.text), c.durationMin * 60);
        EXPECT_EQ(points(p), c.want) << c.text;
        EXPECT_EQ(p.FinalTemperature, c.final) << c.text;
        // Whatever the input, times never go backwards from one point to the next.
        for (int i = 1; i <= p.TempProgramCount; ++i) EXPECT_LE(p.TempProgramTimes[i - 1], p.TempProgramTimes[i]) << c.text;
    }
}

// Programmes as the lab writes them: a cryogenic start or hold, fractional rates, holds
// stepping from one to the next, and a text of the 128 characters the passport row holds.
TEST(TemperatureProgram, SignedTemperaturesFractionalRatesAndSteps) {
    // 128 characters, eleven items whose holds step twice: 14 points.
    const std::string full = RU("Криогенный старт, капилляр 50 м x 0.250 мм, ПИД: ") +
                             "-40g-2m;7.5g/m;20g-3m;15g/m;80g-1m;120g-2m;2.5g/m;130g-4m;20g/m;250g-5m;300g-2m";
    ASSERT_EQ(full.size(), 128u);
    struct Case { std::string text; int durationMin; std::vector<ProgramPoint> want; };
    // In the full text the ramp from -40 to 20 at 7.5 a minute takes 8 minutes, from 2 to 10;
    // holds with no rate between them, such as 80 then 120, step at the same minute.
    const Case cases[] = {
        // The minus before the first number is its sign, not the hold's "-".
        {"P:-30g-15m;10g/m;50g-10m", 40, {{0, -30}, {15, -30}, {23, 50}, {40, 50}}},
        // A cryogenic hold after a rate: the ramp warms from -50 to -20 at 5 degrees a minute.
        {"P:-50g-3m;5g/m;-20g-4m;20g/m;180g-5m", 30, {{0, -50}, {3, -50}, {9, -20}, {13, -20}, {23, 180}, {30, 180}}},
        {"P:-100g-2m;12g/m;-40g-3m", 5, {{0, -100}, {2, -100}, {7, -40}, {10, -40}}},
        // Fractional rates.
        {"P:50g-5m;2.5g/m;100g-10m", 30, {{0, 50}, {5, 50}, {25, 100}, {35, 100}}},
        {"P:50g-5m;0.5g/m;100g-10m", 30, {{0, 50}, {5, 50}, {105, 100}, {115, 100}}},
        {"P:50g-2m;12.5g/m;250g-4m", 10, {{0, 50}, {2, 50}, {18, 250}, {22, 250}}},
        {"P:50g-2m;0,25g/m;52g-1m", 10, {{0, 50}, {2, 50}, {10, 52}, {11, 52}}},  // a comma for the point
        // Two holds with no rate between them: a step at the end of the first.
        {"50g-5m;200g-10m", 30, {{0, 50}, {5, 50}, {5, 200}, {30, 200}}},
        {"P:50g-5m;200g-10m;10g/m;250g-1m;100g-2m", 0,
         {{0, 50}, {5, 50}, {5, 200}, {15, 200}, {20, 250}, {21, 250}, {21, 100}, {23, 100}}},
        {full, 45,
         {{0, -40}, {2, -40}, {10, 20}, {13, 20}, {17, 80}, {18, 80}, {18, 120}, {20, 120},
          {24, 130}, {28, 130}, {34, 250}, {39, 250}, {39, 300}, {45, 300}}},
    };
    for (const Case& c : cases) {
        const TemperatureProgram p = ParseTemperatureProgram(c.text, c.durationMin * 60);
        EXPECT_EQ(points(p), c.want) << c.text;
        // The final temperature is always the last point's temperature here.
        EXPECT_EQ(p.FinalTemperature, c.want.back().temp) << c.text;
    }
}

// Thirteen one-minute holds each 10 degrees above the last; only the first eleven, 50 to 150, are
// taken, each giving two points.
TEST(TemperatureProgram, ThirteenItemsUseTheFirstEleven) {
    std::string text = "p:";
    for (int k = 0; k < 13; ++k) text += std::to_string(50 + 10 * k) + "g-1m;";
    // Eleven holds, each stepping up from the one before: 22 points, the last one at 150.
    TemperatureProgram p = ParseTemperatureProgram(text, 0);
    EXPECT_EQ(p.TempProgramCount, 21);
    EXPECT_EQ(p.TempProgramTemps[19], 140);
    EXPECT_EQ(p.TempProgramTemps[20], 150);
    // The steps add no time, so the last point sits at minute 11, eleven one-minute holds.
    EXPECT_EQ(p.TempProgramTemps[21], 150);
    EXPECT_EQ(p.TempProgramTimes[21], 11);
    // A second parse starts from an empty programme.
    TemperatureProgram q = ParseTemperatureProgram("p: 80g-2m", 60);
    EXPECT_EQ(points(q), (std::vector<ProgramPoint>{{0, 80}, {2, 80}}));
}

}  // namespace
}  // namespace vk7
