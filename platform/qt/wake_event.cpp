#include "platform/qt/wake_event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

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

}  // namespace vk7
