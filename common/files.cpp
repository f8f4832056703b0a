/*
 * Reads whole files and line files, and replaces files so that a reader sees either the old
 * content or the new. A rewrite goes through PendingRewrite: its constructor resolves the target
 * and writes a synced temporary beside it. commit() then optionally backs up the old content and
 * renames the temporary over the target, while commitAsNew() instead claims a free numbered name
 * through renameNoReplace. Each successful rename ends with syncFolder.
 * removeStaleRewriteTemporaries recognises leftovers by the name writeTemporary gives them, and
 * ReadOnlyFile's positional reads underlie readFileBytes and the line readers.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/number_text.h"

namespace vk7 {

std::string pathForMessage(const fs::path& path) { return path.string(); }

// With root "/m/vk", "/m/vk/data/h1a.hrm" becomes "data/h1a.hrm" and then "\data\h1a.hrm". The
// root itself gives "." and so "\". A path outside it starts with ".." and is shown whole, as is
// one that lexically_relative cannot relate (empty result).
std::string shownPath(const fs::path& root, const fs::path& path) {
    if (root.empty()) return textFromPath(path);
    const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
    if (relative.empty() || *relative.begin() == "..") return textFromPath(path);
    std::string text;
    for (const fs::path& name : relative)
        if (name != "." && !name.empty()) text += "\\" + textFromPath(name);
    return text.empty() ? "\\" : text;
}

namespace {

// A negative size counts as 0. Nanoseconds are kept so that two changes within one second still
// differ where the file system records them.
FileIdentity identityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<uint64_t>(st.st_size > 0 ? st.st_size : 0), static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const fs::path& path) {
    struct stat st {};
    // stat follows links; any failure, not only a missing file, gives nullopt.
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return identityOf(st);
}

void syncFolder(const fs::path& dir) {
    // A bare file name has an empty parent_path, which means the current folder.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<std::string> readFileBytesIfExists(const fs::path& path) {
    std::error_code ec;
    // An error while checking counts as no file, so nullopt rather than a throw. A file removed
    // between this check and the read still throws IoError from readFileBytes.
    if (!fs::exists(path, ec)) return std::nullopt;
    return readFileBytes(path);
}

ReadOnlyFile::ReadOnlyFile(const fs::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw IoError("open", pathForMessage(path), systemReason(errno));
    struct stat st{};
    // fstat on the open descriptor describes the very file opened, not one put at the path
    // afterwards.
    if (::fstat(fd_, &st) != 0) {
        // errno is saved because close() may overwrite it.
        const int err = errno;
        ::close(fd_);
        throw IoError("open", pathForMessage(path), systemReason(err));
    }
    size_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    identity_ = identityOf(st);
}

ReadOnlyFile::~ReadOnlyFile() { ::close(fd_); }

size_t ReadOnlyFile::readAt(uint64_t offset, void* into, size_t count) const {
    size_t done = 0;
    while (done < count) {
        // pread may return fewer bytes than asked, so the loop asks again for the rest. It uses no
        // shared file position, which lets readAt be const.
        const ssize_t n = ::pread(fd_, static_cast<char*>(into) + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError("read", pathForMessage(path_), systemReason(errno));
        }
        // Zero bytes means end of file: the count returned is then below `count`.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::string readFileBytes(const fs::path& path) {
    const ReadOnlyFile in(path);
    // One read of the size known at opening; a file that has grown since (or shows no size,
    // as those of /proc) is then read on to its end.
    std::string bytes(in.size(), '\0');
    // Cut to what was actually read, in case the file shrank after opening.
    bytes.resize(in.readAt(0, bytes.data(), bytes.size()));
    char buffer[1 << 16];
    while (const size_t n = in.readAt(bytes.size(), buffer, sizeof buffer)) bytes.append(buffer, n);
    return bytes;
}

std::vector<std::string> splitLines(std::string_view bytes, size_t maxLength) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // "a\r\nb\n" gives "a" and "b", with no empty last line; "a\n\nb" gives "a", "", "b". An empty
    // text gives no lines. `maxLength` cuts bytes, not characters.
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        size_t end = nl == std::string_view::npos ? bytes.size() : nl;
        size_t lineEnd = end;
        if (lineEnd > pos && bytes[lineEnd - 1] == '\r') --lineEnd;
        std::string line(bytes.substr(pos, lineEnd - pos));
        if (maxLength > 0 && line.size() > maxLength) line.resize(maxLength);
        lines.push_back(std::move(line));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

std::string lineAsWritten(std::string_view line) {
    std::string out(line);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string joinLinesCrLf(const std::vector<std::string>& lines) {
    std::string out;
    // Every line, the last included, ends in CR LF; no lines give an empty text.
    for (const auto& l : lines) out += lineAsWritten(l) + "\r\n";
    return out;
}

std::vector<std::string> readLines(const fs::path& path, size_t maxLength) {
    return splitLines(readFileBytes(path), maxLength);
}

std::optional<std::vector<std::string>> readLinesIfExists(const fs::path& path, size_t maxLength) {
    auto bytes = readFileBytesIfExists(path);
    // A missing file gives nullopt, while an empty one gives an empty vector.
    if (!bytes) return std::nullopt;
    return splitLines(*bytes, maxLength);
}

namespace {

constexpr std::string_view kTemporaryPrefix = ".vk7-";

// The permission bits a rewrite of `target` gets: those of the file it replaces, so that a
// rewrite never changes who may read or write it; 0644 for a new file.
mode_t rewriteMode(const fs::path& target) {
    struct stat st {};
    // 07777 keeps setuid, setgid and sticky bits too. A missing target or one that is not a
    // regular file gets 0644.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0644;
}

// The file a rewrite of `target` replaces: a symbolic link's target, so that the link stays
// and the file it points to gets the new content. With ReadOnlyTarget::Refuse, refuses a file
// its owner made read-only (the mode bits, not access(): the programs may run as root, who
// may write anything).
fs::path rewriteTarget(const fs::path& target, ReadOnlyTarget readOnly) {
    fs::path file = target;
    struct stat st {};
    // lstat fails when no target exists yet; the new file then takes the given path.
    if (::lstat(file.c_str(), &st) != 0) return file;
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        // canonical resolves the whole chain of links, so the temporary goes into the folder of
        // the final file.
        fs::path real = fs::canonical(target, ec);
        if (ec || ::stat(real.c_str(), &st) != 0) return file;  // a dangling link: replaced as before
        file = std::move(real);
    }
    // The check uses the stat of the resolved file, not of the link.
    if (readOnly == ReadOnlyTarget::Refuse && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0)
        throw IoError("write", pathForMessage(target), "файл только для чтения");
    return file;
}

// Writes `bytes` to a new unique temporary beside `target`; returns its path.
fs::path writeTemporary(const fs::path& target, std::string_view bytes) {
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    // For "data/h1a.hrm" the template is "data/.vk7-h1a.hrm.XXXXXX". mkstemp replaces the six X,
    // so the name never ends in ".hrm".
    std::string templ = (dir / std::string(kTemporaryPrefix)).string() + target.filename().string() + ".XXXXXX";
    // mkstemp writes into its argument, so it needs a modifiable NUL-terminated buffer.
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    // mkstemp creates the file exclusively, so two rewrites of one target never share a temporary.
    int fd = ::mkstemp(name.data());
    // What failed is the temporary in the folder, not the file it would replace.
    if (fd < 0) throw IoError("createTemporary", pathForMessage(dir), systemReason(errno));
    fs::path tmp(name.data());
    // Every failure after creation closes and removes the temporary, and names the target in the
    // IoError.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw IoError("write", pathForMessage(target), systemReason(err));
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    // The mode is set before fsync, so the permissions are flushed with the content.
    if (::fchmod(fd, rewriteMode(target)) != 0) fail(errno);
    if (::fsync(fd) != 0) fail(errno);
    // After a failed close the descriptor is already released, so fail(), which closes again, is
    // not used here.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw IoError("write", pathForMessage(target), systemReason(err));
    }
    return tmp;
}

// A no-replace call that the file system does not have (rather than a refusal of this rename).
bool unsupportedHere(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP; }

}  // namespace

void renameOver(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) throw IoError("rename", pathForMessage(from), systemReason(errno));
    syncFolder(to.parent_path());
}

bool renameNoReplace(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A name that already exists in another case counts as taken, and the answer is false before
    // any rename is tried. An error while checking counts as free.
    if (fs::exists(findNoCase(to.parent_path(), textFromPath(to.filename())), ec)) return false;
    auto failed = [&](int err) { return IoError("rename", pathForMessage(from), systemReason(err)); };
    // RENAME_NOREPLACE fails with EEXIST instead of replacing, in one step.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err == EEXIST) return false;
        if (!unsupportedHere(err)) throw failed(err);
        // No no-replace rename: a hard link cannot replace either.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
        } else {
            err = errno;
            if (err == EEXIST) return false;
            // Some file systems answer link() with EPERM when they have no hard links, so EPERM
            // also leads to the last way.
            if (err != EPERM && !unsupportedHere(err)) throw failed(err);
            // No hard links either: the name is taken by an exclusive create, and only that
            // empty file of our own is replaced.
            const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                err = errno;
                if (err == EEXIST) return false;
                throw failed(err);
            }
            ::close(fd);
            if (std::rename(from.c_str(), to.c_str()) != 0) {
                err = errno;
                ::unlink(to.c_str());
                throw failed(err);
            }
        }
    }
    syncFolder(to.parent_path());
    return true;
}

std::optional<uint32_t> numberInFileName(std::string_view name, std::string_view prefix, std::string_view extension) {
    // At least one digit is needed: with prefix "h" and extension ".hrm", "h.hrm" is refused,
    // while "H007.HRM" gives 7.
    if (name.size() <= prefix.size() + extension.size()) return std::nullopt;
    if (!equalsNoCaseCp1251(name.substr(0, prefix.size()), prefix) ||
        !equalsNoCaseCp1251(name.substr(name.size() - extension.size()), extension))
        return std::nullopt;
    uint64_t v = 0;
    for (char c : name.substr(prefix.size(), name.size() - prefix.size() - extension.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
        // Checked after each digit so `v` never leaves 64 bits; "h4294967296.hrm" gives nullopt.
        if (v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

uint32_t highestFileNumber(const fs::path& folder, std::string_view prefix, std::string_view extension) {
    uint32_t last = 0;
    std::error_code ec;
    // A missing folder or an error while listing ends the loop, keeping what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (auto n = numberInFileName(textFromPath(it->path().filename()), prefix, extension)) last = std::max(last, *n);
    return last;
}

std::optional<fs::path> nextNumberedFile(const fs::path& folder, std::string_view prefix, std::string_view extension) {
    const uint32_t last = highestFileNumber(folder, prefix, extension);
    // The next number would not fit in 32 bits.
    if (last == std::numeric_limits<uint32_t>::max()) return std::nullopt;
    std::string name(prefix);
    // The next number is written without leading zeros.
    name += intText(int64_t(last) + 1);
    name += extension;
    return folder / pathFromText(name);
}

// `target_` is declared before `temporary_` and so is set first. A read-only refusal therefore
// throws before any temporary exists, and the temporary lands beside the resolved file.
PendingRewrite::PendingRewrite(fs::path target, std::string_view bytes, ReadOnlyTarget readOnly)
    : target_(rewriteTarget(target, readOnly)), temporary_(writeTemporary(target_, bytes)) {}

PendingRewrite::~PendingRewrite() {
    // Only an uncommitted rewrite still owns its temporary.
    if (pending_) ::unlink(temporary_.c_str());
}

void PendingRewrite::commit(const RewriteOptions& options) {
    if (!pending_) return;
    // Cleared first so a second commit does nothing. The destructor then no longer removes the
    // temporary, so each failure below removes it itself.
    pending_ = false;
    if (options.backup) {
        std::error_code ec;
        // The backup is a rewrite of its own, committed without options, so no backup of the
        // backup is made. If checking existence fails, no backup is made.
        if (fs::exists(target_, ec)) {
            try {
                PendingRewrite backup(*options.backup, readFileBytes(target_));
                backup.commit();
            } catch (...) {
                ::unlink(temporary_.c_str());
                throw;
            }
        }
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary_.c_str());
        throw IoError("replace", pathForMessage(target_), systemReason(err));
    }
    syncFolder(target_.parent_path());
}

bool PendingRewrite::commitAsNew(const fs::path& file) {
    if (!pending_) return false;
    try {
        // A false result leaves the rewrite pending, so the caller may try the next free name.
        // Otherwise the destructor removes the temporary.
        if (!renameNoReplace(temporary_, file)) return false;
    } catch (const IoError& e) {
        pending_ = false;
        ::unlink(temporary_.c_str());
        // The failure is reported as creating `file`, with the rename's reason as detail.
        throw IoError("create", pathForMessage(file), e.detail());
    }
    pending_ = false;
    return true;
}

void safeRewrite(const fs::path& target, std::string_view bytes, const RewriteOptions& options) {
    PendingRewrite(target, bytes).commit(options);
}

int removeStaleRewriteTemporaries(const fs::path& folder, std::chrono::seconds olderThan) {
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // ".vk7-<name>.XXXXXX" as mkstemp completes the template.
        if (name.size() < kTemporaryPrefix.size() + 8 || name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0 ||
            name[name.size() - 7] != '.')
            continue;
        std::error_code fileEc;
        // is_regular_file follows links, so a link to a regular file is excluded by the second
        // test.
        if (!it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
        const auto written = fs::last_write_time(it->path(), fileEc);
        // Files younger than `olderThan`, measured from the one `now` taken before the loop, are
        // kept. So is one whose time cannot be read.
        if (fileEc || now - written < olderThan) continue;
        if (fs::remove(it->path(), fileEc)) ++removed;
    }
    return removed;
}

void removeStaleTemporaries(const StartFolder& start, const std::vector<fs::path>& more) {
    // Each folder is cleaned with the default age of 60 seconds.
    for (const fs::path& dir : {start.root(), start.folder("space"), start.folder("results")})
        removeStaleRewriteTemporaries(dir);
    for (const fs::path& dir : more) removeStaleRewriteTemporaries(dir);
}

void writeLines(const fs::path& target, const std::vector<std::string>& lines, const RewriteOptions& options) {
    // Lines holding CR or LF are written with blanks in their place.
    safeRewrite(target, joinLinesCrLf(lines), options);
}

}  // namespace vk7
