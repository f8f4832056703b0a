// One acquisition program per start folder: the program holds a lock on its start folder
// while it runs, which the system lets go when the program ends, however it ends. A second
// program would number its files from the same data folders and take the first one's
// recordings for recordings cut short.
#pragma once

#include "common/paths.h"

namespace vk7 {

class StartFolderLock {
public:
    StartFolderLock() = default;
    ~StartFolderLock() { release(); }
    StartFolderLock(const StartFolderLock&) = delete;
    StartFolderLock& operator=(const StartFolderLock&) = delete;

    // Takes the lock of `folder`. False only when another program holds it: a folder that
    // cannot be locked at all (a file system without locks, a folder that cannot be opened)
    // refuses nobody. The lock is not passed on to programs this one starts.
    bool take(const fs::path& folder);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace vk7
