#include "acquisition/recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chromfile/chromatogram_file.h"
#include "chromfile/chromatogram_numbering.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"

namespace vk7 {

namespace {

std::string errnoText(int e) { return systemReason(e); }

void putWord(std::string& bytes, int16_t w) {
    const auto u = static_cast<uint16_t>(w);
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
}

}  // namespace

std::array<int16_t, 20> recordingHeader(const std::array<int16_t, 12>& p, double r, int commentLength) {
    std::array<int16_t, 20> w{};
    w[0] = 21;
    w[1] = p[0];
    w[2] = p[2];
    w[3] = p[3];
    w[4] = p[4];
    w[5] = p[5];
    w[6] = p[8];
    w[7] = p[9];
    w[8] = p[10];
    w[9] = r > 0 && std::isfinite(r) ? clampToInt16(wholePart(std::log(r) * 1000.0)) : 0;
    w[10] = 1;
    w[11] = 1;
    w[12] = p[11];
    w[13] = 4;
    w[14] = static_cast<int16_t>(std::clamp(commentLength, 0, 32767));
    w[15] = p[6];
    w[16] = p[7];
    w[17] = p[1];
    w[18] = 0;
    w[19] = 1;
    return w;
}

std::string recordingComment(const LocalDateTime& t, const std::string& name) {
    const std::string date = intText(t.day / 10) + intText(t.day % 10) + "." + intText(t.month / 10) +
                             intText(t.month % 10) + "." + intText(t.year);
    const std::string time = intText(t.hour / 10) + intText(t.hour % 10) + ":" + intText(t.minute / 10) +
                             intText(t.minute % 10);
    return padLeft(cutText(date, 10), 10) + " " + time + " " + name;
}

int32_t plannedPointCount(uint16_t recordTimeSec, double pointsPerSecond) {
    return static_cast<int32_t>(std::clamp<int64_t>(roundHalfEven(recordTimeSec * pointsPerSecond), 0, INT32_MAX));
}

// ---- one recording ---------------------------------------------------------------------

namespace {

// Writes all of `bytes` at `offset`; false (errno set) when not all of it could be written.
bool writeAllAt(int fd, const std::string& bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

off_t pointsEnd(int32_t points) { return off_t(2 * kHeaderWords) + 2 * off_t(points); }

// Whether `path` names the open file `fd`, a file still linked into its folder.
bool namesOpenFile(const fs::path& path, int fd) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

void appendRecordingTail(int fd, const fs::path& path, int32_t points, const std::string& comment) {
    std::string tail;
    for (char c : comment) putWord(tail, static_cast<int16_t>(static_cast<uint8_t>(c)));
    putWord(tail, 0);
    std::string length;
    putWord(length, static_cast<int16_t>(comment.size()));
    // The length first: a file cut short after it holds w14 and its points with no comment
    // after them, which reads as not finished (the comment is looked for where w14 says,
    // and points are no comment), so that the next start finishes it with every point. The
    // other order would leave a comment that w14 does not count, read back as points.
    if (!writeAllAt(fd, length, 2 * hw::CommentLength) || ::fdatasync(fd) != 0 ||
        !writeAllAt(fd, tail, pointsEnd(points)) || ::fsync(fd) != 0) {
        const int e = errno;
        // Back to the points as written. Should the cut fail, w14 stays: what follows the
        // points is then no comment of this program and reads as points, as above.
        if (::ftruncate(fd, pointsEnd(points)) == 0) {
            const std::string zero(2, '\0');
            writeAllAt(fd, zero, 2 * hw::CommentLength);
        }
        throw IoError("write", pathForMessage(path), errnoText(e));
    }
}

ChannelRecording::~ChannelRecording() { abandon(); }

void ChannelRecording::start(const RecordingPlan& plan) {
    abandon();
    std::error_code ec;
    if (!fs::is_directory(plan.folder, ec)) {
        fs::create_directories(plan.folder, ec);
        if (ec) throw IoError("create folder", pathForMessage(plan.folder), systemReason(ec.value()));
    }
    // A name that appears meanwhile (the other program writing a model) moves N on.
    fs::path path;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int32_t n = NextChromatogramNumber(plan.folder, plan.letter);
        const std::string name = "h" + intText(n) + plan.letter + ".hr";
        path = plan.folder / name;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw IoError("create", pathForMessage(path), errnoText(errno));
        }
        // Held while the file is open: a start of the program finishes every .hr it finds
        // in the data folders except the ones a running recording holds. A file that cannot
        // be held would be taken for a recording cut short: no recording goes into it.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            // Still the empty file made here: it goes. (One that another program holds is
            // that program's to deal with.)
            struct stat mine {}, named {};
            if (e != EWOULDBLOCK && ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
                mine.st_dev == named.st_dev && mine.st_ino == named.st_ino && named.st_size == 0)
                ::unlink(path.c_str());
            ::close(fd);
            throw IoError("create", pathForMessage(path),
                          e == EWOULDBLOCK ? std::string("файл занят другой программой") : errnoText(e));
        }
        // Between the creation and the lock the file was nobody's: the start of another
        // program sharing the data folder may have taken it for an empty recording cut short
        // and removed it (or put another file under its name). A recording written into a
        // file the folder no longer names would be lost whole: the next number is taken.
        if (!namesOpenFile(path, fd)) {
            ::close(fd);
            continue;
        }
        std::string bytes;
        for (int16_t w : recordingHeader(plan.parameters, plan.channelValue, 0)) putWord(bytes, w);
        if (!writeAllAt(fd, bytes, 0)) {
            // Not even the header fits: the file holds nothing and goes.
            const int e = errno;
            ::unlink(path.c_str());
            ::close(fd);
            throw IoError("write", pathForMessage(path), errnoText(e));
        }
        plan_ = plan;
        gone_ = false;
        fd_ = fd;
        fileName_ = name;
        path_ = path;
        recordedCount_ = 0;
        return;
    }
    throw IoError("number", pathForMessage(plan.folder), "свободных номеров не осталось");
}

void ChannelRecording::writePoint(int16_t point) {
    if (fd_ < 0) return;
    std::string bytes;
    putWord(bytes, point);
    // Written at once: the channel view and the processing program read the growing file.
    if (!writeAllAt(fd_, bytes, pointsEnd(recordedCount_))) {
        const int e = errno;
        // Half a point (a disk that had room for one byte) is no point.
        (void)!::ftruncate(fd_, pointsEnd(recordedCount_));
        throw IoError("write", pathForMessage(path_), errnoText(e));
    }
    ++recordedCount_;
}

void ChannelRecording::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ChannelRecording::Finished ChannelRecording::finish(const LocalDateTime& at) {
    if (fd_ < 0) return {path_, false};
    const int fd = fd_;
    fd_ = -1;
    // On a failure: whether the file is still there for the next start to finish.
    auto failed = [&] {
        gone_ = !namesOpenFile(path_, fd);
        ::close(fd);
    };
    try {
        appendRecordingTail(fd, path_, recordedCount_, recordingComment(at, plan_.channelName));
    } catch (...) {
        failed();
        throw;
    }
    // The lock is kept until the file has its final name.
    const fs::path finished = plan_.folder / (fileName_ + "m");
    bool renamed = false;
    try {
        renamed = renameNoReplace(path_, finished);
    } catch (...) {
        failed();
        throw;
    }
    ::close(fd);
    if (!renamed) return {path_, false};
    syncFolder(plan_.folder);
    path_ = finished;
    return {path_, true};
}

// ---- preview ---------------------------------------------------------------------------

int16_t ChannelPreview::point(int k) const {
    if (pointCount <= 0) return 0;
    return points[size_t(std::clamp(k, 1, pointCount) - 1)];
}

void LoadPreview(const fs::path& file, bool growing, double rate, ChannelPreview& p) {
    p.rate = rate;
    p.gainCode = 4;
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) {
        p.pointCount = 0;
        p.blocksDone = 0;
        return;
    }
    const std::vector<int16_t> words = readWords(file);
    const int n = static_cast<int>(words.size());
    int samples = std::max(0, n - kHeaderWords);
    // A finished file: the samples are what its tail leaves.
    if (!growing && n >= 21) {
        const int c = words[hw::CommentLength], peaks = words[hw::StoredPeaks];
        if (c >= 0 && peaks >= 0 && peaks <= 255 && 21 + c + 3 * peaks <= n) samples = n - 21 - c - 3 * peaks;
    }
    int width = widthForAveraging(p.averagingMs, rate);
    int ms = averagingForWidth(width, rate);
    if (roundHalfEven((n - 21) / double(width)) > kMaxPoints) {
        width = std::min((n - 21) / kMaxPoints + 1, 255);
        ms = averagingForWidth(width, rate);
    }
    p.width = width;
    p.averagingMs = ms;
    const int count = std::min(groupedPointCount(samples, width), kMaxPoints);
    p.points.assign(size_t(count), 0);
    BlockReaderState state{0, kBlockWords / width, 1};
    for (size_t at = 0; at < words.size(); at += kBlockWords)
        AveragePointsBlock(std::span<const int16_t>(words).subspan(at, std::min<size_t>(kBlockWords, words.size() - at)),
                           state, width, count, [&](int k, int16_t mean) { p.points[size_t(k - 1)] = mean; });
    p.blocksDone = state.BlocksDone;
    p.pointCount = count;
}

}  // namespace vk7
