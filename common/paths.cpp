/*
 * Converts between Windows-1251 path texts and UTF-8 file-system paths, and finds names without
 * regard to case. A path text is split at '/', and each name is converted on its own, so one
 * component can keep its stored bytes while the others are converted. findNoCase tries the exact
 * name before scanning the folder, and resolveNoCase and StartFolder chain it one component at a
 * time.
 */
#include "common/paths.h"

#include <algorithm>

#include "common/cp1251.h"

namespace vk7 {

namespace {

// Whether `s` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF (the names the widgets' toolkit can show).
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            // The narrowed second-byte ranges reject overlong forms (E0, F0), surrogates (ED) and
            // code points past U+10FFFF (F4).
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is rejected.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

bool entryExists(const std::string& path) {
    std::error_code ec;
    // symlink_status makes a dangling link count as present; a failed query counts as absent.
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

fs::path pathFromText(std::string_view cp1251) { return fs::path(toUtf8(cp1251)); }

fs::path existingPathFromText(std::string_view text) {
    std::string out;
    size_t begin = 0;
    for (;;) {
        // A missing '/' is clamped to the end, so the last name goes through the same loop: "a/b"
        // gives "a", then "b".
        const size_t sep = std::min(text.find('/', begin), text.size());
        const std::string_view name = text.substr(begin, sep - begin);
        std::string utf8 = toUtf8(name);
        // Only a name with letters beyond ASCII has two spellings on disk.
        if (utf8.size() != name.size() && !entryExists(out + utf8) && entryExists(out + std::string(name)))
            utf8 = name;
        out += utf8;
        if (sep == text.size()) break;
        out += '/';
        begin = sep + 1;
    }
    return fs::path(out);
}

std::string textFromPath(const fs::path& path) {
    const std::string& s = path.native();
    std::string out;
    size_t begin = 0;
    for (;;) {
        const size_t sep = std::min(s.find('/', begin), s.size());
        const std::string_view name = std::string_view(s).substr(begin, sep - begin);
        // A name that is not UTF-8 is copied unchanged, taken as Windows-1251 bytes already.
        out += isUtf8(name) ? toCp1251(name) : std::string(name);
        if (sep == s.size()) break;
        out += '/';
        begin = sep + 1;
    }
    return out;
}

fs::path findNoCase(const fs::path& dir, std::string_view nameCp1251) {
    fs::path exact = dir / pathFromText(nameCp1251);
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;
    // An empty dir scans "." while the returned path stays relative. The first match depends on
    // the directory's listing order.
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (!ec) {
        for (const auto& entry : it) {
            if (equalsNoCaseCp1251(textFromPath(entry.path().filename()), nameCp1251))
                return dir / entry.path().filename();
        }
    }
    // With no match, or an unreadable folder, the exact path is returned even though it does not
    // exist.
    return exact;
}

fs::path resolveNoCase(const fs::path& dir, std::initializer_list<std::string_view> components) {
    fs::path p = dir;
    for (auto c : components) p = findNoCase(p, c);
    return p;
}

StartFolder::StartFolder(fs::path root) : root_(std::move(root)) {}

StartFolder StartFolder::current() { return StartFolder(fs::current_path()); }

fs::path StartFolder::folder(std::string_view name) const { return findNoCase(root_, name); }

fs::path StartFolder::file(std::string_view folderName, std::string_view fileName) const {
    fs::path dir = folderName.empty() ? root_ : folder(folderName);
    return findNoCase(dir, fileName);
}

fs::path StartFolder::ensureFolder(std::string_view name) const {
    fs::path p = folder(name);
    std::error_code ec;
    if (fs::is_directory(p, ec)) return p;
    // "Results" missing becomes root/"results"; a failed creation still returns that path.
    fs::path created = root_ / pathFromText(lowerCp1251(name));
    fs::create_directories(created, ec);
    return created;
}

SplitPath splitChosenPath(std::string_view full) {
    size_t sep = full.find_last_of('/');
    // "a/b.txt" gives {"a/", "b.txt"}; with no '/', dir is empty.
    if (sep == std::string_view::npos) return {std::string(), std::string(full)};
    return {std::string(full.substr(0, sep + 1)), std::string(full.substr(sep + 1))};
}

bool isDirectlyInFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec1, ec2;
    // weakly_canonical accepts paths whose tails do not exist; any error gives false.
    fs::path a = fs::weakly_canonical(fs::absolute(file).parent_path(), ec1);
    fs::path b = fs::weakly_canonical(fs::absolute(folder), ec2);
    if (ec1 || ec2) return false;
    return a == b;
}

}  // namespace vk7
