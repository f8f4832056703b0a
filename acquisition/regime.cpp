/*
 * Reads, writes and edits the acquisition regime of the current channel pair. The regime is twelve
 * parameters, R, the channel names, record times, polarities and data folders, kept in regs.txt,
 * uslow.dat, regim.dat or regim1.dat, and rsv.dat or rsv1.dat. The free functions turn those files
 * and the methods file metn to and from lines, and they do no file access. RegimeEditor::load
 * fills the shared RegimeState and the caller's arrays and then rebuilds the grid cells, and save
 * writes them back. The click, typed, chosen and entered handlers change values and cells, and
 * each refuses a change to a channel that is recording.
 */
#include "acquisition/regime.h"

#include <algorithm>
#include <system_error>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"

namespace vk7 {

namespace {

// Lines of metn are read at this length when listing or applying methods; removal reads them
// without a limit.
constexpr size_t kMethodLineLength = 64;
// Each caption line of regs.txt is read at up to this length.
constexpr size_t kRegsLineLength = 128;

// Line `number` counted from 1; 0 or a number past the end gives the static empty string, so a
// short file reads its missing lines as empty and the returned reference stays valid.
const std::string& lineOf(const std::vector<std::string>& lines, size_t number) {
    static const std::string empty;
    return number >= 1 && number <= lines.size() ? lines[number - 1] : empty;
}

// A parameter read whole, keeping its low 16 bits (65535 is -1).
int16_t lowWord(std::string_view text) { return static_cast<int16_t>(static_cast<uint16_t>(parseLenientInt(text) & 0xFFFF)); }

// Clamped rather than cut, so "-5" gives 0 and "100000" gives 65535.
uint16_t secondsOf(std::string_view text) {
    return static_cast<uint16_t>(std::clamp<int64_t>(parseLenientInt(text), 0, 65535));
}

std::string channelValueText(double r) { return fixedText(r, 7, 2); }

// True for grid rows 1, 3, 4, 5 and 12, whose parameter is a line number of a dictionary file.
bool isDictionaryRow(int row) { return regimeDictionary(row) != nullptr; }

}  // namespace

// "." and ".." would name data itself or its parent, and a slash or backslash would reach below or
// outside data.
bool usableDataFolderName(const std::string& name) {
    if (name.empty() || name.size() > kDataFolderLength || name == "." || name == "..") return false;
    // A control character (a line end among them) would not come back from rsv.dat as it was
    // written, and the byte 0x98 is no character of the code page.
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || u == 0x98 || c == '/' || c == '\\') return false;
    }
    return true;
}

// The name of the dictionary file in the space folder that the grid row chooses from.
const char* regimeDictionary(int row) {
    switch (row) {
        case regime_row::Detector: return "detect";
        case regime_row::Gas: return "gas";
        case regime_row::Column: return "kolon";
        case regime_row::Temperature: return "temp";
        case regime_row::Sm: return "sm";
        default: return nullptr;
    }
}

// The pair AB uses the names without 1, and the pair CD uses those with 1.
const char* regimeFileName(bool pairAB) { return pairAB ? "regim.dat" : "regim1.dat"; }
const char* channelSettingsFileName(bool pairAB) { return pairAB ? "rsv.dat" : "rsv1.dat"; }

// ---- regim.dat, rsv.dat ----------------------------------------------------------------

std::vector<std::string> regimeLines(const RegimeState& regime) {
    std::vector<std::string> lines;
    for (int i = 0; i < kRegimeParameterCount; ++i)
        for (int ch = 0; ch < 2; ++ch) lines.push_back(intText(static_cast<uint16_t>(regime.parameters[size_t(ch)][size_t(i)])));
    return lines;
}

// Mirrors regimeLines line by line; lowWord turns 65535 back into -1 and keeps only the low 16
// bits of a larger number (70000 gives 4464).
void parseRegimeLines(const std::vector<std::string>& lines, RegimeState& regime) {
    for (int i = 0; i < kRegimeParameterCount; ++i)
        for (int ch = 0; ch < 2; ++ch)
            regime.parameters[size_t(ch)][size_t(i)] = lowWord(lineOf(lines, size_t(2 * i + ch + 1)));
}

// The 19 lines are the settings byte, the names, the record times, the names again, channel 2's
// time twice, the polarities, channel 2's polarity twice, the R values, channel 2's R twice, and
// the folders. parseChannelSettingsLines reads none of the repeated lines (6 to 9, 12, 13, 16,
// 17).
std::vector<std::string> channelSettingsLines(const ChannelSettingsValues& v) {
    const std::string r1 = expText(v.channelValue[0], 23), r2 = expText(v.channelValue[1], 23);
    const std::string t2 = intText(v.recordTimeSec[1]), p2 = intText(v.polarity[1]);
    return {v.settingsByte, v.name[0], v.name[1], intText(v.recordTimeSec[0]), t2, v.name[0], v.name[1], t2, t2,
            intText(v.polarity[0]), p2, p2, p2, r1, r2, r2, r2, v.dataFolder[0], v.dataFolder[1]};
}

ChannelSettingsValues parseChannelSettingsLines(const std::vector<std::string>& lines) {
    ChannelSettingsValues v;
    v.settingsByte = lineOf(lines, 1);
    for (size_t ch = 0; ch < 2; ++ch) {
        v.name[ch] = cutText(lineOf(lines, 2 + ch), kChannelNameLength);
        v.recordTimeSec[ch] = secondsOf(lineOf(lines, 4 + ch));
        v.polarity[ch] = parseLenientInt(lineOf(lines, 10 + ch)) != 0 ? 1 : 0;
        const double r = parseLenient(lineOf(lines, 14 + ch));
        v.channelValue[ch] = r > 0 ? r : 1.0;
        v.dataFolder[ch] = cutText(lineOf(lines, 18 + ch), kDataFolderLength);
    }
    return v;
}

// ---- metn ------------------------------------------------------------------------------

std::vector<std::string> methodRecordLines(const MethodRecord& r) {
    std::vector<std::string> lines(r.rows.begin(), r.rows.end());
    for (int i = 0; i < 4; ++i) lines.push_back(r.rows.back());
    lines.push_back(fixedText(r.channelValue, 5, 1));
    lines.push_back(intText(r.recordTimeSec));
    const std::string polarity = intText(r.polarity);
    for (int i = 0; i < 5; ++i) lines.push_back(polarity);
    return lines;
}

// A lone "#" is the end of the last record (or the start of a name line not yet completed), so it
// names no method.
std::vector<std::string> methodNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (const auto& l : lines)
        if (l.size() > 1 && l[0] == '#') names.push_back(l.substr(1));
    return names;
}

// Only an exact, case-sensitive match of the whole line "#name" counts, and the first match wins,
// so a name saved twice applies its earlier record.
std::optional<MethodRecord> findMethod(const std::vector<std::string>& lines, const std::string& name) {
    const std::string head = "#" + name;
    auto it = std::find(lines.begin(), lines.end(), head);
    if (it == lines.end()) return std::nullopt;
    const size_t nameLine = size_t(it - lines.begin()) + 1;  // 1-based
    // The record's line k + 1 (k from 0).
    auto line = [&](size_t k) -> const std::string& { return lineOf(lines, nameLine + 1 + k); };
    MethodRecord r;
    // Record lines missing at the end of the file read as empty through lineOf.
    for (size_t i = 0; i < kRegimeParameterCount; ++i) r.rows[i] = line(i);
    r.channelValue = parseLenient(line(16));
    r.channelValueLine = line(16);
    r.recordTimeSec = secondsOf(line(17));
    r.polarity = parseLenientInt(line(18)) != 0 ? 1 : 0;
    return r;
}

std::string appendMethod(std::string bytes, const std::string& name, const MethodRecord& record) {
    // Every record ends with a line "#" without a line end, which the next record's name
    // completes into its name line. Any other last line, even one that ends with '#' ("x#"),
    // is ended first, so that the name starts a line of its own.
    const size_t lastLine = bytes.rfind('\n') == std::string::npos ? 0 : bytes.rfind('\n') + 1;
    if (std::string_view(bytes).substr(lastLine) != "#") {
        // A file ending in '\r' needs only '\n' to end its line; an empty file gets no line end
        // before its "#".
        if (!bytes.empty() && bytes.back() != '\n') bytes += bytes.back() == '\r' ? "\n" : "\r\n";
        bytes += '#';
    }
    bytes += cutText(name, kMethodNameLength) + "\r\n";
    bytes += joinLinesCrLf(methodRecordLines(record));
    bytes += '#';
    return bytes;
}

// Returns the text with CRLF line ends whatever the original used, since the lines are joined here
// again.
std::string removeMethod(const std::vector<std::string>& lines, const std::string& name) {
    const std::string head = "#" + name;
    std::string out;
    bool removed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!removed && lines[i] == head) {
            removed = true;
            // With the loop's own step, this skips the name line and the 23 record lines. The next
            // record's "#name" line or the final "#" stays, so the chain of records is kept.
            i += 23;  // the record's lines; the loop steps over the name line
            continue;
        }
        out += lines[i];
        // Only a final "#" stays without a line end, so a later appendMethod can complete it into
        // the next name line.
        if (lines[i] != "#" || i + 1 < lines.size()) out += "\r\n";
    }
    return out;
}

DictionaryAppend addDictionaryEntry(const std::string& bytes, const std::string& entry) {
    const auto lines = splitLines(bytes, 128);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == entry) return {int(i) + 1, false, {}};
    // The entry is new here, and a 256th line could not be held in the low byte of a parameter.
    if (lines.size() >= size_t(kMaxDictionaryEntries)) return {0, false, {}};
    DictionaryAppend a{int(lines.size()) + 1, true, bytes};
    if (!a.bytes.empty() && a.bytes.back() != '\n') a.bytes += "\r\n";
    a.bytes += entry + "\r\n";
    return a;
}

// ---- the grid --------------------------------------------------------------------------

std::string& RegimeEditor::heading(int channel) {
    // AB channel 1 and 2 use headings 0 and 1, and CD channel 1 and 2 use 2 and 3, the order of
    // the four lines of uslow.dat.
    return env_.regime.methodHeadings[size_t((env_.pairAB ? 0 : 2) + channel - 1)];
}

std::vector<std::string> RegimeEditor::dictionaryLines(int row) const {
    // A missing dictionary file gives an empty list, so every nonzero line number then shows an
    // empty cell.
    auto lines = readLinesIfExists(env_.start.file("space", regimeDictionary(row)), 128);
    return lines ? *lines : std::vector<std::string>{};
}

void RegimeEditor::showParameter(int row, int channel) {
    // Grid row r shows parameter r - 1; grid row 0 is the method heading.
    const int16_t p = env_.regime.parameters[size_t(channel - 1)][size_t(row - 1)];
    std::string text = intText(p);
    if (isDictionaryRow(row)) {
        // The entry of the line number in the low byte; a 0 leaves the number shown.
        const int n = static_cast<uint8_t>(p);
        if (n > 0) text = [&] {
            const auto lines = dictionaryLines(row);
            return n <= int(lines.size()) ? lines[size_t(n - 1)] : std::string();
        }();
    }
    env_.regime.cells[size_t(row)][size_t(channel - 1)] = text;
}

void RegimeEditor::showAll() {
    auto& cells = env_.regime.cells;
    for (int ch = 1; ch <= 2; ++ch) {
        const size_t c = size_t(ch - 1);
        cells[regime_row::Method][c] = heading(ch);
        for (int row = 1; row <= kRegimeParameterCount; ++row) showParameter(row, ch);
        cells[regime_row::R][c] = channelValueText(env_.regime.channelValue[c]);
        cells[regime_row::Name][c] = env_.channelName[c];
        cells[regime_row::Folder][c] = env_.regime.dataFolder[c];
    }
}

// Each file is read only when it exists, so a missing one leaves the values from before. The
// generation counter rises last, after the grid is rebuilt, so a window that sees it change finds
// the cells complete.
void RegimeEditor::load() {
    RegimeState& r = env_.regime;
    if (auto regs = readLinesIfExists(env_.start.file("", "regs.txt"), kRegsLineLength))
        for (size_t i = 0; i < r.captions.size(); ++i) r.captions[i] = lineOf(*regs, i + 1);
    if (auto uslow = readLinesIfExists(env_.start.file("space", "uslow.dat"), kMethodHeadingLength))
        for (size_t i = 0; i < 4; ++i) r.methodHeadings[i] = lineOf(*uslow, i + 1);
    if (auto lines = readLinesIfExists(env_.start.file("space", regimeFileName(env_.pairAB))))
        parseRegimeLines(*lines, r);
    if (auto lines = readLinesIfExists(env_.start.file("space", channelSettingsFileName(env_.pairAB)))) {
        const ChannelSettingsValues v = parseChannelSettingsLines(*lines);
        r.settingsByte = v.settingsByte;
        env_.channelName = v.name;
        env_.recordTimeSec = v.recordTimeSec;
        env_.polarity = v.polarity;
        r.channelValue = v.channelValue;
        r.dataFolder = v.dataFolder;
    }
    // A pending F8 in the method list does not carry over to the reloaded pair.
    deleteArmed_ = false;
    showAll();
    ++r.generation;
}

// findNoCase reuses the name of a file already there in any case. regs.txt and the captions are
// only read, never written.
void RegimeEditor::save() {
    const RegimeState& r = env_.regime;
    const fs::path space = env_.start.ensureFolder("space");
    std::vector<std::string> headings;
    for (const std::string& h : r.methodHeadings) headings.push_back(cutText(h, kMethodHeadingLength));
    writeLines(findNoCase(space, "uslow.dat"), headings);
    writeLines(findNoCase(space, regimeFileName(env_.pairAB)), regimeLines(r));
    ChannelSettingsValues v;
    v.settingsByte = r.settingsByte;
    v.name = env_.channelName;
    v.recordTimeSec = env_.recordTimeSec;
    v.polarity = env_.polarity;
    v.channelValue = r.channelValue;
    v.dataFolder = r.dataFolder;
    writeLines(findNoCase(space, channelSettingsFileName(env_.pairAB)), channelSettingsLines(v));
}

void RegimeEditor::markChanged(int channel) {
    // "?" marks a regime that no longer matches a saved method; applyMethod and saveMethod refuse
    // "?" as a method name.
    heading(channel) = "?";
    env_.regime.cells[regime_row::Method][size_t(channel - 1)] = "?";
}

bool RegimeEditor::refuseWhileRecording(int channel) {
    // Without an isRecording callback, no channel counts as recording.
    if (!env_.isRecording || !env_.isRecording(channel)) return false;
    env_.dialogs.info(RU("Идет запись канала: его режим менять нельзя."));
    return true;
}

RegimeEditor::PopupView RegimeEditor::click(int row, int channel) {
    PopupView v;
    const std::string& text = cell(row, channel);
    // A click on a parameter row marks the method changed even if nothing is then chosen.
    if (row >= 1 && row <= kRegimeParameterCount) markChanged(channel);
    if (row == regime_row::Method) {
        auto lines = readLinesIfExists(env_.start.file("space", "metn"), kMethodLineLength);
        v = {Popup::List, lines ? methodNames(*lines) : std::vector<std::string>{}, text};
    } else if (isDictionaryRow(row)) {
        v = {Popup::List, dictionaryLines(row), text};
    } else if (row == regime_row::Name) {
        v = {Popup::Edit, {}, text};
    } else if (row == regime_row::Folder) {
        v.kind = Popup::List;
        v.text = text;
        std::error_code ec;
        const fs::path data = env_.start.folder("data");
        // The listing stops at the first error, so a missing data folder gives an empty list;
        // other rows, R among them, open nothing.
        for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_directory(ec)) continue;
            // Only a folder whose name the settings file keeps whole is the folder the
            // recordings go to: a longer name would be kept cut, and a name the code page
            // cannot write would come back as another, each a new folder nobody looks in.
            const std::string name = textFromPath(it->path().filename());
            if (usableDataFolderName(name) && pathFromText(name) == it->path().filename()) v.items.push_back(name);
        }
        // Sorted by bytes, so the order follows Windows-1251 codes rather than the alphabet.
        std::sort(v.items.begin(), v.items.end());
    }
    return v;
}

void RegimeEditor::cellTyped(int row, int channel, const std::string& text) {
    const size_t c = size_t(channel - 1);
    // Row 13 is R, so the lock covers the parameters and R, while the method, name and folder
    // cells take the text alone.
    if (row >= 1 && row <= regime_row::R && env_.isRecording && env_.isRecording(channel)) {
        showAll();  // the recording keeps the values it started with; the grid shows them
        return;
    }
    env_.regime.cells[size_t(row)][c] = text;
    if (row == regime_row::R) {
        const double r = parseLenient(text);
        if (r <= 0) {
            env_.dialogs.warning(RU("Величина R должна быть больше нуля."));
            env_.regime.cells[size_t(row)][c] = channelValueText(env_.regime.channelValue[c]);
            return;
        }
        env_.regime.channelValue[c] = r;
    } else if (row >= 1 && row <= kRegimeParameterCount) {
        // A dictionary row typed in place takes the number itself as its parameter, high byte
        // included.
        env_.regime.parameters[c][size_t(row - 1)] = clampToInt16(parseLenientInt(text));
    }
}

void RegimeEditor::listChosen(int row, int channel, int index, const std::string& text) {
    const size_t c = size_t(channel - 1);
    // After F8 armed a delete, the next choice in the method list is taken up by that delete and
    // applies nothing.
    if (row == regime_row::Method && deleteArmed_) {
        deleteArmed_ = false;
        return;
    }
    if (row == regime_row::Method) {
        applyMethod(text, channel);
        return;
    }
    if (row >= 1 && row <= kRegimeParameterCount) {
        if (refuseWhileRecording(channel)) return;
        env_.regime.parameters[c][size_t(row - 1)] = static_cast<int16_t>(std::clamp(index + 1, 0, 32767));
        env_.regime.cells[size_t(row)][c] = text;
    } else if (row == regime_row::Folder) {
        // The name is checked before the recording lock, so a bad name warns even for a recording
        // channel.
        if (!usableDataFolderName(text)) {
            env_.dialogs.warning(RU("Недопустимое имя папки: ") + text);
            return;
        }
        if (refuseWhileRecording(channel)) return;
        env_.regime.dataFolder[c] = text;
        env_.regime.cells[size_t(row)][c] = env_.regime.dataFolder[c];
    }
}

void RegimeEditor::listEnter(int row, int channel, const std::string& typed) {
    const size_t c = size_t(channel - 1);
    if (row == regime_row::Method) {
        saveMethod(typed, channel);
        return;
    }
    if (row == regime_row::Folder) {
        // A new folder's name is lowercased and cut to 16 characters before any check, so what is
        // tested is what is kept.
        const std::string name = cutText(lowerCp1251(typed), kDataFolderLength);
        if (!usableDataFolderName(name)) {
            env_.dialogs.warning(RU("Недопустимое имя папки: ") + typed);
            return;
        }
        if (refuseWhileRecording(channel)) return;
        const fs::path data = env_.start.ensureFolder("data");
        const fs::path folder = findNoCase(data, name);
        std::error_code ec;
        // A folder of the name in another case is reused rather than created; a failed creation
        // throws, leaving the channel's folder as it was.
        if (!fs::is_directory(folder, ec)) {
            fs::create_directory(data / pathFromText(name), ec);
            if (ec) throw IoError("create folder", pathForMessage(data / pathFromText(name)), systemReason(ec.value()));
        }
        env_.regime.dataFolder[c] = textFromPath(folder.filename());
        env_.regime.cells[size_t(row)][c] = env_.regime.dataFolder[c];
        return;
    }
    if (!isDictionaryRow(row)) return;
    if (refuseWhileRecording(channel)) return;
    // An empty entry is ignored, so it never becomes a dictionary line.
    if (typed.empty()) return;
    const fs::path file = env_.start.file("space", regimeDictionary(row));
    const DictionaryAppend a = addDictionaryEntry(readFileBytesIfExists(file).value_or(""), cutText(typed, 128));
    if (a.lineNumber == 0) {
        env_.dialogs.warning(RU("Словарь ") + regimeDictionary(row) + RU(" заполнен: в нем не более 255 строк."));
        return;
    }
    // The file is rewritten only when the entry is new; an existing entry just takes its line
    // number.
    if (a.appended) safeRewrite(file, a.bytes);
    env_.regime.parameters[c][size_t(row - 1)] = static_cast<int16_t>(a.lineNumber);
    env_.regime.cells[size_t(row)][c] = cutText(typed, 128);
}

void RegimeEditor::nameEntered(int channel, const std::string& text) {
    if (refuseWhileRecording(channel)) return;
    env_.channelName[size_t(channel - 1)] = cutText(text, kChannelNameLength);
    env_.regime.cells[regime_row::Name][size_t(channel - 1)] = env_.channelName[size_t(channel - 1)];
}

void RegimeEditor::togglePolarity(int channel) {
    if (refuseWhileRecording(channel)) return;
    int& p = env_.polarity[size_t(channel - 1)];
    p = p ? 0 : 1;
    markChanged(channel);
}

void RegimeEditor::saveMethod(const std::string& name, int channel) {
    // A line end in the name would split its name line and shift every record line that follows.
    if (name.empty() || name == "?" || name.find_first_of("\r\n") != std::string::npos) return;
    const size_t c = size_t(channel - 1);
    MethodRecord r;
    for (int row = 1; row <= kRegimeParameterCount; ++row) {
        const int16_t p = env_.regime.parameters[c][size_t(row - 1)];
        std::string line = intText(p);
        if (isDictionaryRow(row)) {
            // The line of the entry shown; the parameter itself when the entry is not found.
            const auto lines = dictionaryLines(row);
            auto it = std::find(lines.begin(), lines.end(), cell(row, channel));
            // The line of the cell's text in the dictionary is saved rather than the parameter.
            // The raw parameter is kept when its low byte is 0 or the shown text is not a
            // dictionary line.
            line = intText(it != lines.end() && static_cast<uint8_t>(p) != 0 ? int(it - lines.begin()) + 1 : p, 5);
        }
        r.rows[size_t(row - 1)] = line;
    }
    r.channelValue = env_.regime.channelValue[c];
    r.recordTimeSec = env_.recordTimeSec[c];
    r.polarity = env_.polarity[c];
    const fs::path file = findNoCase(env_.start.ensureFolder("space"), "metn");
    // The record is appended even when the name exists, so findMethod goes on applying the earlier
    // record of that name.
    safeRewrite(file, appendMethod(readFileBytesIfExists(file).value_or(""), name, r));
    // The method keeps its longer name; its heading is what uslow.dat keeps.
    heading(channel) = cutText(name, kMethodHeadingLength);
    env_.regime.cells[regime_row::Method][c] = heading(channel);
}

void RegimeEditor::applyMethod(const std::string& name, int channel) {
    if (name.empty() || name == "?") return;
    // This is the same one-shot guard as in listChosen, for a method applied by another path.
    if (deleteArmed_) {
        deleteArmed_ = false;
        return;
    }
    if (refuseWhileRecording(channel)) return;
    const size_t c = size_t(channel - 1);
    auto lines = readLinesIfExists(env_.start.file("space", "metn"), kMethodLineLength);
    if (!lines) return;
    const auto record = findMethod(*lines, name);
    if (!record) return;
    for (int row = 1; row <= kRegimeParameterCount; ++row) {
        // Every row is applied and shown one by one. A non-dictionary row then shows the method's
        // line as written rather than the parsed number.
        env_.regime.parameters[c][size_t(row - 1)] = lowWord(record->rows[size_t(row - 1)]);
        showParameter(row, channel);
        if (!isDictionaryRow(row)) env_.regime.cells[size_t(row)][c] = record->rows[size_t(row - 1)];
    }
    // R as the method's line writes it ("  2.5"); an R of 0 or less is not taken, and the
    // grid goes on showing the R in force.
    if (record->channelValue > 0) {
        env_.regime.channelValue[c] = record->channelValue;
        env_.regime.cells[regime_row::R][c] = record->channelValueLine;
    } else {
        env_.regime.cells[regime_row::R][c] = channelValueText(env_.regime.channelValue[c]);
    }
    // The record time and polarity are taken as read, while R is checked above.
    env_.recordTimeSec[c] = record->recordTimeSec;
    env_.polarity[c] = record->polarity;
    heading(channel) = cutText(name, kMethodHeadingLength);
    env_.regime.cells[regime_row::Method][c] = heading(channel);
}

bool RegimeEditor::deleteMethod(const std::string& name) {
    // Armed before the question is asked, so the list choice that follows is skipped whether the
    // delete is confirmed or declined.
    deleteArmed_ = true;
    if (!env_.dialogs.confirm(RU("Удалить методику ") + name + " ?")) return false;
    const fs::path file = env_.start.file("space", "metn");
    auto lines = readLinesIfExists(file);
    // With no methods file there is nothing to remove, yet the list still closes.
    if (!lines) return true;
    fs::path bak = file;
    bak += ".bak";
    // The backup is metn.bak in whatever case it already has; removeMethod rebuilds the whole file
    // from its lines.
    safeRewrite(file, removeMethod(*lines, name), RewriteOptions{findNoCase(file.parent_path(), textFromPath(bak.filename()))});
    return true;
}

fs::path RegimeEditor::dataFolderPath(int channel) const {
    const std::string& name = env_.regime.dataFolder[size_t(channel - 1)];
    const fs::path data = env_.start.folder("data");
    // With no folder set, recordings go straight into data.
    if (name.empty()) return data;
    const fs::path found = findNoCase(data, name);
    std::error_code ec;
    // A folder found in another case is used as it is. Otherwise the path is the lowercased name,
    // the form listEnter creates.
    return fs::exists(found, ec) ? found : data / pathFromText(lowerCp1251(name));
}

}  // namespace vk7
