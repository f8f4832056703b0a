// Error types shared by both programs: a failed file operation, a failed conversion and a
// file that the program refuses for a reason of its own.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vk7 {

// A file operation that failed. `operation` says what was attempted ("open", "read",
// "write", "create", "create folder", "rename", "replace", "delete", "list", "number", "print",
// "createTemporary"), `path` names the file, or the folder for "list", "number" and
// "createTemporary" (UTF-8), and `detail` the reason (UTF-8, in Russian where the program
// gives it: systemReason()).
class IoError : public std::runtime_error {
public:
    IoError(std::string operation, std::string path, std::string detail = {});
    const std::string& operation() const { return operation_; }
    const std::string& path() const { return path_; }
    const std::string& detail() const { return detail_; }

private:
    std::string operation_;
    std::string path_;
    std::string detail_;
};

// A text that had to be a number and was not (strict integer lines of settings files).
class ConversionError : public std::runtime_error {
public:
    ConversionError(std::string text, std::string where = {});
    const std::string& text() const { return text_; }
    const std::string& where() const { return where_; }

private:
    std::string text_;
    std::string where_;
};

// A file that the program does not take or does not change, for a reason of its own (not a
// chromatogram; changed on disk since it was read). The message is `before` + the file's
// name as the program shows it + `after` (Windows-1251), shown in a warning box.
class RefusedFile : public std::runtime_error {
public:
    RefusedFile(std::filesystem::path file, std::string before, std::string after);
    const std::filesystem::path& file() const { return file_; }
    // The message with the file named by `name` (Windows-1251).
    std::string messageWith(const std::string& name) const { return before_ + name + after_; }

private:
    std::filesystem::path file_;
    std::string before_;
    std::string after_;
};

// The reason of a failed system call in Russian (UTF-8), whatever the process locale; the
// system's own words for a cause the program does not name itself.
std::string systemReason(int error);

}  // namespace vk7
