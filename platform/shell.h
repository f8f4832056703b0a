// Opening a written result file in the application the desktop associates with it
// ("open" in the shell), the word to the user where the desktop cannot, and the recorder
// that stands in for the desktop in tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vk7 {

class Dialogs;

class Shell {
public:
    virtual ~Shell() = default;
    // Asks the desktop to open the file. Where it cannot (no program for the file's type,
    // no opener), `notOpened` is called: at once, or later from the event loop when the
    // desktop's opener has given up.
    virtual void open(const std::filesystem::path& file, std::function<void()> notOpened) = 0;
};

// "Не удалось открыть файл: он сохранен в \results\prot.xlsx": the file as the program
// names its files, below the folder that holds it.
std::string notOpenedText(const std::filesystem::path& file);

// Opens a file the program has written; where the desktop cannot open it, one information
// box names it (notOpenedText). Nothing without a shell.
void showWrittenFile(Shell* shell, Dialogs& dialogs, const std::filesystem::path& file);

// Tests: records every file it is asked to open and answers `result`: false stands for a
// desktop that could not open it.
class RecordingShell : public Shell {
public:
    void open(const std::filesystem::path& file, std::function<void()> notOpened) override {
        opened.push_back(file);
        if (!result && notOpened) notOpened();
    }
    std::vector<std::filesystem::path> opened;
    bool result = true;
};

}  // namespace vk7
