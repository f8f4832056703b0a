/*
 * Builds the messages of the three error types from their parts and keeps the parts for the
 * caller. It also turns common errno values into fixed Russian reasons and falls back to the C
 * library's text for any other value.
 */
#include "common/errors.h"

#include <cerrno>
#include <cstring>

#include "common/cp1251.h"
#include "common/paths.h"

namespace vk7 {

// A detail is appended after ": " only when given. For example "open", "a.txt", "нет прав доступа"
// gives "open a.txt: нет прав доступа", and an empty detail gives just "open a.txt".
IoError::IoError(std::string operation, std::string path, std::string detail)
    : std::runtime_error(operation + " " + path + (detail.empty() ? std::string() : ": " + detail)),
      operation_(std::move(operation)),
      path_(std::move(path)),
      detail_(std::move(detail)) {}

// With an empty `where` the message ends at "is not a number", with no parenthesis.
ConversionError::ConversionError(std::string text, std::string where)
    : std::runtime_error("'" + text + "' is not a number" + (where.empty() ? std::string() : " (" + where + ")")),
      text_(std::move(text)),
      where_(std::move(where)) {}

// The message is assembled from Windows-1251 parts and converted to UTF-8 for what().
// messageWith() rebuilds it unconverted from the same `before_` and `after_`.
RefusedFile::RefusedFile(std::filesystem::path file, std::string before, std::string after)
    : std::runtime_error(toUtf8(before + textFromPath(file) + after)),
      file_(std::move(file)),
      before_(std::move(before)),
      after_(std::move(after)) {}

std::string systemReason(int error) {
    switch (error) {
        case EACCES: return "нет прав доступа";
        case EPERM: return "операция не разрешена";
        case ENOENT: return "нет такого файла или папки";
        case ENOSPC: return "нет места на диске";
        case EDQUOT: return "исчерпана дисковая квота";
        case EROFS: return "диск только для чтения";
        case EEXIST: return "файл уже существует";
        case EISDIR: return "это папка, а не файл";
        case ENOTDIR: return "часть пути не является папкой";
        case ENAMETOOLONG: return "слишком длинное имя";
        case EIO: return "ошибка ввода-вывода";
        case EBUSY: return "файл занят";
        // EMFILE is the process's limit and ENFILE the system's; both get one text.
        case EMFILE:
        case ENFILE: return "открыто слишком много файлов";
        case EXDEV: return "файлы на разных дисках";
        // ETXTBSY gets the same words as EBUSY.
        case ETXTBSY: return "файл занят";
        case ELOOP: return "слишком много символических ссылок";
        case EFBIG: return "файл слишком большой";
        case ENOTEMPTY: return "папка не пуста";
        case ENOMEM: return "недостаточно памяти";
        // Any value not listed gets strerror's wording, which is not fixed in Russian like the
        // cases above.
        default: return std::strerror(error);
    }
}

}  // namespace vk7
