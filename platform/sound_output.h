// Sound-card output: a continuous 16-bit stereo stream written in blocks, the writer
// blocking while two blocks are queued; the device says how much of it has been played.
// The box commands are played through it.
#pragma once

#include <cstdint>
#include <string>

namespace vk7 {

// The writer is a thread of its own that may outlive the windows (a device that hangs keeps
// it in a write): it holds the output through a shared pointer, as the program does.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Opens the output at `rate` frames per second, two channels, 16 bits; false when there
    // is no output device or it does not open.
    virtual bool open(int rate) = 0;
    // Blocks while two blocks of `frameCount` frames are queued (the one playing counts).
    // False when the device has failed for good (it was lost): failureReason() says why.
    virtual bool waitForRoom(int frameCount) = 0;
    // Queues `frameCount` interleaved frames (left, right); blocks while two are queued.
    // False when the device has failed for good: nothing written then or later is played.
    virtual bool write(const int16_t* frames, int frameCount) = 0;
    // On the writer's thread: the frames the device has played since the open by its own
    // account (what was written less what it still holds; for a device that takes data
    // faster than it could play it, no more than the clock allows); -1 when it cannot say.
    virtual int64_t playedFrames() { return -1; }
    // On the writer's thread: waits until playedFrames() reaches `frames`, at most
    // `timeoutMs`; an interrupt or a failure ends the wait. Whether they have been played.
    virtual bool waitUntilPlayed(int64_t frames, int timeoutMs) {
        (void)timeoutMs;
        return playedFrames() >= frames;
    }
    // From another thread: a write that waits returns at once, and so do the later ones,
    // until the next open. An interrupted write is no failure.
    virtual void interrupt() {}
    // Stops the output, drops what is queued, and closes the device.
    virtual void close() = 0;
    // After an open, for the diagnostics: a note when the device holds more than two of the
    // writer's blocks (what is written then plays later than two blocks); empty otherwise.
    virtual std::string bufferNote() const { return {}; }
    // On the writer's thread, after a wait or a write returned false: the device and ALSA's
    // reason ("Устройство default: ...").
    virtual std::string failureReason() const { return {}; }
};

}  // namespace vk7
