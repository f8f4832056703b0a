// Whole-file and line-file access: bytes in and out, lines read with CR LF or LF and
// written with CR LF, and the safe rewrite that never leaves a half-written file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"

namespace vk7 {

namespace fs = std::filesystem;

// What tells a file's content as it was read from any other: the file itself (device and
// inode: a file replaced by a copy is another), its size and the time of its last change.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t changedSec = 0;
    int64_t changedNsec = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file `path` names (links followed), or nullopt when there is none.
std::optional<FileIdentity> fileIdentity(const fs::path& path);

// A file opened for reading by position; closed when the object goes. Throws IoError when
// the file cannot be opened or read (a folder fails at its first read).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const fs::path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Size in bytes when it was opened.
    uint64_t size() const { return size_; }
    // The file as it was when it was opened.
    const FileIdentity& identity() const { return identity_; }
    // Reads up to `count` bytes from `offset` into `into`; fewer only where the file ends.
    size_t readAt(uint64_t offset, void* into, size_t count) const;

private:
    fs::path path_;
    int fd_ = -1;
    uint64_t size_ = 0;
    FileIdentity identity_;
};

// The whole file. Throws IoError when it cannot be opened or read.
std::string readFileBytes(const fs::path& path);
// The whole file, or nullopt when it does not exist. Throws IoError on other failures.
std::optional<std::string> readFileBytesIfExists(const fs::path& path);

// Lines of a text: LF ends a line, a CR before it is dropped; a last line without LF counts.
// Each line is cut to `maxLength` characters when it is given (> 0).
std::vector<std::string> splitLines(std::string_view bytes, size_t maxLength = 0);
// A line as the line files write it: a CR or LF inside it, which would split it for every
// reader, becomes a blank.
std::string lineAsWritten(std::string_view line);
// The lines joined, each as written and followed by CR LF.
std::string joinLinesCrLf(const std::vector<std::string>& lines);

std::vector<std::string> readLines(const fs::path& path, size_t maxLength = 0);
std::optional<std::vector<std::string>> readLinesIfExists(const fs::path& path, size_t maxLength = 0);

struct RewriteOptions {
    // When set and the target exists, its present content is kept under this name
    // (normally "<name>.bak") before the new content replaces it.
    std::optional<fs::path> backup;
};

// A file replaced in steps: the constructor writes the new content to a uniquely named
// temporary in the target's folder (".vk7-<name>.XXXXXX", never ending in ".hrm") with the
// permissions of the file it replaces (0644 for a new one) and flushes it to the disk;
// a target that is a symbolic link is the file it points to (the link stays a link), and,
// with ReadOnlyTarget::Refuse, a target that its owner made read-only (no owner write bit)
// is refused with IoError ("write", the file, "файл только для чтения") before anything is
// written (settings and results files are rewritten as before, keeping their mode: a start
// folder copied from a read-only disk holds nothing but such files);
// commit() renames it over the target and flushes the folder, so that the new name survives
// a power loss. Until then the target is as it was: the writer can still give up between
// the two (or look for the free name of a new numbered file), and the PendingRewrite that
// goes uncommitted removes its temporary. Throws IoError; a failed step removes the
// temporary.
enum class ReadOnlyTarget { Replace, Refuse };

class PendingRewrite {
public:
    PendingRewrite(fs::path target, std::string_view bytes, ReadOnlyTarget readOnly = ReadOnlyTarget::Replace);
    ~PendingRewrite();
    PendingRewrite(const PendingRewrite&) = delete;
    PendingRewrite& operator=(const PendingRewrite&) = delete;

    // Renames the temporary over the target; with options.backup the target's present
    // content is kept under that name first.
    void commit(const RewriteOptions& options = {});
    // Gives the temporary the name `file` only where no file has it yet (a new numbered
    // file that another writer may take meanwhile); false, and still pending, when one has.
    bool commitAsNew(const fs::path& file);
    const fs::path& temporary() const { return temporary_; }
    // The file that commit() replaces: the target, its link resolved.
    const fs::path& target() const { return target_; }

private:
    fs::path target_;
    fs::path temporary_;
    bool pending_ = true;
};

// Replaces `target` with `bytes` through a PendingRewrite committed at once: a failure
// leaves the old file whole and no temporary.
void safeRewrite(const fs::path& target, std::string_view bytes, const RewriteOptions& options = {});

// Removes from `folder` the temporaries of rewrites that were killed before their rename,
// when older than `olderThan` (a younger one may belong to a rewrite still running, in this
// or the other program). Errors are ignored: a temporary left is only wasted space.
// Returns how many were removed.
int removeStaleRewriteTemporaries(const fs::path& folder, std::chrono::seconds olderThan = std::chrono::seconds(60));

// The clean-up at a program's start: the stale temporaries of the start folder, \space\ and
// \results\ (the folders the programs rewrite files in) and of each folder of `more`.
void removeStaleTemporaries(const StartFolder& start, const std::vector<fs::path>& more = {});

// safeRewrite of lines written with CR LF.
void writeLines(const fs::path& target, const std::vector<std::string>& lines, const RewriteOptions& options = {});

// Makes a rename in `dir` durable: without it a power loss may bring back the old name.
// Some file systems cannot sync a folder; the rename itself has succeeded, so that is no
// failure.
void syncFolder(const fs::path& dir);

// Renames `from` over `to` (replacing it) and flushes the folder, so that the new name
// survives a power loss. Throws IoError naming `from`, which stays where it was.
// (PendingRewrite::commit renames its temporary itself: a failure there removes it.)
void renameOver(const fs::path& from, const fs::path& to);

// Gives `from` the name `to` only where no file has that name yet (names compared without
// regard to case, as the programs look them up), and flushes the folder; false, with `from`
// as it was, when one has. The rename that refuses to replace (renameat2 RENAME_NOREPLACE)
// where the file system has it; else a hard link and the removal of `from`; else, where
// there are no hard links either (FAT and exFAT through some drivers), the name taken first
// by an exclusive create and `from` renamed over that empty file of our own. No way ever
// replaces a file that another writer made. Throws IoError naming `from`.
bool renameNoReplace(const fs::path& from, const fs::path& to);

// The number N of a name <prefix>N<extension> (prefix and extension compared without regard
// to case, N decimal digits within 32 bits), or nullopt for any other name.
std::optional<uint32_t> numberInFileName(std::string_view name, std::string_view prefix, std::string_view extension);
// The highest such number among the names in `folder` (0 when there is none or no folder).
uint32_t highestFileNumber(const fs::path& folder, std::string_view prefix, std::string_view extension);
// <folder>/<prefix><N><extension> for the highest number + 1, or nullopt when the highest
// is 4294967295. A file of that name does not exist when this returns; one that takes it
// meanwhile is found by renameNoReplace.
std::optional<fs::path> nextNumberedFile(const fs::path& folder, std::string_view prefix, std::string_view extension);

// Text of a path for messages (UTF-8).
std::string pathForMessage(const fs::path& path);

// The name of `path` as the programs show it: below the start folder `root` as
// "\data\h1a.hrm" (Windows-1251), "\" for the start folder itself; any other path (or any
// path when `root` is empty) as it is.
std::string shownPath(const fs::path& root, const fs::path& path);

}  // namespace vk7
