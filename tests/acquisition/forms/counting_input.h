// A sound device as the window sees it in the tests on ALSA devices: every call passed on to
// the device, and the blocks the window is given counted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sound_input.h"

namespace vk7::test {

// With a `limit`, only the device's first `limit` blocks reach the window, and nothing of the
// device after them, nor its going quiet: a test device gives exactly what was fed while the
// feed lasts, stale samples after it, and the input says it has gone quiet 2 s later, at a
// moment that depends on how busy the machine is. Held at a block of the feed, the window
// shows what the test knows.
class CountingInput : public SoundInput, private SoundInputReceiver {
public:
    explicit CountingInput(SoundInput& device, std::optional<int> limit = std::nullopt)
        : device_(device), limit_(limit) {}
    // Blocks the window has been given.
    int blocks() const { return blocks_; }

    SoundOpenError open(int rate, SoundInputReceiver& window) override {
        window_ = &window;
        return device_.open(rate, *this);
    }
    void requeue() override { device_.requeue(); }
    void reset() override { device_.reset(); }
    void close() override { device_.close(); }
    uint64_t droppedBlocks() const override { return device_.droppedBlocks(); }
    uint64_t overruns() const override { return device_.overruns(); }
    std::string failureReason() const override { return device_.failureReason(); }
    std::string openedHow() const override { return device_.openedHow(); }

private:
    void blockFilled(const int16_t* frames, int frameCount) override {
        if (limit_ && blocks_ >= *limit_) return device_.requeue();
        ++blocks_;
        window_->blockFilled(frames, frameCount);
    }
    void inputFailed(const std::string& what) override { window_->inputFailed(what); }
    void inputStalled(const std::string& what) override {
        if (!limit_) window_->inputStalled(what);
    }

    SoundInput& device_;
    const std::optional<int> limit_;
    int blocks_ = 0;
    SoundInputReceiver* window_ = nullptr;
};

}  // namespace vk7::test
