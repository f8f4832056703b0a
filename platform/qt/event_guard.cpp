/*
 * Turns an exception into the message shown to the user and runs actions under that rule.
 * errorText picks the text by the exception's type: a file operation's failure, a refused file, a
 * number that failed to convert, a lack of memory, else the exception's own message. guarded runs
 * an action and shows any exception it throws as a dialog instead of letting it escape.
 */
#include "platform/qt/event_guard.h"

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/paths.h"

namespace vk7 {

namespace {

// What failed, with the object's name: "Не удалось прочитать файл".
std::string failedText(const std::string& op) {
    if (op == "open") return RU("Не удалось открыть файл");
    if (op == "read") return RU("Не удалось прочитать файл");
    if (op == "write") return RU("Не удалось записать файл");
    if (op == "create") return RU("Не удалось создать файл");
    if (op == "rename") return RU("Не удалось переименовать файл");
    if (op == "replace") return RU("Не удалось заменить файл");
    if (op == "delete") return RU("Не удалось удалить файл");
    if (op == "create folder") return RU("Не удалось создать папку");
    if (op == "list") return RU("Не удалось прочитать папку");
    if (op == "number") return RU("Нет свободного номера для нового файла в папке");
    if (op == "createTemporary") return RU("Не удалось создать временный файл в папке");
    if (op == "print") return RU("Не удалось напечатать на принтере");
    // An operation not listed above gets this general text, so a new operation still yields a
    // message.
    return RU("Не удалось выполнить действие над файлом");
}

}  // namespace

std::string errorText(const std::exception& e, const std::filesystem::path& startFolder) {
    if (auto io = dynamic_cast<const IoError*>(&e)) {
        // A print failure's path is only converted; every other path is shown through shownPath,
        // relative to the start folder.
        const std::string name = io->operation() == "print" ? toCp1251(io->path())
                                                              : shownPath(startFolder, std::filesystem::path(io->path()));
        std::string text = failedText(io->operation()) + "\n" + name;
        // The detail, when there is one, goes in parentheses on a third line.
        if (!io->detail().empty()) text += "\n(" + toCp1251(io->detail()) + ")";
        return text;
    }
    if (auto refused = dynamic_cast<const RefusedFile*>(&e)) return refused->messageWith(shownPath(startFolder, refused->file()));
    if (auto conv = dynamic_cast<const ConversionError*>(&e)) {
        std::string text = "'" + conv->text() + "'" + RU(" не является числом");
        if (!conv->where().empty()) text += " (" + conv->where() + ")";
        return text;
    }
    if (dynamic_cast<const std::bad_alloc*>(&e)) return RU("Недостаточно памяти");
    return RU("Ошибка: ") + toCp1251(e.what());
}

bool guarded(Dialogs& dialogs, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const RefusedFile& e) {
        dialogs.warning(errorText(e, dialogs.startFolder()));
    } catch (const std::exception& e) {
        dialogs.error(errorText(e, dialogs.startFolder()));
    } catch (...) {
        dialogs.error(RU("Неизвестная ошибка"));
    }
    // False follows every caught exception, once its dialog has been shown.
    return false;
}

}  // namespace vk7
