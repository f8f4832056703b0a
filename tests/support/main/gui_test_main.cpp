// Test main for window tests: one QApplication (offscreen platform) for the whole run.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QApplication>

#include "platform/qt/desktop_rules.h"

// In the sanitizer build, no leak report at the end of a test: Qt and the font libraries
// keep allocations until the process ends, and a worker left behind in a hanging device is
// never freed, by design. ASAN_OPTIONS in the environment still takes precedence.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
    // Without a session (root, CI) Qt warns on every start that it has no runtime folder: give
    // it the folder it would fall back to, made with the permissions it expects.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const passwd* user = getpwuid(getuid());
        const QByteArray dir = "/tmp/runtime-" + (user ? QByteArray(user->pw_name) : QByteArray::number(getuid()));
        ::mkdir(dir.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    // The offscreen platform's own screen (800 x 600) is smaller than any lab's desktop, and
    // the window placement would shrink the windows to it: the tests get a 1280 x 1024 screen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QByteArray screenFile;
    if (platform.isEmpty() || platform == "offscreen") {
        screenFile = qgetenv("XDG_RUNTIME_DIR") + "/vk7-test-screen-" + QByteArray::number(getpid()) + ".json";
        if (FILE* f = std::fopen(screenFile.constData(), "w")) {
            std::fputs("{ \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": 1280, \"height\": 1024, "
                       "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }",
                       f);
            std::fclose(f);
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screenFile);
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    if (!screenFile.isEmpty()) std::remove(screenFile.constData());  // read once, at the start
    vk7::installDesktopRules(app);  // every window under the programs' own rules
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
