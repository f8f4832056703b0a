// The wake-up of a thread that waits for a sound device (capture or playback): an eventfd
// that signal() sets from any thread, so that a wait for the device (waitAlsaPcm) returns at
// once, until clear(). It belongs to what the waiting thread holds, so that it is never
// closed under a wait.
#pragma once

namespace vk7 {

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void signal();
    void clear();
    // Waits at most `timeoutMs` for the signal (left set); whether it came. Without a
    // descriptor the wait is a sleep.
    bool wait(int timeoutMs) const;
    // The descriptor to wait on; -1 when none could be made (a wait then ends only with its
    // time-out).
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace vk7
