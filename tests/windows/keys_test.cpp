// vk7t's keys typed on real window systems, from outside the program as a user types them:
// after Enter shows the peak table, Down still halves the plot's scale in the main window, on
// X11 at every scale and on a Wayland desktop.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "tests/support/wait.h"
#include "tests/windows/virtual_desktop.h"

namespace vk7 {
namespace {

// Runs the key driver (tests/windows/driver/vk7t_keys.cpp) with `env` and types, with xdotool on
// `keyDisplay`, each key it asks for. Returns what the driver printed, failing the test where it
// does not end on its own with success, Down having halved the scale after Enter.
QString typeEnterThenDown(const QProcessEnvironment& env, const QString& keyDisplay) {
    QProcess driver;
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral(VK7T_KEYS));
    QString out;
    qsizetype read = 0;  // how much of `out` was looked at for requests
    auto relayKeys = [&] {
        driver.waitForReadyRead(10);
        out += QString::fromLocal8Bit(driver.readAll());
        for (qsizetype end; (end = out.indexOf(QLatin1Char('\n'), read)) >= 0; read = end + 1) {
            const QString line = out.mid(read, end - read);
            if (!line.startsWith(QLatin1String("type "))) continue;
            QProcess xdotool;
            QProcessEnvironment keys = QProcessEnvironment::systemEnvironment();
            keys.insert(QStringLiteral("DISPLAY"), keyDisplay);
            xdotool.setProcessEnvironment(keys);
            xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), line.mid(5)});
            xdotool.waitForFinished(30000);
        }
        return driver.state() == QProcess::NotRunning;
    };
    // The driver gives up on each of its states after the test's patience and so ends on its
    // own; its keys are typed until then, however long its start and states take together.
    bool ended = false;
    for (int round = 0; round < 6 && !ended; ++round) ended = bool(test::waitUntil(relayKeys, "the key driver to end"));
    if (!ended) driver.kill(), driver.waitForFinished(30000);
    out += QString::fromLocal8Bit(driver.readAll());
    EXPECT_TRUE(ended) << "the key driver did not finish\n" << out.toStdString();
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(driver.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("\nscale halved\n"))) << out.toStdString();
    return out;
}

// Under a window manager on X11, as scaled desktops run the program.
TEST(ProgramKeys, DownAfterEnterHalvesTheScaleOnX11AtEveryScale) {
    if (const QStringList missing = test::missingTools({"Xvfb", "openbox", "xprop", "xdotool"}); !missing.isEmpty())
        GTEST_SKIP() << "needs an X server with a window manager and xdotool: " << missing.join(", ").toStdString()
                     << " not installed (packages xvfb, openbox, x11-utils, xdotool)";
    const test::VirtualDesktop desktop(QSize(1920, 1080));
    ASSERT_TRUE(desktop.problem().isEmpty()) << desktop.problem().toStdString();
    for (const char* scale : {"1", "1.5", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR ") + scale);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), desktop.display());
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        typeEnterThenDown(env, desktop.display());
    }
}

// On a Wayland desktop that offers X11 as well the program runs through XWayland, whose keys
// and windows are X11's, also where Qt's Wayland platform is installed: natively the peak table
// would take the keys that the main window needs.
TEST(ProgramKeys, DownAfterEnterHalvesTheScaleOnAWaylandDesktop) {
    if (const QStringList missing = test::missingTools({"Xvfb", "weston", "Xwayland", "xdotool"}); !missing.isEmpty())
        GTEST_SKIP() << "needs a Wayland compositor with XWayland and xdotool: " << missing.join(", ").toStdString()
                     << " not installed (packages xvfb, weston, xwayland, xdotool)";
    const test::WaylandDesktop desktop(QSize(1280, 1024));
    ASSERT_TRUE(desktop.problem().isEmpty()) << desktop.problem().toStdString();
    const QString out = typeEnterThenDown(desktop.program(), desktop.xDisplay());
    EXPECT_TRUE(out.contains(QLatin1String("platform xcb\n"))) << out.toStdString();
    // The programs it starts choose their window system as the desktop's own programs do.
    EXPECT_TRUE(out.contains(QLatin1String("children's QT_QPA_PLATFORM unset\n"))) << out.toStdString();
}

// A DISPLAY that names no running X server beside a Wayland desktop (XWayland gone, a DISPLAY
// left over from an earlier session): the program starts on Wayland instead of ending.
TEST(ProgramKeys, StartsOnWaylandWhereTheXServerDoesNotAnswer) {
    if (const QStringList missing = test::missingTools({"Xvfb", "weston", "Xwayland"}); !missing.isEmpty())
        GTEST_SKIP() << "needs a Wayland compositor with XWayland: " << missing.join(", ").toStdString()
                     << " not installed (packages xvfb, weston, xwayland)";
    const test::WaylandDesktop desktop(QSize(1280, 1024));
    ASSERT_TRUE(desktop.problem().isEmpty()) << desktop.problem().toStdString();
    QProcessEnvironment env = desktop.program();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));  // no server listens there
    QProcess driver;
    driver.setProcessEnvironment(env);
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral(VK7T_KEYS), {QStringLiteral("--platform-only")});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            driver.waitForFinished(10);
            return driver.state() == QProcess::NotRunning;
        },
        "the key driver to end"));
    const QString out = QString::fromLocal8Bit(driver.readAll());
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(driver.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("platform wayland"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("children's QT_QPA_PLATFORM unset\n"))) << out.toStdString();
}

}  // namespace
}  // namespace vk7
