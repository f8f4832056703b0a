// The Word and Excel protocols of an analysis, their settings and the export of points.
#include "results/office_protocols.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"
#include "platform/office/word_document.h"
#include "platform/office/workbook.h"
#include "platform/office/zip_package.h"
#include "platform/qt/gif_image.h"
#include "tests/support/office_suite.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;

std::string u8(const std::string& cp1251) { return toUtf8(cp1251); }

// The grid of a table of five peaks: two named (C 1.5 and 2.25), three not.
std::vector<std::vector<std::string>> fivePeakGrid() {
    std::vector<std::vector<std::string>> g;
    g.push_back({"N", RU("t, мин"), RU("h, мВ"), RU("b, с"), RU("K асс"), RU("S, мВ.с"), RU("S, %"), RU("C, 1/см3"),
                 RU("d, %"), RU("Вещество"), RU("Статус")});
    g.push_back({"1", "5.00", "11.000", "4.5", "1.0", "100.000", "33.33", "1.5", "-", RU("бензол"), RU("Расчет")});
    g.push_back({"2", "6.00", "12.000", "4.6", "1.1", "110.000", "30.00", "2.25", "-", RU("толуол"), RU("Расчет")});
    for (int i = 3; i <= 5; ++i)
        g.push_back({intText(i), intText(i + 4) + ".00", "5.000", "4.0", "1.0", "50.000", "12.22", "-", "-", "?",
                     RU("Расчет")});
    return g;
}

AnalysisProtocolInput fivePeakInput() {
    AnalysisProtocolInput in;
    in.FileName = "h1a.hrm";
    in.Comment = RU("10.12.2025 14:05 проба воздуха");
    in.Grid = fivePeakGrid();
    in.PeakCount = 5;
    for (int i = 0; i < 14; ++i) in.Passport[static_cast<size_t>(i)] = {RU("Строка ") + intText(i), "v" + intText(i)};
    return in;
}

// Each test gets a fresh temporary start folder that holds the installed Word and Excel blanks,
// the installed settings file, fifteen passport lines and a 600x300 blue GIF in results.
class OfficeProtocols : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"doc", "space", "results"}) fs::create_directories(dir / f);
        for (const char* f : {"prot.xlsx", "pr.docx"})
            fs::copy_file(fs::path(VK7_SOURCE_DIR) / "install" / "doc" / f, dir / "doc" / f);
        fs::copy_file(fs::path(VK7_SOURCE_DIR) / "install" / "space" / "protex.dat", dir / "space" / "protex.dat");
        std::vector<std::string> pasp;
        for (int i = 1; i <= 15; ++i) pasp.push_back(RU("Паспорт строка ") + intText(i));
        writeLines(dir / "results" / "pasp.txt", pasp);
        QImage plot(600, 300, QImage::Format_RGB32);
        plot.fill(QColor(0, 0, 255));
        saveGif(plot, dir / "results" / "fig.gif");
    }
    void setSettings(const std::string& name, int number, const std::string& op) {
        SaveExcelProtocolSettings(start, {name, number, op});
    }
    // dir is declared before start, so it is built first; start is initialised from dir.path() and
    // would read an unbuilt member if the two were swapped.
    test::TempDir dir;
    StartFolder start{dir.path()};
};

TEST_F(OfficeProtocols, SettingsFileAndTheChooser) {
    // The installed settings file holds three lines: the blank's name, the protocol number 1 and
    // an empty operator.
    EXPECT_EQ(readLines(dir / "space" / "protex.dat"), (std::vector<std::string>{"prot.xlsx", "1", ""}));
    fs::remove(dir / "space" / "protex.dat");
    // With the file gone, loading still gives prot.xlsx and number 1, the same values as the
    // installed file.
    ExcelProtocolSettings s = LoadExcelProtocolSettings(start, true);
    EXPECT_EQ(s.BlankName, "prot.xlsx");
    EXPECT_EQ(s.Number, 1);
    setSettings("a.xlsx", 65535, RU("Иванов И.И."));
    // Saving writes the three values as lines ended by CR LF, with the operator's bytes unchanged.
    EXPECT_EQ(readFileBytes(dir / "space" / "protex.dat"), "a.xlsx\r\n65535\r\n" + RU("Иванов И.И.") + "\r\n");
    // The protocol number wraps: after 65535 comes 0, not 65536.
    EXPECT_EQ(nextProtocolNumber(65535), 0);
    // " 12x" is refused with ConversionError when the second argument is true, and read as 12 when
    // it is false.
    dir.write("space/protex.dat", "a.xlsx\r\n 12x\r\n\r\n");
    EXPECT_THROW(LoadExcelProtocolSettings(start, true), ConversionError);
    EXPECT_EQ(LoadExcelProtocolSettings(start, false).Number, 12);

    // A blank is taken only from the doc folder of this start folder, even when the path reaches
    // it through "..". A 29-character name passes.
    const std::string longName = "a_blank_with_a_long_name.xlsx";  // 29 characters
    dir.write("doc/" + longName, "x");
    EXPECT_EQ(chooseExcelBlank(start, dir / "doc" / longName).Name, longName);
    EXPECT_EQ(chooseExcelBlank(start, dir / "doc" / ".." / "doc" / longName).Name, longName);
    // A folder named "documents" is refused although its name begins with "doc", and so is a doc
    // folder under another root.
    dir.write("documents/b.xlsx", "x");
    EXPECT_EQ(chooseExcelBlank(start, dir / "documents" / "b.xlsx").Refusal, RU("Бланк должен лежать в папке \\doc\\"));
    test::TempDir other;
    other.write("doc/b.xlsx", "x");
    EXPECT_EQ(chooseExcelBlank(start, other / "doc/b.xlsx").Refusal, RU("Бланк должен лежать в папке \\doc\\"));
    // Thirty x's plus ".xlsx" make a 35-character name, which is refused while the 29-character
    // one above is taken.
    const std::string tooLong(30, 'x');
    dir.write("doc/" + tooLong + ".xlsx", "x");
    EXPECT_EQ(chooseExcelBlank(start, dir / "doc" / (tooLong + ".xlsx")).Refusal, RU("Имя бланка длиннее 32 символов"));
}

TEST(WordProtocolTable, CellsPaddedOnTheRightOrCutToTheirLastCharacters) {
    auto grid = fivePeakGrid();
    grid[1][1] = "1234567.89";  // t, 8 characters: the first two go
    grid[2][7] = "";             // an empty concentration: 9 blanks
    // Five peaks give six lines, the header and one per peak. Each line ends in \r and drops the
    // N, K and status columns. Fields are right-padded to fixed widths: t 8, h 9, b 5, S 9, S% 8,
    // C 9, d 6. For example "6.00" becomes "6.00" plus four blanks.
    const auto lines = wordTableTexts(grid, 5);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], RU("t, мин\th, мВ\t\tb, с\tS, мВ.с\t\tS, %\tC, 1/см3\td, %\tВещество\r"));
    EXPECT_EQ(lines[1], "34567.89\t11.000   \t4.5  \t100.000  \t33.33   \t1.5      \t-     \t" + RU("бензол") + "\r");
    EXPECT_EQ(lines[2], "6.00    \t12.000   \t4.6  \t110.000  \t30.00   \t         \t-     \t" + RU("толуол") + "\r");
}

TEST(WordProtocolTable, RowsOfTheMarkedPeaksOnly) {
    // The grid may show more rows (a summary, an averaged table) or fewer than the open
    // chromatogram has peaks: the table holds rows 1 to the peak count that the grid has.
    const auto grid = fivePeakGrid();
    // Peak count 0 leaves only the header. Count 2 ends on the 6.00 row. Count 5 ends on 9.00
    // (peak i has time i+4 for i from 3). Count 9 is capped at the grid's five rows, so it also
    // gives six lines.
    const struct {
        int peakCount;
        size_t lines;
        std::string lastLineStart;
    } cases[] = {{0, 1, RU("t, мин\t")}, {2, 3, "6.00    \t"}, {5, 6, "9.00    \t"}, {9, 6, "9.00    \t"}};
    for (const auto& c : cases) {
        const auto lines = wordTableTexts(grid, c.peakCount);
        ASSERT_EQ(lines.size(), c.lines) << c.peakCount;
        EXPECT_TRUE(lines.back().starts_with(c.lastLineStart)) << c.peakCount;
    }
}

// The paragraphs of the document body in Windows-1251.
std::vector<std::string> paragraphs(const fs::path& docx) {
    // Paragraph text from the document is converted to Windows-1251 so that it compares directly
    // with the RU literals.
    std::vector<std::string> out;
    for (const std::string& p : test::docxParagraphs(docx)) out.push_back(toCp1251(p));
    return out;
}

TEST_F(OfficeProtocols, WordProtocolParagraphsInOrder) {
    // An empty message means success; the protocol is written to results/prot.docx.
    EXPECT_EQ(WriteWordProtocol(start, fivePeakInput()), "");
    const auto p = paragraphs(dir / "results" / "prot.docx");
    // There are 32 paragraphs. Rows 25 to 30 are the table, the header and five peaks, without the
    // \r that wordTableTexts puts at each line's end.
    ASSERT_EQ(p.size(), 32u);
    EXPECT_EQ(p[0], RU("Протокол хроматографического анализа №"));
    EXPECT_EQ(p[1], "");
    EXPECT_EQ(p[2], RU("Хроматограмма h1a.hrm"));
    EXPECT_EQ(p[3], RU("10.12.2025 14:05 проба воздуха"));
    EXPECT_EQ(p[4], "");
    for (int i = 0; i < 14; ++i) EXPECT_EQ(p[5 + static_cast<size_t>(i)], RU("Паспорт строка ") + intText(i + 1));
    EXPECT_EQ(p[19], "");
    EXPECT_EQ(p[20], "");
    EXPECT_EQ(p[21], RU("Результаты анализа."));
    EXPECT_EQ(p[22], "");
    EXPECT_EQ(p[23], "[picture]");
    EXPECT_EQ(p[24], "");
    EXPECT_EQ(p[25], RU("t, мин\th, мВ\t\tb, с\tS, мВ.с\t\tS, %\tC, 1/см3\td, %\tВещество"));
    EXPECT_EQ(p[26], "5.00    \t11.000   \t4.5  \t100.000  \t33.33   \t1.5      \t-     \t" + RU("бензол"));
    EXPECT_EQ(p[30].substr(0, 9), "9.00    \t");
    EXPECT_EQ(p[31], RU("Анализ выполнил: ______________"));

    // Missing pieces.
    fs::remove(dir / "doc" / "pr.docx");
    EXPECT_EQ(WriteWordProtocol(start, fivePeakInput()), RU("Нет бланка \\doc\\pr.docx"));
}

TEST_F(OfficeProtocols, ExcelProtocolOnTheInstalledBlank) {
    // The protocol is written with number 17. NewNumber and the saved settings both move on to 18.
    setSettings("prot.xlsx", 17, RU("Иванов И.И."));
    const ExcelProtocolOutcome out = WriteExcelProtocol(start, fivePeakInput());
    EXPECT_EQ(out.Message, "");
    EXPECT_EQ(out.NewNumber, 18);
    EXPECT_EQ(LoadExcelProtocolSettings(start, true).Number, 18);

    Workbook book = Workbook::fromBlank(dir / "results" / "prot.xlsx");
    Sheet s = book.sheet(1);
    // The protocol sheet's rows in the installed blank are: number at (1,6), chromatogram at row
    // 4, comment at row 5, passport captions in column 1 and values in column 4 on rows 7 to 20,
    // heading at row 22, and table header at row 24.
    EXPECT_EQ(s.text(1, 6), "17");
    EXPECT_EQ(s.text(2, 3), "10.12.2025");
    EXPECT_EQ(s.formula(3, 4), RU("'Разметка'!D3"));
    EXPECT_EQ(s.text(4, 1), RU("Хроматограмма h1a.hrm"));
    EXPECT_EQ(s.text(5, 1), RU("10.12.2025 14:05 проба воздуха"));
    EXPECT_EQ(s.text(6, 1), "");
    EXPECT_EQ(s.text(7, 1), RU("Строка 0"));
    EXPECT_EQ(s.text(7, 4), "v0");
    EXPECT_EQ(s.text(20, 4), "v13");
    EXPECT_EQ(s.text(22, 1), RU("Результаты анализа"));
    EXPECT_EQ(s.text(24, 1), "N");
    EXPECT_EQ(s.text(24, 10), RU("Вещество"));
    EXPECT_EQ(s.text(24, 11), "");  // the status column stays out
    // Row 29 is the fifth peak (24+5), and column 8 is its concentration "-".
    EXPECT_EQ(s.text(29, 8), "-");
    EXPECT_EQ(s.text(31, 1), RU("Оператор: Иванов И.И."));
    Sheet layout = book.sheet(2);
    // The second sheet gets one row per peak from row 3. The concentration in column 1 is stored
    // as a number when it parses (1.5) and as text otherwise ("-"); the substance goes in column
    // 2.
    EXPECT_EQ(layout.value(3, 1), 1.5);
    EXPECT_EQ(layout.text(4, 2), RU("толуол"));
    EXPECT_EQ(layout.text(5, 1), "-");

    // The office program computes the sum of the concentrations on opening.
    const auto csv = test::convertWithOfficeSuite({dir / "results" / "prot.xlsx"}, test::kCsvEverySheet, dir / "csv");
    ASSERT_EQ(csv.size(), 2u);
    const auto rows = test::readCsv(test::csvOfSheet(csv, u8(RU("Протокол"))));
    ASSERT_GE(rows.size(), 31u);
    EXPECT_EQ(rows[2][3], "3.75");
    EXPECT_EQ(rows[0][5], "17");
    EXPECT_EQ(rows[30][0], u8(RU("Оператор: Иванов И.И.")));

    // Two protocols advance by two.
    EXPECT_EQ(WriteExcelProtocol(start, fivePeakInput()).NewNumber, 19);
}

// A blank built in the test: `layout` gives the second sheet's cells.
void layoutBlank(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& cells) {
    // The workbook already has a first sheet ("Лист1" in a later test); the layout sheet is added
    // after it.
    Workbook book;
    Sheet layout = book.addSheet(RU("Разметка"));
    for (const auto& [ref, value] : cells) {
        // Only one column letter is read, followed by the row. For example "J1" gives column 10,
        // row 1, and "F3" gives column 6, row 3.
        const int column = ref[0] - 'A' + 1;
        const int row = static_cast<int>(parseLenientInt(ref.substr(1)));
        // A leading '=' makes a formula, a strictly parsed number makes a numeric cell, and
        // anything else is stored as text.
        if (!value.empty() && value[0] == '=')
            layout.setFormula(row, column, value);
        else if (const auto v = parseStrictReal(value))
            layout.setNumber(row, column, *v);
        else
            layout.setText(row, column, value);
    }
    book.saveAs(file);
}

TEST_F(OfficeProtocols, TheLayoutSteersTheRows) {
    // (1,1) 10 with the chromatogram, comment, passport and results.
    layoutBlank(dir / "doc" / "t.xlsx", {{"A1", "10"}, {"C1", "1"}, {"D1", "1"}, {"E1", "1"}, {"F1", "1"}});
    setSettings("t.xlsx", 5, "");
    ASSERT_EQ(WriteExcelProtocol(start, fivePeakInput()).Message, "");
    {
        Workbook book = Workbook::fromBlank(dir / "results" / "prot.xlsx");
        EXPECT_EQ(book.sheet(1).text(10, 1), RU("Хроматограмма h1a.hrm"));
        EXPECT_EQ(book.sheet(1).text(28, 1), RU("Результаты анализа"));
        EXPECT_EQ(book.sheet(1).text(30, 1), "N");
    }
    // A row number beyond 255 is a row like any other.
    layoutBlank(dir / "doc" / "t.xlsx", {{"A1", "4"}, {"B1", "1"}, {"J1", "300"}, {"K1", "2"}});
    ASSERT_EQ(WriteExcelProtocol(start, fivePeakInput()).Message, "");
    EXPECT_EQ(Workbook::fromBlank(dir / "results" / "prot.xlsx").sheet(1).text(300, 2), "6");

    // Not a number: the message, nothing saved, the number kept.
    const std::string before = readFileBytes(dir / "results" / "prot.xlsx");
    // Each layout is refused: J1 "abc" is no row, K1 2.5 is no whole column, A1 0 is no row, and
    // F3 20000 is no column.
    for (const auto& [cells, message] :
         std::vector<std::pair<std::vector<std::pair<std::string, std::string>>, std::string>>{
             {{{"A1", "4"}, {"B1", "1"}, {"J1", "abc"}, {"K1", "2"}},
              RU("Бланк t.xlsx: в ячейке J1 второго листа нужен номер строки")},
             {{{"A1", "4"}, {"B1", "1"}, {"J1", "1"}, {"K1", "2.5"}},
              RU("Бланк t.xlsx: в ячейке K1 второго листа нужен номер столбца")},
             {{{"A1", "0"}}, RU("Бланк t.xlsx: в ячейке A1 второго листа нужен номер строки")},
             {{{"A1", "4"}, {"E3", "5"}, {"F3", "20000"}},
              RU("Бланк t.xlsx: в ячейке F3 второго листа нужен номер столбца")}}) {
        layoutBlank(dir / "doc" / "t.xlsx", cells);
        EXPECT_EQ(WriteExcelProtocol(start, fivePeakInput()).Message, message);
    }
    // No refusal touched the last written protocol or the number. The number began at 5 and the
    // two successful writes made it 7.
    EXPECT_EQ(readFileBytes(dir / "results" / "prot.xlsx"), before);
    EXPECT_EQ(LoadExcelProtocolSettings(start, true).Number, 7);

    // A missing blank and a protocol number that is not one.
    setSettings("none.xlsx", 7, "");
    EXPECT_EQ(WriteExcelProtocol(start, fivePeakInput()).Message, RU("Нет бланка \\doc\\none.xlsx"));
    dir.write("space/protex.dat", "t.xlsx\r\nabc\r\n\r\n");
    // A number that does not parse in the settings file makes the write throw instead of returning
    // a message.
    EXPECT_THROW(WriteExcelProtocol(start, fivePeakInput()), ConversionError);
}

// The installed blank with its package changed: a broken third sheet, or the layout sheet
// leading to the protocol's own part, whose cells would be saved over the protocol's.
TEST_F(OfficeProtocols, ABlankWithABrokenOrSharedSheetGetsTheBlanksMessage) {
    // The installed package is read once; each case changes its own copy.
    const ZipPackage installed = ZipPackage::read(dir / "doc" / "prot.xlsx");
    const std::pair<const char*, std::function<void(ZipPackage&)>> cases[] = {
        {"broken third sheet",
         [](ZipPackage& p) {
             // A relationship rId9 and a sheet entry are added for a sheet3.xml part whose XML is
             // cut off.
             std::string rels = p.part("xl/_rels/workbook.xml.rels");
             rels.insert(rels.find("</Relationships>"),
                         "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/worksheet\" Target=\"worksheets/sheet3.xml\"/>");
             p.setPart("xl/_rels/workbook.xml.rels", rels);
             std::string wb = p.part("xl/workbook.xml");
             wb.insert(wb.find("</sheets>"), "<sheet name=\"x\" sheetId=\"9\" r:id=\"rId9\"/>");
             p.setPart("xl/workbook.xml", wb);
             p.setPart("xl/worksheets/sheet3.xml", "<worksheet><sheetData><row>");
         }},
        {"layout on the protocol's part",
         [](ZipPackage& p) {
             std::string rels = p.part("xl/_rels/workbook.xml.rels");
             // 21 is the length of "worksheets/sheet2.xml". Retargeting it makes both sheets
             // resolve to sheet1.xml.
             rels.replace(rels.find("worksheets/sheet2.xml"), 21, "worksheets/sheet1.xml");
             p.setPart("xl/_rels/workbook.xml.rels", rels);
         }},
    };
    for (const auto& [what, change] : cases) {
        ZipPackage p = installed;
        change(p);
        p.save(dir / "doc" / "b.xlsx");
        setSettings("b.xlsx", 7, "");
        // Both damaged blanks give the same message, write no protocol and keep number 7.
        EXPECT_EQ(WriteExcelProtocol(start, fivePeakInput()).Message,
                  RU("Бланк b.xlsx поврежден или не является книгой .xlsx"))
            << what;
        EXPECT_FALSE(fs::exists(dir / "results" / "prot.xlsx")) << what;
        EXPECT_EQ(LoadExcelProtocolSettings(start, true).Number, 7) << what;
    }
}

TEST_F(OfficeProtocols, ABlankFormulaIsComputedByTheOfficeProgram) {
    // Layout rows 3 to 5 place column D at the row in E and the column in F on the protocol sheet.
    // The formula becomes a reference to the layout cell, while the number 42 and the text are
    // copied as values.
    layoutBlank(dir / "doc" / "m.xlsx",
                {{"A1", "4"}, {"D3", "=MEDIAN(A3:A257)"}, {"E3", "2"}, {"F3", "2"}, {"D4", "42"}, {"E4", "2"}, {"F4", "3"},
                 {"D5", RU("текст")}, {"E5", "2"}, {"F5", "4"}});
    setSettings("m.xlsx", 1, "");
    ASSERT_EQ(WriteExcelProtocol(start, fivePeakInput()).Message, "");
    Workbook book = Workbook::fromBlank(dir / "results" / "prot.xlsx");
    EXPECT_EQ(book.sheet(1).formula(2, 2), RU("'Разметка'!D3"));
    EXPECT_EQ(book.sheet(1).value(2, 3), 42);
    EXPECT_EQ(book.sheet(1).text(2, 4), RU("текст"));
    const auto csv = test::convertWithOfficeSuite({dir / "results" / "prot.xlsx"}, test::kCsvEverySheet, dir / "csv");
    ASSERT_EQ(csv.size(), 2u);
    const auto rows = test::readCsv(test::csvOfSheet(csv, u8(RU("Лист1"))));
    ASSERT_GE(rows.size(), 2u);
    // The layout's column A holds the concentrations from row 3. Peaks 3 to 5 hold the text "-",
    // so MEDIAN sees only 1.5 and 2.25.
    EXPECT_EQ(rows[1][1], "1.875");  // the median of 1.5 and 2.25
}

OpenChromatogram thousandPoints() {
    // The points run 0 to 999 by index, except the first three, which are set to 32767, -16384 and
    // 1000 to check the voltage scaling. Each point is four samples at 21.533 samples per second.
    OpenChromatogram c;
    std::vector<int16_t> points(1000);
    for (size_t i = 0; i < points.size(); ++i) points[i] = static_cast<int16_t>(i);
    points[0] = 32767;
    points[1] = -16384;
    points[2] = 1000;
    for (int16_t p : points) c.Points.push_back(p);
    c.SamplingRate = 21.533;
    c.SamplesPerPoint = 4;
    return c;
}

// A blank at the limits of what is read (2000 parts, or 64 MiB unpacked) is taken; the
// protocol made of it is written only where it opens again, else refused with the limit's
// message before anything is written and without using a number.
TEST_F(OfficeProtocols, WhatIsWrittenOpensAgainAtThePackageLimits) {
    // Each case pads one installed blank up to ZipPackage's limit on parts or on unpacked bytes.
    // It then expects either a protocol that reopens, or the limit's message with no file written
    // and number 17 kept.
    const struct {
        const char* blank;
        bool parts;  // else the unpacked bytes
        const char* limit;
    } cases[] = {{"prot.xlsx", true, "в нем было бы больше 2000 частей"},
                 {"prot.xlsx", false, "в распакованном виде он был бы больше 64 МБ"},
                 {"pr.docx", true, "в нем было бы больше 2000 частей"},
                 {"pr.docx", false, "в распакованном виде он был бы больше 64 МБ"}};
    for (const auto& c : cases) {
        const std::string what = std::string(c.blank) + (c.parts ? " at 2000 parts" : " at 64 MiB");
        const fs::path blank = dir / "doc" / c.blank;
        const std::string installed = readFileBytes(blank);
        ZipPackage padded = ZipPackage::fromBytes(installed);
        if (c.parts) {
            // One-byte parts are added until the part count equals kMaxParts.
            for (int i = 0; padded.names().size() < ZipPackage::kMaxParts; ++i) padded.setPart("pad/" + intText(i) + ".bin", "x");
        } else {
            size_t total = 0;
            for (const std::string& name : padded.names()) total += padded.part(name).size();
            // The pad part brings the total unpacked size to exactly kMaxUnpackedBytes.
            padded.setPart("pad/bytes.bin", std::string(ZipPackage::kMaxUnpackedBytes - total, '\0'));
        }
        padded.save(blank);
        setSettings("prot.xlsx", 17, "");
        const bool book = std::string(c.blank) == "prot.xlsx";
        const fs::path written = dir / "results" / (book ? "prot.xlsx" : "prot.docx");
        // The output from the previous case is removed so that the existence check concerns only
        // this case.
        fs::remove(written);
        const std::string message = book ? WriteExcelProtocol(start, fivePeakInput()).Message : WriteWordProtocol(start, fivePeakInput());
        if (message.empty()) {
            EXPECT_NO_THROW(book ? (void)Workbook::fromBlank(written) : (void)WordDocument::fromBlank(written)) << what;
        } else {
            EXPECT_EQ(message, RU("Файл ") + written.filename().string() + RU(" не записан: ") + toCp1251(c.limit)) << what;
            EXPECT_FALSE(fs::exists(written)) << what;
            EXPECT_EQ(LoadExcelProtocolSettings(start, true).Number, 17) << what;
        }
        // The installed blank is restored before the next case pads it again.
        safeRewrite(blank, installed);
    }
}

TEST(PointExport, StepsRowsTimesAndVoltages) {
    OpenChromatogram c = thousandPoints();
    // A request for 300 of 1000 points takes every third point, at indices 0, 3, … 996, which is
    // 333 rows. Row 1 is point 3: its time is 3×4/21.533 s and its voltage is 3/32769×10×1000 mV.
    auto rows = exportedPoints(c, 10, 300);
    ASSERT_EQ(rows.size(), 333u);
    EXPECT_NEAR(rows[1].TimeSec, 3 * 4 / 21.533, 1e-12);
    EXPECT_EQ(rows[1].Millivolts, 3 / 32769.0 * 10 * 1000);
    EXPECT_NEAR(rows[332].Millivolts, 996 / 32769.0 * 10000, 1e-9);
    // Asking for one point keeps only index 0.
    EXPECT_EQ(exportedPoints(c, 10, 1).size(), 1u);
    rows = exportedPoints(c, 10, 1000);
    ASSERT_EQ(rows.size(), 1000u);
    // At 1000 every point is kept: 32767 gives 9999.39 mV and -16384 gives -4999.85 mV.
    EXPECT_NEAR(rows[0].Millivolts, 9999.389667, 1e-6);
    EXPECT_NEAR(rows[1].Millivolts, -4999.847417, 1e-6);
    c.UnitCode = 1;
    // With UnitCode 1, point 2 (value 1000) gives 3051.664 instead of 305.166, ten times the scale
    // used with code 0.
    EXPECT_NEAR(exportedPoints(c, 10, 1000)[2].Millivolts, 3051.664, 1e-3);
    // The plot's time: 9690 points of 4 samples at 21.533 samples per second.
    OpenChromatogram longer;
    longer.Points.resize(9691);
    longer.SamplingRate = 21.533;
    longer.SamplesPerPoint = 4;
    // The last of 9691 points is index 9690, and 9690×4/21.533 = 1800.028 s.
    EXPECT_NEAR(exportedPoints(longer, 10, 9691)[9690].TimeSec, 1800.028, 1e-3);
}

TEST(PointExport, TheWorkbookAndTheRefusedCounts) {
    test::TempDir dir;
    const StartFolder start(dir.path());
    const OpenChromatogram c = thousandPoints();
    // Zero, a negative number, non-numbers, more than the 1000 points, an empty string and a
    // fraction are all refused with the same message, and no file is written.
    for (const char* typed : {"0", "-5", "abc", "1001", "", "2.5"})
        EXPECT_EQ(ExportPointsToExcel(start, c, 10, typed, {}), RU("Введите число точек от 1 до 1000")) << typed;
    EXPECT_FALSE(fs::exists(dir / "results" / "points.xlsx"));

    std::vector<int> progress;
    // The callback is called once per exported row, giving 333 calls from 1 up to 100.
    EXPECT_EQ(ExportPointsToExcel(start, c, 10, "300", [&](int p) { progress.push_back(p); }), "");
    ASSERT_EQ(progress.size(), 333u);
    EXPECT_EQ(progress.front(), 1);
    EXPECT_EQ(progress.back(), 100);  // 334 / 300 clamped
    Workbook book = Workbook::fromBlank(dir / "results" / "points.xlsx");
    // Column 1 holds time in seconds and column 2 holds millivolts. The 333 rows start at row 1,
    // and row 334 stays empty.
    EXPECT_EQ(book.sheet(1).value(1, 1), 0);
    EXPECT_NEAR(book.sheet(1).value(1, 2), 9999.389667, 1e-6);
    EXPECT_EQ(book.sheet(1).value(333, 2), 996 / 32769.0 * 10000);
    EXPECT_EQ(book.sheet(1).text(334, 1), "");

    // The CSV has a single sheet because the points workbook has just one.
    const auto csv = test::convertWithOfficeSuite({dir / "results" / "points.xlsx"}, test::kCsvEverySheet, dir / "csv");
    ASSERT_EQ(csv.size(), 1u);
    const auto rows = test::readCsv(csv[0]);
    ASSERT_EQ(rows.size(), 333u);
    EXPECT_EQ(rows[0][0], "0");
    EXPECT_EQ(rows[1][1].substr(0, 6), "0.9154");  // 3 / 32769 * 10000
}

}  // namespace
}  // namespace vk7
