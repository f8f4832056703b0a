/*
 * Wraps a non-blocking eventfd: signal() adds one to its counter, clear() reads the counter back
 * to zero, and wait() polls for readability, so one signal ends every wait at once until cleared.
 */
#include "platform/qt/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace vk7 {

WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeEvent::signal() {
    if (fd_ < 0) return;
    const uint64_t one = 1;
    (void)!::write(fd_, &one, sizeof one);
}

void WakeEvent::clear() {
    if (fd_ < 0) return;
    uint64_t count = 0;
    (void)!::read(fd_, &count, sizeof count);
}

bool WakeEvent::wait(int timeoutMs) const {
    if (fd_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    int r;
    // A signal interrupting poll restarts the whole time-out rather than counting as a wake-up.
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace vk7
