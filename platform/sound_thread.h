// The worker thread of a sound device (the capture, the command output): started without
// letting a failure escape, and ended by a join that waits a bounded time. A device that
// hangs keeps its thread in a call that does not return: the join then leaves the thread
// running on its own, and the body holds (by its own shared pointers) whatever it uses.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vk7 {

class SoundThread {
public:
    SoundThread() = default;
    // A thread still running is left behind, as join() leaves one that does not end.
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // Runs `body` on a thread of its own. False when the system cannot start a thread
    // (nothing runs then); `error` says why, in the programs' code page.
    bool start(std::function<void()> body, std::string* error = nullptr);
    // Waits for the body to end, at most `timeoutMs`: true when it ended (or none runs),
    // false when it did not; the thread is then left behind and this object is free again.
    bool join(int timeoutMs);
    // A thread was started and has not been joined or left behind.
    bool running() const { return thread_.joinable(); }

    // For tests: while set, every start() fails as it does when the system has no thread
    // left to give.
    static void failStartsForTests(bool fail);

private:
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    std::shared_ptr<Done> done_;
    std::thread thread_;
};

}  // namespace vk7
