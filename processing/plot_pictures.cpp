/*
 * Works out the paths of the plot pictures kept in the start folder's "results" folder, and opens
 * result files from there. The folder is always obtained through ensureFolder before it is
 * searched. nextPicturePath takes the highest numbered .gif and adds one. figurePicturePath looks
 * up the fixed figure name without regard to case. OpenResultFile hands a file to showWrittenFile
 * only when it is a regular file, and otherwise returns the message text.
 */
#include "processing/plot_pictures.h"

#include <limits>
#include <system_error>

#include "common/cp1251.h"
#include "common/files.h"

namespace vk7 {

uint32_t FindLastPictureNumber(const fs::path& folder) { return highestFileNumber(folder, "", ".gif"); }

std::optional<uint32_t> nextPictureNumber(const fs::path& folder) {
    const uint32_t last = FindLastPictureNumber(folder);
    // The maximum means the last number is already taken, and adding one would wrap to 0. So no
    // number is offered.
    if (last == std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return last + 1;
}

std::string pictureFileName(uint32_t n) { return std::to_string(n) + ".gif"; }

std::optional<fs::path> nextPicturePath(const StartFolder& start) {
    const fs::path results = start.ensureFolder("results");
    const auto n = nextPictureNumber(results);
    if (!n) return std::nullopt;
    return results / pictureFileName(*n);
}

fs::path figurePicturePath(const StartFolder& start) {
    return findNoCase(start.ensureFolder("results"), kFigureGifName);
}

std::string OpenResultFile(const StartFolder& start, std::string_view name, Shell& shell, Dialogs& dialogs) {
    const fs::path file = start.file("results", name);
    std::error_code ec;
    // The error_code overload turns a failure into false instead of an exception. A directory with
    // that name also counts as missing.
    if (!fs::is_regular_file(file, ec)) return RU("Нет файла \\results\\") + std::string(name);
    showWrittenFile(&shell, dialogs, file);
    return {};
}

std::string OpenTableText(const StartFolder& start, Shell& shell, Dialogs& dialogs) {
    return OpenResultFile(start, "tabl.txt", shell, dialogs);
}

}  // namespace vk7
