// The guard around every event handler: an error ends the action and shows one error box
// naming the file and what failed, instead of escaping into the event loop.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace vk7 {

// The Russian text of the error box for an exception (Windows-1251), naming files below
// `startFolder` as the programs do ("\\data\\h1a.hrm").
std::string errorText(const std::exception& e, const std::filesystem::path& startFolder = {});

// Runs `action`; on an exception shows errorText in one box (a warning for a file the
// program refuses, RefusedFile; an error box for any other failure), naming files below
// the dialogs' start folder. Returns false when the action failed.
bool guarded(Dialogs& dialogs, const std::function<void()>& action);

}  // namespace vk7
