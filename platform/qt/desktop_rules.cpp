#include "platform/qt/desktop_rules.h"

#include <QApplication>

#include "platform/qt/cell_text_tips.h"
#include "platform/qt/focus_rules.h"
#include "platform/qt/window_placement.h"

namespace vk7 {

namespace {

const char* const kTitleProperty = "vk7ProgramTitle";

}  // namespace

void installDesktopRules(QApplication& app, const QString& title) {
    installWindowPlacement(app);
    installFocusRules();
    installCellTextTips(app);
    if (!title.isEmpty()) app.setProperty(kTitleProperty, title);
}

QString programTitle() {
    const QString title = qApp ? qApp->property(kTitleProperty).toString() : QString();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

}  // namespace vk7
