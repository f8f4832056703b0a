// Recording of one channel into a chromatogram file: h<N><letter>.hr in the channel's data
// folder, created with its 20-word header, one word per input block written at once,
// finished with the comment "date time name" and the last word 0 and renamed to .hrm. Also
// the preview: the growing (or finished) file read back as points for the channel views.
// (Recordings cut short are finished by recording_recovery.h with the same steps.)
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/paths.h"

namespace vk7 {

// What a recording takes when it starts; nothing of it changes until it finishes.
struct RecordingPlan {
    fs::path folder;                 // the data folder (created in lower case when missing)
    char letter = 'a';               // a, b (pair AB) or c, d (pair CD)
    std::array<int16_t, 12> parameters{};
    double channelValue = 1.0;       // R
    std::string channelName;         // at most 111 characters
    int polarity = 0;
    uint16_t recordTimeSec = 0;
    int32_t plannedCount = 0;
};

// The 20 header words of a recording. w9 is ln(R) x 1000 truncated and held within 16 bits
// (R of 0 or less counts as 1); w14 is the comment length given. A file is created with 0
// there, so that a recording cut short (the program killed) still reads as its header and
// the points written; the finish writes the length of the comment it appended.
std::array<int16_t, 20> recordingHeader(const std::array<int16_t, 12>& parameters, double channelValue,
                                        int commentLength);

// The comment: the date "dd.mm.yyyy" right-aligned in 10, a blank, "HH:MM", a blank, the name.
std::string recordingComment(const LocalDateTime& at, const std::string& channelName);

// The planned count: record time x points per second, rounded halves to even.
int32_t plannedPointCount(uint16_t recordTimeSec, double pointsPerSecond);

// The steps of finishing a recording's file, shared by the recording and by the start that
// finishes recordings cut short.
//
// Sets w14 of the open file `fd` to the comment's length, then writes the comment (one word
// per character) and the last word 0 after `points` points, each step flushed to the disk
// before the next: a file cut short between the two holds its points and a w14 with no
// comment after them, which reads as not finished, and the next start finishes it with every
// point. On a failure the file is cut back to its points, w14 0, and IoError (naming `path`)
// is thrown.
void appendRecordingTail(int fd, const fs::path& path, int32_t points, const std::string& comment);

// One channel's recording. Not copyable: it owns the open file.
class ChannelRecording {
public:
    ChannelRecording() = default;
    ~ChannelRecording();
    ChannelRecording(const ChannelRecording&) = delete;
    ChannelRecording& operator=(const ChannelRecording&) = delete;

    // Creates h<N><letter>.hr, N the next free number of the folder, takes its lock and
    // writes the header. A file that another program removed or replaced before the lock
    // was taken is left, and the next number is taken. Throws IoError (nothing is left open then; a file that could not be
    // locked or whose header did not fit is removed).
    void start(const RecordingPlan& plan);
    // Appends one point, written to the file at once. Throws IoError; the file then holds
    // the points written before, whole.
    void writePoint(int16_t point);
    // True when the recording has more than its planned count of points.
    bool planReached() const { return recordedCount_ > plan_.plannedCount; }
    struct Finished {
        fs::path file;        // where the recording now is
        bool renamed = false; // false: a file of the .hrm name existed, the .hr was kept
    };
    // Sets w14 and appends the comment and the last word (appendRecordingTail), closes the
    // file and renames it to .hrm without ever replacing a file. Throws IoError; the file is
    // closed in any case, and when the comment could not be written (a full disk) it is left
    // as recorded, .hr with its points, which the next start of the program finishes, unless
    // the file was gone from its folder (fileGone()).
    Finished finish(const LocalDateTime& at);
    // After a failed finish: the file was no longer in its folder (the folder or the file
    // deleted while it was recorded), so no start of the program will find it.
    bool fileGone() const { return gone_; }
    // Closes the file as it is (after a failure).
    void abandon();

    bool recording() const { return fd_ >= 0; }
    int32_t recordedCount() const { return recordedCount_; }
    int32_t plannedCount() const { return plan_.plannedCount; }
    const RecordingPlan& plan() const { return plan_; }
    // RecordingFileName: the name of the current or last file ("h12a.hr"), empty before the
    // first recording; and the file where it is now (.hr while recording, .hrm after).
    const std::string& fileName() const { return fileName_; }
    const fs::path& currentPath() const { return path_; }

private:
    RecordingPlan plan_;
    int fd_ = -1;  // the open file, locked (flock) while it is recorded
    std::string fileName_;
    fs::path path_;
    int32_t recordedCount_ = 0;
    bool gone_ = false;
};

// The preview of a channel's file: its points at a width that keeps them within 32768.
struct ChannelPreview {
    std::vector<int16_t> points;  // PreviewPoints, numbered from 1 (points[k - 1])
    int pointCount = 0;           // PreviewPointCount
    int width = 3;                // PreviewWidth
    int averagingMs = 0;          // PreviewMs (0 at start, so that the first preview uses width 3)
    int blocksDone = 0;           // PreviewBlocksDone
    double rate = 0;              // PreviewRate: the points per second the preview was read at
    int gainCode = 4;             // PreviewGainCode

    // The point k (1-based) limited to 1..pointCount; 0 for an empty preview.
    int16_t point(int k) const;
};

// LoadPreview: reads `file` into `preview` at `rate`: while it grows every word after the
// header is a sample, once finished the samples are what its tail leaves. A file that does
// not exist (yet) gives an empty preview. Throws IoError on a read failure.
void LoadPreview(const fs::path& file, bool growing, double rate, ChannelPreview& preview);

}  // namespace vk7
