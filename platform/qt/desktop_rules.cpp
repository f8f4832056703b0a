#include "platform/qt/desktop_rules.h"

#include <QApplication>

#include "platform/qt/cell_text_tips.h"
#include "platform/qt/focus_rules.h"
#include "platform/qt/window_placement.h"

namespace vk7 {

namespace {

const char* const kTitleProperty = "vk7ProgramTitle";
const char* const kInstalledProperty = "vk7DesktopRules";

bool x11Chosen = false;  // chooseWindowSystem set QT_QPA_PLATFORM


}  // namespace

void chooseWindowSystem() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY")) return;
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
    if (!wayland) return;
    // Wayland after X11: where DISPLAY names an X server that does not answer (XWayland gone,
    // a DISPLAY left over from an earlier session), the program starts on Wayland rather than
    // not at all.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    x11Chosen = true;
}

void installDesktopRules(QApplication& app, const QString& title) {
    if (x11Chosen) {
        qunsetenv("QT_QPA_PLATFORM");
        x11Chosen = false;
    }
    if (!title.isEmpty()) app.setProperty(kTitleProperty, title);
    // Each rule is one event filter of the application: installed once.
    if (app.property(kInstalledProperty).toBool()) return;
    app.setProperty(kInstalledProperty, true);
    installWindowPlacement(app);
    installFocusRules(app);
    installCellTextTips(app);
}

QString programTitle() {
    const QString title = qApp ? qApp->property(kTitleProperty).toString() : QString();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

}  // namespace vk7
