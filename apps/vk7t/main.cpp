// vk7t: the chromatogram processing program.
#include <QApplication>

#include "common/clock.h"
#include "common/cp1251.h"
#include "common/paths.h"
#include "platform/qt/desktop_rules.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_translation.h"
#include "platform/qt/shell_desktop.h"
#include "processing/forms/program_windows.h"

int main(int argc, char** argv) {
    vk7::chooseWindowSystem();  // X11 through XWayland on a Wayland desktop
    QApplication app(argc, argv);
    vk7::installDesktopRules(app, vk7::toQString(RU("ВК-7. Обработка.")));
    vk7::installRussianQtTranslation(app);  // Qt's own dialogs and buttons in Russian

    vk7::QtDialogs dialogs;
    vk7::SystemClock clock;
    vk7::QtPrinter printer;
    vk7::DesktopShell shell;
    // The start folder is the folder current when the program starts.
    std::unique_ptr<vk7::TForm1> form1 =
        vk7::CreateProgramWindows(vk7::StartFolder::current(), {dialogs, clock, printer, &shell});
    dialogs.setOwner(form1.get());
    form1->show();
    return app.exec();
}
