// The sound-card output through ALSA: the playback device the user configured (`default`
// unless told otherwise), 2 channels, 16 bits, at the exact rate where the device allows it,
// else through the plug layer's conversion. The device holds two buffers of the writer's
// size (at most: a device that cannot go that low holds what it can, and bufferNote() says
// so), so what is written plays within about two buffers; a write waits while two are
// queued, and interrupt() ends the wait at once. A device that takes data faster than it
// could play it (ALSA's `null`, a stream that does not run) is held to the clock instead: what
// is written runs at most the device buffer ahead of the time since the first write, and
// counts as played as the clock goes. A device that fails for good (unplugged: ALSA cannot
// recover it, or it cannot be waited for) ends every later wait and write with false until
// the next open.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/qt/wake_event.h"
#include "platform/sound_output.h"

typedef struct _snd_pcm snd_pcm_t;

namespace vk7 {

class AlsaSoundOutput : public SoundOutput {
public:
    // `device` is the ALSA PCM name; `bufferFrames` the size of the writer's buffers.
    explicit AlsaSoundOutput(std::string device = "default", int bufferFrames = 8192);
    ~AlsaSoundOutput() override;
    AlsaSoundOutput(const AlsaSoundOutput&) = delete;
    AlsaSoundOutput& operator=(const AlsaSoundOutput&) = delete;

    bool open(int rate) override;
    bool waitForRoom(int frameCount) override;
    bool write(const int16_t* frames, int frameCount) override;
    int64_t playedFrames() override;
    bool waitUntilPlayed(int64_t frames, int timeoutMs) override;
    void interrupt() override;
    void close() override;
    std::string bufferNote() const override;
    std::string failureReason() const override { return failure_; }
    // The device buffer granted at the last open, in frames.
    unsigned long bufferFramesGranted() const { return granted_; }

    // The reason of the last failed open, from ALSA.
    const std::string& lastError() const { return lastError_; }
    bool converted() const { return converted_; }
    // Underruns recovered (the writer fell behind the device).
    uint64_t underruns() const { return underruns_; }

private:
    // The device has failed for good with ALSA's `error`.
    bool fail(int error);
    // What the device says it has played: written less its delay (all of it after an
    // underrun, when it holds nothing).
    int64_t devicePlayed();
    // What the clock allows to have been played since the first write.
    int64_t clockPlayed() const;
    // The device is seen to hold data it has not played: the clock starts again from what
    // it says, so that it never falls behind a device that runs a little fast.
    void followDevice();

    std::string device_;
    int bufferFrames_;
    std::string lastError_;
    // Set by the writer when the device fails; read by it.
    std::string failure_;
    bool failed_ = false;
    bool converted_ = false;
    int rate_ = 0;
    unsigned long granted_ = 0;
    snd_pcm_t* pcm_ = nullptr;
    std::atomic<bool> interrupted_{false};
    // Signalled by interrupt(), so that a wait for the device ends at once.
    WakeEvent wake_;
    std::atomic<uint64_t> underruns_{0};
    // Frames written since the open, and the clock that holds a device which does not pace
    // the writer: from `clockBase_` on, `clockFrames_` plus the time since then.
    int64_t written_ = 0;
    bool clockRunning_ = false;
    std::chrono::steady_clock::time_point clockBase_;
    int64_t clockFrames_ = 0;
};

}  // namespace vk7
