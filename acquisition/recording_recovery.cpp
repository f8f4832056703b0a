#include "acquisition/recording_recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "acquisition/recording.h"
#include "chromfile/chromatogram_file.h"
#include "chromfile/chromatogram_numbering.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"

namespace vk7 {

namespace {

std::string errnoText(int e) { return systemReason(e); }

// The longest comment a recording writes: "dd.mm.yyyy HH:MM " and a name, within 128.
constexpr int kLongestComment = 128;
constexpr int kCommentHead = 17;  // "dd.mm.yyyy HH:MM "

// The letter of a name h<digits><letter>.hr (any case), or 0 when the name is not one.
char interruptedRecordingLetter(const std::string& name) {
    if (name.size() < 6) return 0;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(name[0]) != 'h' || lower(name[name.size() - 3]) != '.' || lower(name[name.size() - 2]) != 'h' ||
        lower(name[name.size() - 1]) != 'r')
        return 0;
    const char letter = lower(name[name.size() - 4]);
    if (letter < 'a' || letter > 'z') return 0;
    for (size_t k = 1; k + 4 < name.size(); ++k)
        if (name[k] < '0' || name[k] > '9') return 0;
    return letter;
}

LocalDateTime localTimeOf(time_t seconds) {
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The `length` words before the last one as a text, when each is a character (0..255) and
// the last word is 0; nothing otherwise.
std::optional<std::string> tailText(const std::vector<int16_t>& words, int length) {
    const int n = int(words.size());
    if (length < kCommentHead || kHeaderWords + length + 1 > n || words.back() != 0) return std::nullopt;
    std::string text;
    for (int k = n - 1 - length; k < n - 1; ++k) {
        if (words[size_t(k)] < 0 || words[size_t(k)] > 255) return std::nullopt;
        text += char(words[size_t(k)]);
    }
    return text;
}

// Whether a text begins as the comments of recordings do: "dd.mm.yyyy HH:MM ".
bool commentHead(const std::string& text) {
    auto digit = [&](size_t k) { return text[k] >= '0' && text[k] <= '9'; };
    return text.size() >= size_t(kCommentHead) && digit(0) && digit(1) && text[2] == '.' && digit(3) && digit(4) &&
           text[5] == '.' && digit(9) && text[10] == ' ' && digit(11) && digit(12) && text[13] == ':' && digit(14) &&
           digit(15) && text[16] == ' ';
}

// Whether the words after the points hold a comment this program wrote: w14 characters of
// the form "dd.mm.yyyy HH:MM name" and the last word 0. (A file of an older program that
// set w14 when the recording started has points there, never such a text; nor has a file
// whose finish was cut short after its w14.)
bool hasFinishedTail(const std::vector<int16_t>& words) {
    if (int(words.size()) < kHeaderWords + 1 || words[hw::StoredPeaks] != 0) return false;
    const auto text = tailText(words, words[hw::CommentLength]);
    return text && commentHead(*text);
}

// A finish that wrote its comment and was cut short before w14 (the order of an earlier
// version of this program): w14 is 0 and the file ends in a comment whose date and time are
// those of the last write of the file (the minute it was written, or the one before when
// the minute turned meanwhile) and a last word 0. Points never spell that. Returns the
// comment's length, 0 when there is none.
int unsetTailLength(const std::vector<int16_t>& words, time_t lastWritten) {
    if (int(words.size()) < kHeaderWords + 1 || words[hw::CommentLength] != 0 || words[hw::StoredPeaks] != 0) return 0;
    const std::string now = recordingComment(localTimeOf(lastWritten), "");
    const std::string before = recordingComment(localTimeOf(lastWritten - 60), "");
    // The longest one: a name that itself holds such a date and time is part of a comment.
    for (int length = std::min(kLongestComment, int(words.size()) - kHeaderWords - 1); length >= kCommentHead; --length) {
        const auto text = tailText(words, length);
        if (!text || !commentHead(*text)) continue;
        const std::string head = text->substr(0, kCommentHead);
        if ((head == now || head == before) && text->find('\0') == std::string::npos) return length;
    }
    return 0;
}

// Writes w14 = `length` to the open file, flushed to the disk.
void setCommentLength(int fd, const fs::path& path, int length) {
    const char bytes[2] = {char(length & 0xFF), char((length >> 8) & 0xFF)};
    if (::pwrite(fd, bytes, 2, 2 * hw::CommentLength) != 2 || ::fdatasync(fd) != 0)
        throw IoError("write", pathForMessage(path), errnoText(errno));
}

InterruptedRecording finishOne(const fs::path& folder, const std::string& name, char letter,
                               const std::function<std::string(char)>& channelName, bool& skipped) {
    InterruptedRecording r;
    r.file = folder / name;
    skipped = false;
    const int fd = ::open(r.file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        r.failure = errnoText(errno);
        return r;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A running recording (of this program or another one) holds its file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        skipped = true;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        skipped = true;
        return r;
    }
    // A file without a whole point is no recording: it goes (the header alone, half a
    // point after it, or a finished tail after no point).
    auto remove = [&] {
        if (::unlink(r.file.c_str()) == 0)
            r.removed = true;
        else
            r.failure = errnoText(errno);
        return r;
    };
    const off_t size = st.st_size;
    if (size < off_t(2 * kHeaderWords + 2)) return remove();
    try {
        if (size % 2 != 0 && ::ftruncate(fd, size - 1) != 0) throw IoError("write", pathForMessage(r.file), errnoText(errno));
        const std::vector<int16_t> words = readWords(r.file);
        const int total = int(words.size()) - kHeaderWords;
        // The comment's length still to be set, or whether the whole tail is still to come.
        int unsetLength = 0;
        bool tailMissing = false;
        if (hasFinishedTail(words)) {
            r.points = total - 1 - words[hw::CommentLength];
        } else if ((unsetLength = unsetTailLength(words, st.st_mtim.tv_sec)) != 0) {
            r.points = total - 1 - unsetLength;
        } else {
            r.points = total;
            tailMissing = true;
        }
        if (r.points <= 0) return remove();
        if (unsetLength != 0) setCommentLength(fd, r.file, unsetLength);
        if (tailMissing)
            appendRecordingTail(fd, r.file, r.points, recordingComment(localTimeOf(st.st_mtim.tv_sec), channelName(letter)));
        // The finished name is the found one with "m" in its case; when that is taken
        // (a model written meanwhile), the next free number.
        const bool upper = name.back() == 'R';
        fs::path target = folder / (name + (upper ? "M" : "m"));
        // A rename through a link cut short between the link and the removal of the old
        // name: the .hrm is this very file.
        std::error_code ec;
        const fs::path existing = findNoCase(folder, textFromPath(target.filename()));
        if (fs::equivalent(r.file, existing, ec) && !ec) {
            if (::unlink(r.file.c_str()) != 0) throw IoError("delete", pathForMessage(r.file), errnoText(errno));
            syncFolder(folder);
            r.finished = existing;
            return r;
        }
        bool renamed = renameNoReplace(r.file, target);
        for (int attempt = 0; attempt < 100 && !renamed; ++attempt) {
            target = folder / ("h" + intText(NextChromatogramNumber(folder, letter)) + letter + ".hrm");
            renamed = renameNoReplace(r.file, target);
        }
        if (!renamed) throw IoError("rename", pathForMessage(r.file), "свободных номеров не осталось");
        syncFolder(folder);
        r.finished = target;
    } catch (const std::exception& e) {
        const auto* io = dynamic_cast<const IoError*>(&e);
        r.failure = io && !io->detail().empty() ? io->detail() : e.what();
    }
    return r;
}

}  // namespace

std::vector<InterruptedRecording> FinishInterruptedRecordings(const fs::path& folder,
                                                              const std::function<std::string(char letter)>& channelName) {
    std::vector<std::pair<std::string, char>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const char letter = interruptedRecordingLetter(name)) found.emplace_back(name, letter);
    }
    std::sort(found.begin(), found.end());
    std::vector<InterruptedRecording> done;
    for (const auto& [name, letter] : found) {
        bool skipped = false;
        InterruptedRecording r = finishOne(folder, name, letter, channelName, skipped);
        if (!skipped) done.push_back(std::move(r));
    }
    return done;
}

}  // namespace vk7
