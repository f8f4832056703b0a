/*
 * Keeps the topic files (name.db in the space folder) and base.dat, which holds the current
 * topic's kind, name, time unit and a real number. A topic file has a kind line, a time unit line
 * and a real line, then one line per substance up to a line beginning with '-', then rows in fixed
 * columns: key 1-6, date 7-16, time 17-22, then one value of kThemeValueWidth characters per
 * substance. AddResultToTheme parses a topic, builds a 22-character row id from the analysis date
 * and the file number, finds the topic's substances in the kind's result table and appends one
 * row. CreateTheme instead takes the substances picked from SelectionRows, writes a new topic file
 * and then makes it current in base.dat.
 */
#include "results/topics.h"

#include <algorithm>
#include <cmath>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "processing/table_rows.h"

namespace vk7 {

namespace {

// parseThemeFile takes any line beginning with '-' as the end of the substance list, so this dash
// line is what formatThemeFile writes there.
const std::string kSeparator(19, '-');

// Takes a 1-based column: part("abcdef", 2, 3) gives "bcd". A line that ends before that column
// gives an empty field, and a field cut short by the line's end is returned short.
std::string part(std::string_view line, size_t first, size_t width) {
    if (line.size() < first) return {};
    return std::string(line.substr(first - 1, width));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects a month of 1..12; dayNumber tests the month before it calls this, so a month of 13 never
// indexes the table.
int daysInMonth(int month, int64_t year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Days from 1.1.1970 of a date of the Gregorian calendar.
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Counts years from March so that the leap day falls at the end of the year. Traced for
    // 1.1.1970: y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The kind on a line of a topic file or base.dat: its whole part, held within the kinds
// before it becomes an int (any number of digits may stand there).
int kindOfLine(std::string_view line) {
    // An out-of-range kind reads as the nearest kind: "7" becomes the last kind and a negative
    // number becomes 0.
    return static_cast<int>(std::clamp<int64_t>(parseLenientInt(line), 0, kThemeKinds - 1));
}

}  // namespace

const std::string& themeKindName(int kind) {
    static const std::string names[kThemeKinds] = {RU("Простой"), RU("Сложный"), RU("Модифицированный")};
    // The kind is clamped, so any int gives a name.
    return names[std::clamp(kind, 0, kThemeKinds - 1)];
}

ThemeKindTable themeKindTable(int kind) {
    // Each kind gives its result table, the count of heading lines to drop and the column where
    // the substance key begins; kind 0 and any unknown kind use tabl.txt.
    switch (kind) {
        case 1: return {"tabsum.txt", 3, 69};
        case 2: return {"tablr.txt", 3, 65};
        default: return {"tabl.txt", 4, 69};
    }
}

// ---- base.dat ----

ThemeBase LoadThemeBase(const StartFolder& start) {
    ThemeBase base;
    // A missing base.dat returns the default base unchanged.
    auto lines = readLinesIfExists(findNoCase(start.folder("space"), "base.dat"));
    if (!lines) return base;
    // Pads a short file with empty lines so that all four fields can be read; an empty time unit
    // becomes "d".
    lines->resize(std::max<size_t>(lines->size(), 4));
    base.Kind = kindOfLine((*lines)[0]);
    base.Name = cutText((*lines)[1], kThemeNameMax);
    base.TimeUnit = (*lines)[2].empty() ? std::string("d") : cutText((*lines)[2], 16);
    base.Real = parseLenient((*lines)[3]);
    return base;
}

void SaveThemeBase(const StartFolder& start, const ThemeBase& base) {
    // Writes the four lines in the order LoadThemeBase reads them.
    writeLines(findNoCase(start.ensureFolder("space"), "base.dat"),
               {intText(base.Kind), base.Name, base.TimeUnit, fixedText(base.Real, 5, 1)});
}

// ---- the topic file ----

ThemeFile parseThemeFile(const std::vector<std::string>& lines) {
    ThemeFile f;
    // Missing header lines read as empty, so a truncated file still parses.
    auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string(); };
    f.Kind = kindOfLine(line(0));
    f.TimeUnit = cutText(line(1), 16);
    f.Real = parseLenient(line(2));
    size_t i = 3;
    // Every line up to the separator is a substance, empty lines included.
    for (; i < lines.size() && (lines[i].empty() || lines[i][0] != '-'); ++i) f.Substances.push_back(lines[i]);
    // The ++i steps over the separator; with no separator i already equals the size, so no rows
    // are read.
    for (++i; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        ThemeRow row;
        row.Key = part(l, 1, 6);
        row.Date = part(l, 7, 10);
        row.Time = part(l, 17, 6);
        for (size_t k = 0; k < f.Substances.size(); ++k)
            row.Values.push_back(part(l, 23 + kThemeValueWidth * k, kThemeValueWidth));
        f.Rows.push_back(std::move(row));
    }
    return f;
}

std::string themeRowLine(const ThemeRow& row) {
    // The fields are joined with no blanks because each one already carries its column width.
    std::string line = row.Key + row.Date + row.Time;
    for (const std::string& v : row.Values) line += v;
    return cutText(line, kThemeRowMax);
}

std::vector<std::string> formatThemeFile(const ThemeFile& f) {
    std::vector<std::string> lines = {intText(f.Kind), f.TimeUnit, fixedText(f.Real, 5, 1)};
    lines.insert(lines.end(), f.Substances.begin(), f.Substances.end());
    lines.push_back(kSeparator);
    for (const ThemeRow& row : f.Rows)
        if (row.Active) lines.push_back(themeRowLine(row));
    return lines;
}

fs::path themeFilePath(const StartFolder& start, std::string_view name) {
    return findNoCase(start.folder("space"), std::string(name) + ".db");
}

std::optional<ThemeFile> LoadThemeFile(const StartFolder& start, std::string_view name) {
    // An empty name is refused before any path is built.
    if (name.empty()) return std::nullopt;
    auto lines = readLinesIfExists(themeFilePath(start, name));
    if (!lines) return std::nullopt;
    return parseThemeFile(*lines);
}

void SaveThemeFile(const StartFolder& start, std::string_view name, const ThemeFile& file) {
    start.ensureFolder("space");
    writeLines(themeFilePath(start, name), formatThemeFile(file));
}

bool validThemeName(std::string_view name) {
    if (name.empty() || name.size() > kThemeNameMax) return false;
    // The name becomes name.db inside the space folder, so a dot, slash or backslash would change
    // the extension or the folder.
    return name.find_first_of("./\\") == std::string_view::npos;
}

const std::string& badThemeNameText() {
    static const std::string t = RU("Имя темы: от 1 до 16 символов, без точки и косой черты");
    return t;
}

// ---- dates, keys, values ----

std::optional<int64_t> dayNumber(std::string_view text) {
    // Needs DD.MM.YYYY in the first ten characters; anything after them is ignored. 29.02.2023
    // fails the day check because 2023 is not a leap year.
    if (text.size() < 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!isDigit(text[i])) return std::nullopt;
    const int d = (text[0] - '0') * 10 + (text[1] - '0');
    const int m = (text[3] - '0') * 10 + (text[4] - '0');
    const int y = std::stoi(std::string(text.substr(6, 4)));
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(m, y) || y < 1) return std::nullopt;
    return daysFromCivil(y, m, d);
}

// For day 0 this gives day 1, month 1, year 1970.
std::string dateOfDayNumber(int64_t day) {
    // The inverse of daysFromCivil.
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    return intText(d) + "." + intText(m) + "." + intText(y);
}

std::optional<std::string> analysisDate(std::string_view comment) {
    // Only the first 15 characters count. "01.03.24 проба" gives the year text "24 п", the digits
    // "24", the year 2024 and the date "01.03.2024".
    comment = comment.substr(0, std::min<size_t>(15, comment.size()));
    if (comment.size() < 7) return std::nullopt;
    // The year: the digits that begin characters 7-10 ("24" of "01.03.24 проба").
    std::string_view yearText = comment.substr(6, 4);
    while (!yearText.empty() && yearText.front() == ' ') yearText.remove_prefix(1);
    size_t digits = 0;
    while (digits < yearText.size() && isDigit(yearText[digits])) ++digits;
    if (digits == 0) return std::nullopt;
    const int64_t year = std::stoi(std::string(yearText.substr(0, digits)));
    // Two-digit years are read as 20xx.
    const int64_t y = year < 1999 ? year + 2000 : year;
    std::string date = std::string(comment.substr(0, 6)) + intText(y);
    // The size test refuses a year that does not come out as four digits.
    if (!dayNumber(date) || date.size() != 10) return std::nullopt;
    return date;
}

const std::string& noAnalysisDateText() {
    static const std::string t = RU("Нет даты анализа в комментарии");
    return t;
}

// "h12a.hrm" gives the stem "h12a" and the number "12", which is padded to five characters; the
// blank added after it makes the 6-character key column.
std::optional<std::string> themeRowKey(std::string_view fileName) {
    // h<N><letter>.hrm: the characters between the first and the letter before the extension.
    const size_t dot = fileName.find('.');
    std::string_view stem = fileName.substr(0, dot);
    std::string_view number = stem.size() >= 2 ? stem.substr(1, stem.size() - 2) : std::string_view();
    if (number.size() > 5) return std::nullopt;
    return padLeft(number, 5) + " ";
}

const std::string& fileNumberTooLongText() {
    static const std::string t = RU("Номер файла длиннее 5 цифр");
    return t;
}

std::string resultFileName(const std::vector<std::string>& tablLines, std::string_view openFileName) {
    const std::string& prefix = RU("Хроматограмма ");
    // The name comes from the first word after "Хроматограмма " on the first line of tabl.txt;
    // without that line, the open file's name is used.
    if (!tablLines.empty() && tablLines[0].rfind(prefix, 0) == 0) {
        std::string_view rest = std::string_view(tablLines[0]).substr(prefix.size());
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        const std::string_view name = rest.substr(0, rest.find(' '));
        if (!name.empty()) return std::string(name);
    }
    return std::string(openFileName);
}

std::string substanceKey(std::string_view line, size_t keyColumn) {
    std::string l(line);
    // After averaging columns 65-74 hold d%; the key is that of the plain table.
    if (l.size() >= 74) l.replace(64, 10, " -        ");
    return part(l, keyColumn, kThemeKeyMax);
}

std::optional<std::string> themeValueText(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The most decimals that fit are used. A value like 123456789 fits at no decimal count and
    // falls through to the exponent form.
    for (int d = 3; d >= 0; --d) {
        const std::string t = fixedText(value, 0, d);
        if (t.size() <= kThemeValueWidth) return padLeft(t, static_cast<int>(kThemeValueWidth));
    }
    // Four significant digits in the exponent form, which holds them in 8 characters only
    // without the blank before a positive value; fewer digits would store a value that is
    // not the result.
    const std::string e = shortestExpText(value, static_cast<int>(kThemeValueWidth), 4);
    if (e.size() <= kThemeValueWidth) return padLeft(e, static_cast<int>(kThemeValueWidth));
    return std::nullopt;
}

const std::string& valueTooWideText() {
    static const std::string t = RU("Значение не помещается в 8 знаков");
    return t;
}

std::vector<std::string> readKindTableRows(const StartFolder& start, int kind) {
    const ThemeKindTable t = themeKindTable(kind);
    std::vector<std::string> lines = readLines(findNoCase(start.folder("results"), t.FileName));
    // The min handles a table shorter than its heading.
    lines.erase(lines.begin(), lines.begin() + std::min<ptrdiff_t>(t.SkippedLines, static_cast<ptrdiff_t>(lines.size())));
    return lines;
}

// An empty result means the kind's table may be used; kind 0 has no condition.
std::string kindTableRefusal(int kind, const CurrentResult& current) {
    if (kind == 1 && !current.SummaryWritten) return RU("Нет суммарной таблицы");
    if (kind == 2 && !current.NormalisedShown) return RU("Нет нормализованной таблицы");
    return {};
}

// The first 22 characters of a new row, or the refusal.
static std::optional<std::string> rowId(const std::string& fileName, const std::string& comment, std::string& refusal) {
    const auto date = analysisDate(comment);
    if (!date) {
        refusal = noAnalysisDateText();
        return std::nullopt;
    }
    const auto key = themeRowKey(fileName);
    if (!key) {
        refusal = fileNumberTooLongText();
        return std::nullopt;
    }
    return *key + *date + " 12:00";
}

// Substances must appear in the table in the topic's order; any line that does not match the next
// expected substance is skipped. With substances A,B and table lines B,A,B, the first B is
// skipped, then A and B match, so n=2.
AddOutcome AddResultToTheme(const StartFolder& start, std::string_view name, const CurrentResult& current) {
    AddOutcome out;
    const fs::path file = themeFilePath(start, name);
    auto lines = readLinesIfExists(file);
    if (name.empty() || !lines) {
        out.Message = RU("Нет файла темы ") + std::string(name);
        return out;
    }
    const ThemeFile theme = parseThemeFile(*lines);
    if (out.Message = kindTableRefusal(theme.Kind, current); !out.Message.empty()) return out;
    // The result's file name always comes from tabl.txt, whatever the topic's kind.
    const auto tabl = readLines(findNoCase(start.folder("results"), "tabl.txt"));
    const auto id = rowId(resultFileName(tabl, current.FileName), current.Comment, out.Message);
    if (!id) return out;

    const ThemeKindTable kind = themeKindTable(theme.Kind);
    const size_t M = theme.Substances.size();
    std::string row = *id;
    size_t n = 0;
    std::string tooWide;
    for (const std::string& line : readKindTableRows(start, theme.Kind)) {
        if (n == M) break;
        if (substanceKey(line, kind.KeyColumn) != theme.Substances[n]) continue;
        const auto value = themeValueText(columnValue(line, TableColumn::Conc));
        // A value too wide still counts as matched, so the message about it is given only when
        // every substance was found.
        if (!value) tooWide = valueTooWideText();
        else row += *value;
        ++n;
    }
    // The match count is set even when the row is then refused.
    out.Label5 = RU("Совпадений") + intText(static_cast<int64_t>(n), 3) + RU(" из") +
                 intText(static_cast<int64_t>(M), 3) + RU(" веществ");
    if (n < M) {
        out.Message = RU("Объект не по теме");
        return out;
    }
    if (!tooWide.empty()) {
        out.Message = tooWide;
        return out;
    }
    // The new row is appended to the lines as they were read, so the rest of the file is not
    // reformatted through formatThemeFile.
    lines->push_back(cutText(row, kThemeRowMax));
    writeLines(file, *lines);
    out.Added = true;
    return out;
}

// ---- new topics ----

std::vector<SelectionRow> SelectionRows(const StartFolder& start, int kind) {
    std::vector<SelectionRow> rows;
    const size_t keyColumn = themeKindTable(kind).KeyColumn;
    for (const std::string& line : readKindTableRows(start, kind)) {
        if (trimBlanks(columnText(line, TableColumn::Name)) == "?") continue;
        // A key that begins with '-' would end the topic's list of substances in its file
        // (only a table edited by hand has one).
        if (const std::string key = substanceKey(line, keyColumn); !key.empty() && key[0] == '-') continue;
        // Each row carries the key, the eight characters from column 57 and the concentration, and
        // starts active.
        rows.push_back({substanceKey(line, keyColumn), part(line, 57, 8), columnValue(line, TableColumn::Conc), true});
    }
    return rows;
}

const std::string& tooManySubstancesText() {
    static const std::string t = RU("В теме может быть не более 13 веществ");
    return t;
}

CreateOutcome CreateTheme(const StartFolder& start, ThemeBase& base, std::string_view name, int kind,
                          const std::vector<SelectionRow>& rows, const CurrentResult& current) {
    CreateOutcome out;
    if (!validThemeName(name)) {
        out.Message = badThemeNameText();
        return out;
    }
    if (fs::exists(themeFilePath(start, name))) {
        out.Message = RU("Тема ") + std::string(name) + RU(" уже имеется");
        return out;
    }
    ThemeFile f;
    f.Kind = kind;
    f.TimeUnit = base.TimeUnit;
    f.Real = base.Real;
    // Unlike AddResultToTheme, the file number comes from current.FileName, not from tabl.txt.
    const auto id = rowId(current.FileName, current.Comment, out.Message);
    if (!id) return out;
    // The id is split back into its 6, 10 and 6 character fields.
    ThemeRow row{id->substr(0, 6), id->substr(6, 10), id->substr(16), {}, true};
    for (const SelectionRow& r : rows) {
        if (!r.Active) continue;
        const auto value = themeValueText(r.Value);
        if (!value) {
            out.Message = valueTooWideText();
            return out;
        }
        f.Substances.push_back(r.Key);
        row.Values.push_back(*value);
    }
    // The count is checked only after every active value has been formatted, so a value too wide
    // is reported first.
    if (f.Substances.size() > static_cast<size_t>(kThemeMaxSubstances)) {
        out.Message = tooManySubstancesText();
        return out;
    }
    f.Rows.push_back(std::move(row));
    SaveThemeFile(start, name, f);
    // base is changed and saved only after the topic file has been written, which makes the new
    // topic current.
    base.Name = std::string(name);
    base.Kind = kind;
    SaveThemeBase(start, base);
    out.Created = true;
    return out;
}

// Inactive rows are shown with "DEL " before the date.
std::string markedDateText(const ThemeRow& row) { return row.Active ? row.Date : "DEL " + row.Date; }

}  // namespace vk7
