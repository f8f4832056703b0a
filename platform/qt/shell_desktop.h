// The shell of the programs: the desktop's opener (xdg-open) opens a file in its associated
// application; its exit status says whether it could.
#pragma once

#include "platform/shell.h"

namespace vk7 {

class DesktopShell : public Shell {
public:
    void open(const std::filesystem::path& file, std::function<void()> notOpened) override;
};

}  // namespace vk7
