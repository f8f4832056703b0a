#include "platform/sound_thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "common/cp1251.h"

namespace vk7 {

namespace {
std::atomic<bool> failStarts{false};
}  // namespace

void SoundThread::failStartsForTests(bool fail) { failStarts = fail; }

SoundThread::~SoundThread() {
    if (thread_.joinable()) thread_.detach();
}

bool SoundThread::start(std::function<void()> body, std::string* error) {
    if (thread_.joinable()) thread_.detach();
    auto done = std::make_shared<Done>();
    try {
        if (failStarts) throw std::system_error(EAGAIN, std::generic_category(), "thread");
        thread_ = std::thread([done, body = std::move(body)] {
            body();
            std::lock_guard lock(done->mutex);
            done->done = true;
            done->cv.notify_all();
        });
    } catch (const std::exception& e) {
        // std::thread reports a thread the system refuses (no memory for its stack, a limit
        // on threads reached) as an exception: here it is a result.
        if (error) *error = toCp1251(e.what());
        done_.reset();
        return false;
    }
    done_ = std::move(done);
    return true;
}

bool SoundThread::join(int timeoutMs) {
    if (!thread_.joinable()) return true;
    std::unique_lock lock(done_->mutex);
    const bool ended = done_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done_->done; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();  // in a call that does not return: it ends on its own
    done_.reset();
    return ended;
}

}  // namespace vk7
