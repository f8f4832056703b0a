// Recordings cut short (the program killed, the power gone, a disk that was full when the
// recording ended): at its start the program finishes every h<N><letter>.hr that no running
// recording holds, with every point it holds, as the recording itself would have.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/paths.h"

namespace vk7 {

// A recording that was cut short and what the start of the program did with it.
struct InterruptedRecording {
    fs::path file;           // the h<N><letter>.hr found
    fs::path finished;       // the .hrm it became; empty when it stays as it is
    int32_t points = 0;      // the points it holds
    bool removed = false;    // it held no whole point and was removed
    std::string failure;     // why it could not be finished (it stays .hr, whole)
};

// Finishes every h<N><letter>.hr in `folder` (any case) that no running recording holds:
// a half-written last point is dropped, the comment of the channel (`channelName` of the
// file's letter) with the time the file was last written and the last word 0 are appended
// after the points as written, w14 is set, and the file is renamed to .hrm, under the next
// free number when that name is taken: no file is ever replaced. A file whose finish was
// cut short after its comment (w14 set, or a comment of the time the file was last written
// with w14 still 0) is only completed and renamed; one whose rename left it under both
// names keeps the .hrm. A file without a whole point is removed. Returns what was done, file by
// file; a folder that cannot be listed gives nothing.
std::vector<InterruptedRecording> FinishInterruptedRecordings(const fs::path& folder,
                                                              const std::function<std::string(char letter)>& channelName);

}  // namespace vk7
