/*
 * Fills a report blank with the analysis values. ProtocolValues works everything out once from the
 * input: each row's concentration and norm, the total, the six group sums picked by the mask, and
 * the exceedance count. It then turns a placeholder key into a code, which is the key's line
 * number in the keyword list, and formats the value for that code. BuildHtmlProtocol first checks
 * whether the page must be refused. It then streams the blank line by line, filling the first
 * placeholder of each line and repeating the table-row blocks for each row. WriteHtmlProtocol
 * gathers the files, builds the page, writes it and only then stores the raised number.
 */
#include "results/html_protocol.h"

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"
#include "processing/plot_pictures.h"
#include "processing/table_rows.h"

namespace vk7 {

namespace {

// A key longer than this can never match, because each keyword is cut to this length before the
// comparison.
constexpr size_t kKeywordMax = 16;
// Only this many keyword lines are searched, so codes above it can never be reached.
constexpr size_t kKeywordsMax = 48;
constexpr size_t kFileTextMax = 64;
// Ten characters wide, like the fixedText fields of width 10, so columns stay aligned where there
// is no norm or the divisor is zero.
const std::string kNoValue = "         -";

// The codes of the values.
enum Code : int {
    // The numbering starts at 1, and code n belongs to keyword line n of formu.dat, so the order
    // here must follow the order of that file's lines.
    CodeConc = 1, CodeRatio, CodeSum, CodeExceedances, CodeName, CodeFile, CodeComment, CodeExceedanceText,
    CodeVerdict, CodeOperator, CodeNorm, CodeMedium, CodeNumber, CodePasp1, CodePasp3, CodePasp4, CodePasp5,
    CodePasp9, CodePasp14, CodeEc1, CodeEc2, CodeEc1ByEc2, CodeEc1BySum, CodeEc2BySum, CodeConcBySum, CodeTime,
    CodeHeight, CodeArea, CodeEc3, CodeEc4, CodeEc3BySum, CodeEc4BySum, CodeEc5, CodeEc6, CodeEc5BySum,
    CodeEc6BySum, CodePasp8, CodePasp11, CodePasp7, CodePasp10, CodePasp6,
};

// Codes that need the current table row: concentration, ratio, name, norm, and the range from
// CodeConcBySum to CodeArea (concentration share, time, height, area).
bool isRowCode(int code) {
    return code == CodeConc || code == CodeRatio || code == CodeName || code == CodeNorm ||
           (code >= CodeConcBySum && code <= CodeArea);
}

// Codes whose values depend on the norms of the chosen medium.
bool isNormCode(int code) {
    // Checked only when the medium is missing from the norms table, to decide whether to refuse
    // the page.
    return code == CodeRatio || code == CodeExceedances || code == CodeExceedanceText || code == CodeVerdict ||
           code == CodeNorm;
}

bool isOutsideBlocks(std::string_view name) {
    // Rows named "?" or "st", blanks aside, are left out of repeated row blocks but still count in
    // the sums.
    const std::string_view n = trimBlanks(name);
    return n == "?" || n == "st";
}

// The value part of a passport line (from column 29), at most `width` characters.
std::string passportValue(const std::vector<std::string>& lines, int number, size_t width) {
    // The number is 1-based. A number of 0 wraps to a huge index and gives empty text, and so does
    // any line of 28 characters or fewer.
    const size_t i = static_cast<size_t>(number) - 1;
    if (i >= lines.size() || lines[i].size() <= 28) return {};
    return cutText(std::string_view(lines[i]).substr(28), width);
}

bool contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

}  // namespace

std::string protocolFileText(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        // Both separators split the path. The part after the "data" folder is joined with '\'
        // whatever separators the path used.
        if (c == '/' || c == '\\') {
            parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(std::move(part));
    // The bound i + 1 < size means a final part named "data", the file itself, does not count as
    // the folder.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!equalsNoCaseCp1251(parts[i], "data")) continue;
        // Written as the program writes the paths below its folders ("\results\prot.htm").
        std::string below;
        for (size_t j = i + 1; j < parts.size(); ++j) below += "\\" + parts[j];
        return cutText(RU("Файл ") + below, kFileTextMax);
    }
    return cutText(RU("Файл ") + std::string(path), kFileTextMax);
}

// ---- values ----

ProtocolValues::ProtocolValues(const HtmlProtocolInput& input) : in_(input) {
    // Looked up once. For an unknown medium every norm stays empty, so ratio and norm cells print
    // kNoValue and the exceedance count stays 0.
    const std::optional<size_t> medium = input.Norms.mediumIndex(input.Settings.Medium);
    const std::vector<std::string> mask = parseSumsMask(input.Mask);
    for (size_t r = 0; r < input.Rows.size(); ++r) {
        const ProtocolRow& row = input.Rows[r];
        const double c = parseLenient(row.Conc);
        conc_.push_back(c);
        norms_.push_back(medium ? input.Norms.norm(row.Name, *medium) : std::nullopt);
        sum_ += c;
        if (r < mask.size())
            for (int k = 0; k < kGroupSums; ++k)
                if (mask[r][static_cast<size_t>(k)] == '1') groups_[k] += c;
        // Only a concentration strictly above its norm counts; a value equal to the norm does not.
        if (norms_.back() && c > *norms_.back()) ++exceedances_;
    }
}

// "a@C@b" gives "C". A line without '@' gives none, and a single '@' gives an empty key.
std::optional<std::string> ProtocolValues::firstKey(std::string_view line) {
    const size_t at = line.find('@');
    if (at == std::string_view::npos) return std::nullopt;
    const size_t end = line.find('@', at + 1);
    if (end == std::string_view::npos) return std::string();
    return std::string(line.substr(at + 1, end - at - 1));
}

int ProtocolValues::code(std::string_view key) const {
    // When the same keyword appears twice, the earlier line wins, because the search returns the
    // first match as a 1-based code.
    if (key.size() > kKeywordMax) return 0;
    for (size_t i = 0; i < in_.Keywords.size() && i < kKeywordsMax; ++i)
        if (cutText(in_.Keywords[i], kKeywordMax) == key) return static_cast<int>(i) + 1;
    return 0;
}

std::string ProtocolValues::value(int code, std::optional<size_t> row) const {
    const int d = in_.Decimals;
    auto number = [d](double v) { return fixedText(v, 10, d); };
    // A zero divisor prints kNoValue, not a division result.
    auto quotient = [&number](double a, double b) { return b == 0 ? kNoValue : number(a / b); };
    // Prevents indexing conc_, norms_ or Rows when there is no valid row. Other codes ignore r,
    // which stays 0.
    if (isRowCode(code) && (!row || *row >= in_.Rows.size())) return {};
    const size_t r = row.value_or(0);

    switch (code) {
        case CodeConc: return number(conc_[r]);
        // Always three decimals, whatever Decimals says: a concentration of 0.5 against a norm of
        // 0.2 prints "2.500" in ten characters.
        case CodeRatio: return norms_[r] ? fixedText(conc_[r] / *norms_[r], 10, 3) : kNoValue;
        case CodeSum: return number(sum_);
        case CodeExceedances: return intText(exceedances_, 10);
        case CodeName: return escapeMarkup(in_.Rows[r].Name);
        case CodeFile: return escapeMarkup(protocolFileText(in_.FilePath));
        case CodeComment: return escapeMarkup(in_.Comment);
        case CodeExceedanceText: {
            // The word ending depends only on whether the count is 0, 1 or anything else, so 21
            // takes the same ending as 2.
            const char* ending = exceedances_ == 0 ? "." : (exceedances_ == 1 ? "у." : "ам.");
            return escapeMarkup(RU(" превышение предельно допустимых концентраций по ") + intText(exceedances_) +
                              RU(" веществ") + toCp1251(ending));
        }
        case CodeVerdict:
            return escapeMarkup(exceedances_ > 0 ? RU(" Превышены ПДК вредных веществ. Результаты анализа отрицательны.")
                                               : RU(" ПДК вредных веществ не превышены. Результаты анализа положительны."));
        case CodeOperator: return escapeMarkup(in_.Settings.Operator);
        case CodeNorm: return norms_[r] ? normText(norms_[r]) : kNoValue;
        case CodeMedium: return escapeMarkup(in_.Settings.Medium);
        case CodeNumber: return intText(in_.Settings.ProtocolNumber);
        case CodePasp1: return escapeMarkup(passportValue(in_.Passport, 1, 8));
        case CodePasp3: return escapeMarkup(passportValue(in_.Passport, 3, 8));
        case CodePasp4: return escapeMarkup(passportValue(in_.Passport, 4, 64));
        case CodePasp5: return escapeMarkup(passportValue(in_.Passport, 5, 64));
        case CodePasp9: return escapeMarkup(passportValue(in_.Passport, 9, 8));
        case CodePasp14: return escapeMarkup(passportValue(in_.Passport, 14, 8));
        case CodeEc1: return number(groups_[0]);
        case CodeEc2: return number(groups_[1]);
        case CodeEc1ByEc2: return quotient(groups_[0], groups_[1]);
        case CodeEc1BySum: return quotient(groups_[0], sum_);
        case CodeEc2BySum: return quotient(groups_[1], sum_);
        case CodeConcBySum: return quotient(conc_[r], sum_);
        // Time has two decimals, height and area one, independent of Decimals.
        case CodeTime: return fixedText(parseLenient(in_.Rows[r].Time), 10, 2);
        case CodeHeight: return fixedText(parseLenient(in_.Rows[r].Height), 10, 1);
        case CodeArea: return fixedText(parseLenient(in_.Rows[r].Area), 10, 1);
        case CodeEc3: return number(groups_[2]);
        case CodeEc4: return number(groups_[3]);
        case CodeEc3BySum: return quotient(groups_[2], sum_);
        case CodeEc4BySum: return quotient(groups_[3], sum_);
        case CodeEc5: return number(groups_[4]);
        case CodeEc6: return number(groups_[5]);
        case CodeEc5BySum: return quotient(groups_[4], sum_);
        case CodeEc6BySum: return quotient(groups_[5], sum_);
        case CodePasp8: return escapeMarkup(passportValue(in_.Passport, 8, 8));
        case CodePasp11: return escapeMarkup(passportValue(in_.Passport, 11, 8));
        case CodePasp7: return escapeMarkup(passportValue(in_.Passport, 7, 8));
        case CodePasp10: return escapeMarkup(passportValue(in_.Passport, 10, 8));
        case CodePasp6: return escapeMarkup(passportValue(in_.Passport, 6, 8));
        default: return {};
    }
}

// Only the first placeholder of a line is replaced; any later placeholders in that line stay as
// written.
std::string ProtocolValues::substitute(std::string_view line, std::optional<size_t> row) const {
    const size_t at = line.find('@');
    if (at == std::string_view::npos) return std::string(line);
    const size_t end = line.find('@', at + 1);
    const std::string_view key = end == std::string_view::npos ? std::string_view() : line.substr(at + 1, end - at - 1);
    const int c = code(key);
    // Code 0, meaning unknown, and keyword lines past the last defined code leave the line
    // unchanged, placeholder included.
    if (c < 1 || c > CodePasp6) return std::string(line);
    const std::string_view rest = end == std::string_view::npos ? line.substr(at + 1) : line.substr(end + 1);
    // For "<td>@C@</td>" and row 2 the result is "<td>", then row 2's concentration in ten
    // characters, then "</td>".
    return std::string(line.substr(0, at)) + value(c, row) + std::string(rest);
}

// ---- the page ----

HtmlProtocolPage BuildHtmlProtocol(const HtmlProtocolInput& input) {
    HtmlProtocolPage page;
    // A copy, so the number can be raised without touching the caller's input.
    HtmlProtocolInput in = input;
    const std::string prefix = cutText(in.Settings.Blank, 4);
    // The 16-bit cast wraps 65535 to 0. Blanks whose name starts with "base" or "Base" keep their
    // number.
    if (prefix != "base" && prefix != "Base") in.Settings.ProtocolNumber = static_cast<uint16_t>(in.Settings.ProtocolNumber + 1);
    page.Settings = in.Settings;

    // Built from the copy, so a CodeNumber placeholder prints the raised number.
    const ProtocolValues values(in);
    // The whole blank is scanned before any output, and only the first key of each line is
    // checked, so nothing partial is produced when the page is refused.
    if (!in.Norms.mediumIndex(in.Settings.Medium))
        for (const std::string& line : in.Blank)
            if (const auto key = ProtocolValues::firstKey(line); key && isNormCode(values.code(*key))) {
                page.Refusal = RU("Среда \"") + in.Settings.Medium + RU("\" не найдена в таблице ПДК");
                return page;
            }

    std::vector<std::string> out;
    std::vector<std::string> block;
    bool open = false;
    // Writes the collected block once with no row, so any row codes in it come out empty.
    auto writeOnce = [&] {
        for (const std::string& l : block) out.push_back(values.substitute(l, std::nullopt));
        block.clear();
        open = false;
    };
    auto complete = [&] {
        std::optional<std::string> key;
        if (block.size() > 1) key = ProtocolValues::firstKey(block[1]);
        if (key && (*key == "komp" || *key == "C" || *key == "pdk")) {
            for (size_t r = 0; r < in.Rows.size(); ++r) {
                if (isOutsideBlocks(in.Rows[r].Name)) continue;
                for (const std::string& l : block) out.push_back(values.substitute(l, r));
            }
            block.clear();
            open = false;
        } else {
            writeOnce();
        }
    };
    for (const std::string& line : in.Blank) {
        if (contains(line, "<tr>")) {
            // A line holding both "<tr>" and "</tr>" makes a one-line block, which has no second
            // line and is therefore written once.
            if (open) writeOnce();  // a block left open is written as it stands
            open = true;
        }
        if (!open) {
            out.push_back(values.substitute(line, std::nullopt));
            continue;
        }
        block.push_back(line);
        if (contains(line, "</tr>")) complete();
    }
    // A block still open at the end of the blank is written once, unchanged in form.
    if (open) writeOnce();

    page.Bytes = joinLinesCrLf(out);
    return page;
}

// ---- files ----

namespace {

std::string missingFile(std::string_view folder, std::string_view name) {
    return RU("Нет файла \\") + std::string(folder) + "\\" + std::string(name);
}

}  // namespace

HtmlProtocolRun WriteHtmlProtocol(const StartFolder& start, const std::vector<ProtocolRow>& rows,
                                  std::string_view filePath, std::string_view comment, int decimals) {
    HtmlProtocolRun run;
    HtmlProtocolInput in;
    const auto prot = readLinesIfExists(start.file("space", "prot.dat"));
    // The files are read in a fixed order, and the first one missing gives the refusal that names
    // it. prot.dat must be read before the blank, because it supplies the blank's name.
    if (!prot) return {missingFile("space", "prot.dat"), {}};
    in.Settings = parseHtmlProtocolSettings(*prot);
    const auto blank = readLinesIfExists(start.file("doc", in.Settings.Blank));
    if (in.Settings.Blank.empty() || !blank) return {RU("Нет бланка \\doc\\") + in.Settings.Blank, {}};
    in.Blank = *blank;
    const std::pair<const char*, const char*> needed[] = {
        {"space", "formu.dat"}, {"space", "komp.dat"}, {"space", "mask.dat"}, {"results", "pasp.txt"}};
    // komp.dat has no target line list; it is parsed into the norms table instead.
    std::vector<std::string>* targets[] = {&in.Keywords, nullptr, &in.Mask, &in.Passport};
    for (size_t i = 0; i < std::size(needed); ++i) {
        const auto lines = readLinesIfExists(start.file(needed[i].first, needed[i].second));
        if (!lines) return {missingFile(needed[i].first, needed[i].second), {}};
        if (targets[i]) *targets[i] = *lines;
        else in.Norms = parseNormsTable(*lines);
    }
    in.Rows = rows;
    in.FilePath = std::string(filePath);
    in.Comment = std::string(comment);
    in.Decimals = decimals;

    HtmlProtocolPage page = BuildHtmlProtocol(in);
    // When the page is refused, neither prot.htm nor prot.dat is touched.
    if (page.Refusal) return {page.Refusal, {}};

    // The page first, then its number: a protocol that is not written uses none.
    safeRewrite(findNoCase(start.ensureFolder("results"), "prot.htm"), page.Bytes);
    // The number is stored only when it changed, which does not happen with "base" blanks.
    if (page.Settings.ProtocolNumber != in.Settings.ProtocolNumber) SaveHtmlProtocolSettings(start, page.Settings);
    run.Settings = page.Settings;
    return run;
}

std::string OpenHtmlProtocol(const StartFolder& start, Shell& shell, Dialogs& dialogs) {
    return OpenResultFile(start, "prot.htm", shell, dialogs);
}

}  // namespace vk7
