#include "results/protocol_files.h"

#include <algorithm>
#include <cmath>

#include "common/files.h"
#include "common/number_text.h"
#include "processing/table_rows.h"

namespace vk7 {

namespace {

const std::string& line(const std::vector<std::string>& lines, size_t i) {
    static const std::string empty;
    return i < lines.size() ? lines[i] : empty;
}

// The blank's file name: at most 32 characters, without the blanks at its end, which a cut
// may leave and the next read would drop. A CR or LF in it is the blank the line file writes
// for it, so it is dropped there too.
std::string blankName(std::string_view text) {
    return std::string(trimTrailingBlanks(lineAsWritten(cutText(text, kBlankNameMax))));
}

}  // namespace

// ---- prot.dat ----

HtmlProtocolSettings parseHtmlProtocolSettings(const std::vector<std::string>& lines) {
    HtmlProtocolSettings s;
    s.Medium = cutText(line(lines, 1), kMediumMax);
    s.Blank = blankName(line(lines, 2));
    const int64_t number = parseLenientInt(line(lines, 3));
    s.ProtocolNumber = static_cast<uint16_t>(static_cast<uint64_t>(number) & 0xFFFFu);
    s.Operator = cutText(line(lines, 4), kOperatorMax);
    return s;
}

std::vector<std::string> htmlProtocolSettingsLines(const HtmlProtocolSettings& s) {
    return {"v", cutText(s.Medium, kMediumMax), blankName(s.Blank), intText(s.ProtocolNumber),
            cutText(s.Operator, kOperatorMax)};
}

HtmlProtocolSettings LoadHtmlProtocolSettings(const StartFolder& start) {
    const auto lines = readLinesIfExists(start.file("space", "prot.dat"));
    return lines ? parseHtmlProtocolSettings(*lines) : HtmlProtocolSettings{};
}

void SaveHtmlProtocolSettings(const StartFolder& start, const HtmlProtocolSettings& settings) {
    writeLines(findNoCase(start.ensureFolder("space"), "prot.dat"), htmlProtocolSettingsLines(settings));
}

// ---- komp.dat ----

std::optional<size_t> NormsTable::mediumIndex(std::string_view medium) const {
    for (size_t k = 0; k < Media.size(); ++k)
        if (Media[k] == medium) return k;
    return std::nullopt;
}

std::optional<double> NormsTable::norm(std::string_view substance, size_t k) const {
    const std::string_view name = trimTrailingBlanks(substance);
    if (name.empty()) return std::nullopt;
    // As the protocol reads komp.dat: line by line, each line setting the norm of the rows
    // named as its first word or as its whole name, so a later line stands over an earlier
    // one ("Толуол технический" over "Толуол очищенный" for a row "Толуол").
    std::optional<double> found;
    for (const Substance& s : Substances) {
        const std::string_view full = trimBlanks(s.Name);
        if (s.Name != name && full.substr(0, full.find(' ')) != name) continue;
        found = k < s.Norms.size() ? s.Norms[k] : std::nullopt;
    }
    return found;
}

namespace {

// Whether a name is blanks only, a CR or LF counting as the blank the line file writes for it.
bool nothingButBlanks(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The longest name a substance line holds with all its norms within its 128 characters (at
// least the 24 of a padded name).
size_t longestNormName(size_t media) {
    const size_t normChars = kNormFieldWidth * media;
    return std::max(kNormNameWidth, normChars < kNormsLineMax ? kNormsLineMax - normChars : 0);
}

// How many norm fields lie whole within a line's 128 characters after a name of `nameSize`
// (padded to 24): a norm cut short would read back as another number, so the later ones are
// none, on reading as on writing.
size_t wholeNormFields(size_t nameSize) {
    return (kNormsLineMax - std::min(kNormsLineMax, std::max(kNormNameWidth, nameSize))) / kNormFieldWidth;
}

// Whether any of the first `count` norms is one (0 is none).
bool anyNorm(const std::vector<std::optional<double>>& norms, size_t count) {
    return std::any_of(norms.begin(), norms.begin() + std::min(count, norms.size()), [](const auto& n) { return n && *n != 0; });
}

std::optional<double> normOfField(std::string_view field) {
    const double v = parseLenient(field);
    return v == 0 ? std::nullopt : std::optional<double>(v);
}

// Whether a norm field is blanks or one number. A TAB is neither: the writer puts one after a
// long name whose end could be read as norms.
bool numberOrBlanks(std::string_view text) {
    const std::string field = lineAsWritten(text);
    if (field.find('\t') != std::string::npos) return false;
    return field.find_first_not_of(' ') == std::string::npos || parseStrictReal(field).has_value();
}

// Whether the line reads in its fixed columns: every field of 10 characters from column 25
// on (also those past the media, as a medium line deleted by hand leaves them, and the
// blanks at the line's end) is blanks or one number.
bool fixedColumnsHold(std::string_view l) {
    for (size_t at = kNormNameWidth; at < l.size(); at += kNormFieldWidth)
        if (!numberOrBlanks(l.substr(at, kNormFieldWidth))) return false;
    return true;
}

// Where the fields of 10 characters at the end of a line that are blanks or numbers begin,
// going back no further than leaves a name longer than 24 characters before them.
size_t numberFieldsFrom(std::string_view l) {
    size_t at = l.size();
    while (at >= kNormNameWidth + 1 + kNormFieldWidth && numberOrBlanks(l.substr(at - kNormFieldWidth, kNormFieldWidth)))
        at -= kNormFieldWidth;
    return at;
}

// The fixed columns: the name in columns 1-24, the norm of medium k in the ten characters
// from column 25 + 10k, each read leniently.
NormsTable::Substance fixedColumns(std::string_view l, size_t media) {
    NormsTable::Substance s;
    s.Name = std::string(trimTrailingBlanks(l.substr(0, std::min(l.size(), kNormNameWidth))));
    for (size_t k = 0; k < media; ++k) {
        const size_t at = kNormNameWidth + kNormFieldWidth * k;
        s.Norms.push_back(normOfField(at < l.size() ? l.substr(at, kNormFieldWidth) : std::string_view()));
    }
    return s;
}

// A name longer than 24 characters written whole, its norms in the last 10 x media
// characters of the line; none when the text before them is no such name. Where more fields
// than media at the line's end are blanks or numbers (a medium line deleted by hand leaves
// one norm more), the name ends where they begin and the norms are the first of them; a line
// with a TAB, which the writer puts after a name whose end could be read as norms, keeps its
// norms at its end.
std::optional<NormsTable::Substance> longName(std::string_view l, size_t media) {
    const size_t normChars = kNormFieldWidth * media;
    if (l.size() <= kNormNameWidth + normChars) return std::nullopt;
    size_t normsAt = l.size() - normChars;
    if (l.find('\t') == std::string_view::npos) {
        const size_t fieldsAt = numberFieldsFrom(l);
        if (fieldsAt < normsAt && trimTrailingBlanks(l.substr(0, fieldsAt)).size() > kNormNameWidth) normsAt = fieldsAt;
    }
    NormsTable::Substance s;
    s.Name = std::string(trimTrailingBlanks(l.substr(0, normsAt)));
    if (s.Name.size() <= kNormNameWidth) return std::nullopt;
    s.Name = std::string(trimTrailingBlanks(cutText(s.Name, longestNormName(media))));
    for (size_t k = 0; k < media; ++k) s.Norms.push_back(normOfField(l.substr(normsAt + kNormFieldWidth * k, kNormFieldWidth)));
    return s;
}

// The norms of a line as older versions wrote a norm too wide for its field: the name
// padded to 24 characters, then per medium 10 blanks, or a number right-aligned in 10
// columns, or a wider number written whole; at least one of them wider, and nothing after
// the last. None when the line is not of that kind (those versions wrote no TAB).
std::optional<NormsTable::Substance> olderWideNorms(std::string_view l, size_t media) {
    if (l.size() <= kNormNameWidth || l[kNormNameWidth - 1] != ' ' || l.find('\t') != std::string_view::npos)
        return std::nullopt;
    NormsTable::Substance s;
    s.Name = std::string(trimTrailingBlanks(l.substr(0, kNormNameWidth)));
    size_t at = kNormNameWidth;
    bool wide = false;
    for (size_t k = 0; k < media; ++k) {
        size_t blanks = 0;
        while (at + blanks < l.size() && l[at + blanks] == ' ' && blanks < kNormFieldWidth) ++blanks;
        if (blanks == kNormFieldWidth || at + blanks >= l.size()) {
            s.Norms.emplace_back();
            at = std::min(l.size(), at + kNormFieldWidth);
            continue;
        }
        size_t end = at + blanks;
        while (end < l.size() && l[end] != ' ') ++end;
        const std::optional<double> v = parseStrictReal(l.substr(at + blanks, end - at - blanks));
        if (!v || end - at < kNormFieldWidth) return std::nullopt;
        wide = wide || end - at > kNormFieldWidth;
        s.Norms.push_back(*v == 0 ? std::nullopt : v);
        at = end;
    }
    if (!wide || !trimBlanks(l.substr(at)).empty()) return std::nullopt;
    return s;
}

// Whether the end of a long name could be read as norms in its line: where every character
// from column 25 on could belong to a number (or is a blank), the line could read in the
// fixed columns, the name cut at 24; where its last 10 characters are a number after a name
// of more than 24, they would be taken for the first norm of a medium deleted by hand.
bool endCouldReadAsNorms(std::string_view name) {
    if (name.size() <= kNormNameWidth) return false;
    if (name.substr(kNormNameWidth).find_first_not_of(" 0123456789.,+-eE") == std::string_view::npos) return true;
    return numberFieldsFrom(name) < name.size();
}

}  // namespace

NormsTable parseNormsTable(const std::vector<std::string>& lines) {
    NormsTable table;
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        if (lines[i].size() > 1 && lines[i][1] == '-') break;
        table.Media.push_back(lines[i]);
    }
    const size_t media = table.Media.size();
    for (++i; i < lines.size(); ++i) {
        const std::string_view l = lines[i];
        // An older line's wide norm; else the fixed columns; a long name written whole only
        // where they do not hold; else the fixed columns read leniently.
        std::optional<NormsTable::Substance> s = olderWideNorms(l, media);
        if (!s && !fixedColumnsHold(l)) s = longName(l, media);
        if (!s) s = fixedColumns(l, media);
        for (size_t k = wholeNormFields(s->Name.size()); k < s->Norms.size(); ++k) s->Norms[k] = std::nullopt;
        if (nothingButBlanks(s->Name) && !anyNorm(s->Norms, s->Norms.size())) continue;
        table.Substances.push_back(std::move(*s));
    }
    return table;
}

std::string normText(std::optional<double> norm) {
    if (!norm || *norm == 0 || !std::isfinite(*norm)) return std::string(kNormFieldWidth, ' ');
    const double v = *norm;
    const int width = static_cast<int>(kNormFieldWidth);
    // Three decimals keep four significant digits from 1 on; below 1 only a value they hold
    // whole (0.1, 0.25) keeps them, 0.0015 would read back as 0.002.
    const auto fixedKeeps = [](double x, const std::string& text) {
        return text.size() <= kNormFieldWidth && (std::fabs(x) >= 1 || parseLenient(text) == x);
    };
    const std::string fixed = fixedText(v, width, 3);
    if (fixedKeeps(v, fixed)) return fixed;
    // The exponent form, unless the value it reads back as is one the 3 decimals hold whole:
    // then those, as the next save of what was read would write them.
    const std::string exp = expTextWithin(v, width);
    const double shown = parseLenient(exp);
    const std::string fixedShown = fixedText(shown, width, 3);
    if (fixedKeeps(shown, fixedShown)) return fixedShown;
    return padLeft(exp, width);
}

std::vector<std::string> normsTableLines(const NormsTable& table) {
    std::vector<std::string> lines = table.Media;
    lines.emplace_back("-------------");
    const size_t media = table.Media.size();
    for (const NormsTable::Substance& s : table.Substances) {
        // The name as it reads back: a CR or LF in it is the blank the line file writes, and the
        // blanks at its end are not kept (they would move the norms of a long name).
        const std::string name(trimTrailingBlanks(lineAsWritten(cutText(s.Name, longestNormName(media)))));
        const size_t fields = std::min(media, wholeNormFields(name.size()));
        // A line of blanks would be no substance when read again.
        if (nothingButBlanks(name) && !anyNorm(s.Norms, fields)) continue;
        // A name of at most 24 characters padded to them, a longer one whole; then the norms.
        std::string l = padRight(name, static_cast<int>(kNormNameWidth));
        for (size_t k = 0; k < fields; ++k) l += normText(k < s.Norms.size() ? s.Norms[k] : std::nullopt);
        // A long name whose end could read as norms in the fixed columns gets a TAB after it,
        // which no fixed field holds: in place of the first blank of its norms (every norm
        // keeps its value), or before them where they have none.
        if (endCouldReadAsNorms(name)) {
            const size_t blank = l.find(' ', name.size());
            if (blank != std::string::npos) l[blank] = '\t';
            else l.insert(name.size(), 1, '\t');
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

NormsTable LoadNormsTable(const StartFolder& start) {
    const auto lines = readLinesIfExists(start.file("space", "komp.dat"));
    return lines ? parseNormsTable(*lines) : NormsTable{};
}

void SaveNormsTable(const StartFolder& start, const NormsTable& table) {
    writeLines(findNoCase(start.ensureFolder("space"), "komp.dat"), normsTableLines(table));
}

// ---- mask.dat ----

std::vector<std::string> parseSumsMask(const std::vector<std::string>& lines) {
    std::vector<std::string> mask(kSumsMaskRows, std::string(kGroupSums, '0'));
    for (size_t r = 0; r < mask.size() && r < lines.size(); ++r)
        for (size_t k = 0; k < static_cast<size_t>(kGroupSums) && k < lines[r].size(); ++k)
            mask[r][k] = lines[r][k] == '1' ? '1' : '0';
    return mask;
}

std::vector<std::string> LoadSumsMask(const StartFolder& start) {
    const auto lines = readLinesIfExists(start.file("space", "mask.dat"));
    return parseSumsMask(lines ? *lines : std::vector<std::string>{});
}

void SaveSumsMask(const StartFolder& start, const std::vector<std::string>& mask) {
    writeLines(findNoCase(start.ensureFolder("space"), "mask.dat"), parseSumsMask(mask));
}

}  // namespace vk7
