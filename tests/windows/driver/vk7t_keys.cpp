// vk7t's main window keeps the keys while its tool windows show, with keys typed on the real
// window system: the window system is chosen as the program's main chooses it, the program
// opens a chromatogram, and the test (tests/windows) types from outside each key that the
// driver asks for with a line "type <key>". A key is asked for again every few seconds while
// its effect has not come: a compositor may give the keyboard to a window a moment after X11
// has it there, and a key typed in between goes nowhere. The driver prints each state as it
// comes:
//   platform <name>     the window system in use
//   children's QT_QPA_PLATFORM <value, or unset>
//                       what a program that vk7t starts finds there
//   ready               the main window has the keyboard; Enter
//   peak table exposed  the window system shows the table
//   peak table shown    the main window has the keyboard still; Down
//   scale halved        the plot's vertical scale is half of it
// and ends with 0; a state that does not come ends the run with a line naming it. With the
// argument --platform-only it ends after the first line.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QWindow>

#include "platform/qt/desktop_rules.h"
#include "processing/forms/table.h"
#include "tests/support/program_fixture.h"
#include "tests/support/wait.h"

using namespace vk7;

namespace {

bool reached(const ::testing::AssertionResult& r, const char* line) {
    if (!r) {
        std::printf("GAVE UP: %s\n", r.message());
        return false;
    }
    std::printf("%s\n", line);
    return true;
}

// Asks for `key` until done() holds, again every few seconds.
template <class Done>
::testing::AssertionResult typedUntil(const char* key, Done done, const std::string& what) {
    QElapsedTimer since;
    since.start();
    std::printf("type %s\n", key);
    return test::waitUntil(
        [&] {
            if (done()) return true;
            if (since.elapsed() > 3000) {
                std::printf("type %s\n", key);
                since.restart();
            }
            return false;
        },
        what);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    chooseWindowSystem();
    QApplication app(argc, argv);
    installDesktopRules(app, QString::fromUtf8("ВК-7. Обработка."));
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    const QProcessEnvironment children = QProcessEnvironment::systemEnvironment();
    std::printf("children's QT_QPA_PLATFORM %s\n",
                children.contains(QStringLiteral("QT_QPA_PLATFORM"))
                    ? qPrintable(children.value(QStringLiteral("QT_QPA_PLATFORM")))
                    : "unset");
    if (QApplication::arguments().contains(QStringLiteral("--platform-only"))) return 0;

    test::ProgramFixture program;
    program.start();
    program.openOne(program.dir.path() / "DATA" / "h1a.hrm");
    TForm1* main = program.form.get();
    const double zoom = program.st().View.VerticalZoom;
    auto keyboardInMain = [&] {
        return main->windowHandle() && QGuiApplication::focusWindow() == main->windowHandle();
    };
    auto keyboardIn = [](QWidget* w) { return "the keyboard in " + w->objectName().toStdString(); };
    main->activateWindow();
    if (!reached(test::waitUntil(keyboardInMain, keyboardIn(main)), "ready")) return 1;

    // The table counts as shown once the window system shows it, has heard of its first
    // picture and has answered everything it was sent before: a window system that gives the
    // keyboard to a window it shows has done so by then.
    QWidget* table = program.table;
    if (!reached(typedUntil(
                     "Return", [&] { return table->isVisible() && table->windowHandle()->isExposed(); },
                     "the peak table shown after Enter"),
                 "peak table exposed"))
        return 1;
    QApplication::processEvents();
    QGuiApplication::sync();
    if (!reached(test::waitUntil(keyboardInMain, keyboardIn(main) + " beside the peak table"), "peak table shown"))
        return 1;
    // Down halves the scale down to its least, half of the scale at the start.
    if (!reached(typedUntil("Down", [&] { return program.st().View.VerticalZoom == zoom / 2; },
                            "Down to halve the plot's vertical scale"),
                 "scale halved"))
        return 1;
    return 0;
}
