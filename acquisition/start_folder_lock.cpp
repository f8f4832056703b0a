#include "acquisition/start_folder_lock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vk7 {

bool StartFolderLock::take(const fs::path& folder) {
    release();
    // The folder itself is locked: no file is made for it, and a folder reached by another
    // name (a link) is the same folder.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return true;
    }
    const bool another = errno == EWOULDBLOCK;
    ::close(fd);
    return !another;
}

void StartFolderLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace vk7
