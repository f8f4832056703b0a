/*
 * Finds, reads and writes the calibration archive and its companion files, all directly in the
 * start folder's space folder. The archive and backup paths come from the archive name with .grd
 * and .bak added. Loading parses the archive bytes, then passes the first line of stt.dat (or
 * none) to markActive. Saving and appending both go through safeRewrite, which is also given the
 * .bak path. The passport dictionaries, the attribute captions from regn.txt and the check of a
 * file picked in a dialog are read here for the archive window.
 */
#include "processing/calibration_files.h"

#include <cerrno>
#include <cstring>

#include "chromfile/dictionaries.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"

namespace vk7 {
namespace {

// Longest line accepted from regn.txt; readLines is given it as its limit.
constexpr size_t kCaptionLineMax = 128;

fs::path spaceFile(const StartFolder& start, std::string_view name) { return start.file("space", name); }

}  // namespace

fs::path calibrationArchivePath(const StartFolder& start, std::string_view name) {
    return spaceFile(start, std::string(name) + ".grd");
}

fs::path calibrationBackupPath(const StartFolder& start, std::string_view name) {
    return spaceFile(start, std::string(name) + ".bak");
}

// Empty optional when stt.dat is missing or has no lines; otherwise its first line, taken as it
// is.
std::optional<std::string> readIdentifiedKey(const StartFolder& start) {
    auto lines = readLinesIfExists(spaceFile(start, "stt.dat"));
    if (!lines || lines->empty()) return std::nullopt;
    return lines->front();
}

CalibrationArchive loadCalibrationArchive(const StartFolder& start, std::string_view name) {
    // The key is applied after parsing; markActive receives nullopt when stt.dat gives no key.
    CalibrationArchive archive = CalibrationArchive::parse(readFileBytes(calibrationArchivePath(start, name)));
    archive.markActive(readIdentifiedKey(start));
    return archive;
}

void saveCalibrationArchive(const StartFolder& start, std::string_view name, const CalibrationArchive& archive) {
    safeRewrite(calibrationArchivePath(start, name), archive.format(), {calibrationBackupPath(start, name)});
}

AppendOutcome AppendCalibrationTable(const StartFolder& start, std::string_view name, std::string_view key,
                                     const std::vector<PeakRowForCalibration>& rows) {
    // Checked before anything is written. A row with a blank status whose retention, rounded half
    // to even to whole seconds, prints wider than kCalTimeWidth stops the append. E.g. with a
    // width of 5, 99999.4 s gives 99999 and fits, while 99999.5 rounds to 100000 and does not.
    for (const auto& r : rows)
        if (trimBlanks(r.status).empty() && intText(roundHalfEven(r.retentionSec)).size() > kCalTimeWidth)
            return AppendOutcome::TimeDoesNotFit;
    std::vector<std::string> table = calibrationTableFromPeakRows(key, rows);
    // An empty table leaves the archive file untouched.
    if (table.empty()) return AppendOutcome::NoRows;
    fs::path target = calibrationArchivePath(start, name);
    // The whole current file is read, the table is appended to its bytes, and the result is
    // written back in one rewrite.
    std::string bytes = readFileBytes(target);
    safeRewrite(target, appendTableToArchiveBytes(bytes, table), {calibrationBackupPath(start, name)});
    return AppendOutcome::Appended;
}

std::vector<std::string> readPassportDictionary(const StartFolder& start, std::string_view file) {
    auto lines = readDictionary(start, file);
    // readDictionary gives no value when the file cannot be read; this is reported as an open
    // failure with ENOENT's reason and the dictionary's path in the space folder.
    if (!lines) throw IoError("open", pathForMessage(spaceFile(start, file)), systemReason(ENOENT));
    return std::move(*lines);
}

CalibrationDictionaries readCalibrationDictionaries(const StartFolder& start) {
    CalibrationDictionaries d;
    // Each read throws on a missing dictionary, so one missing file fails the whole set.
    d.detect = readPassportDictionary(start, "detect");
    d.gas = readPassportDictionary(start, "gas");
    d.kolon = readPassportDictionary(start, "kolon");
    d.temp = readPassportDictionary(start, "temp");
    d.sm = readPassportDictionary(start, "sm");
    return d;
}

std::vector<std::string> readCalibrationAttributeCaptions(const StartFolder& start) {
    std::vector<std::string> lines = readLines(spaceFile(start, "regn.txt"), kCaptionLineMax);
    // Line numbers are 1-based, and n is never below 2 here. A line past the end of the file gives
    // an empty caption, so a short regn.txt still yields a full list.
    auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
    std::vector<std::string> captions{line(2)};
    for (size_t n = 4; n <= 13; ++n) captions.push_back(line(n));
    return captions;
}

ChosenArchive archiveNameFromChosenFile(const StartFolder& start, const fs::path& chosen) {
    ChosenArchive result;
    // Only a file lying directly in the space folder is accepted.
    if (!isDirectlyInFolder(chosen, start.folder("space"))) {
        result.outcome = ChosenArchive::NotInSpaceFolder;
        return result;
    }
    std::string name = textFromPath(chosen.filename());
    // The .grd suffix is removed in any letter case, so Base.GRD gives Base.
    if (name.size() >= 4 && equalsNoCaseCp1251(std::string_view(name).substr(name.size() - 4), ".grd"))
        name.resize(name.size() - 4);
    // The length is checked after stripping, so a bare .grd gives an empty name. The name is
    // returned even when it is refused.
    if (name.empty() || name.size() > kArchiveNameMax) result.outcome = ChosenArchive::BadNameLength;
    result.name = std::move(name);
    return result;
}

}  // namespace vk7
