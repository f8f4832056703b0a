/*
 * Opens a file the program has written through the shell; where the desktop cannot, one
 * information box names the file's folder and file name.
 */
#include "platform/shell.h"

#include "common/cp1251.h"
#include "common/paths.h"
#include "platform/dialogs.h"

namespace vk7 {

std::string notOpenedText(const std::filesystem::path& file) {
    return RU("Не удалось открыть файл: он сохранен в \\") + textFromPath(file.parent_path().filename()) + "\\" +
           textFromPath(file.filename());
}

void showWrittenFile(Shell* shell, Dialogs& dialogs, const std::filesystem::path& file) {
    if (!shell) return;
    shell->open(file, [&dialogs, text = notOpenedText(file)] { dialogs.info(text); });
}

}  // namespace vk7
