// Desktops of their own for the window tests: an X server with a window manager, and a Wayland
// compositor that shows its windows in an X server's window and offers X11 through XWayland.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace vk7::test {

// The programs of `tools` that are not installed (on the PATH): a desktop test skips without them.
inline QStringList missingTools(std::initializer_list<const char*> tools) {
    QStringList missing;
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) missing << QString::fromLatin1(tool);
    return missing;
}

// Starts Xvfb with a screen of `size` on a display that it picks free and returns the display
// (":N") once the server accepts clients; nothing, with the reason in `problem`, where it did
// not start.
inline QString startXvfb(QProcess& xvfb, QSize size, QString& problem) {
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QString("%1x%2x24").arg(size.width()).arg(size.height()),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // Xvfb writes the display's number once it accepts clients.
    QByteArray number;
    const auto started = waitUntil(
        [&] {
            xvfb.waitForReadyRead(10);
            number += xvfb.readAllStandardOutput();
            return number.contains('\n') || xvfb.state() == QProcess::NotRunning;
        },
        "Xvfb to take a display");
    if (!number.contains('\n')) {
        problem = QString::fromStdString(started ? std::string("Xvfb ended") : started.message()) + ": " +
                  QString::fromLocal8Bit(xvfb.readAllStandardError());
        return {};
    }
    return QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

// Ends the processes of a desktop, the last started first.
inline void stopAll(std::initializer_list<QProcess*> processes) {
    for (QProcess* p : processes) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(30000)) p->kill(), p->waitForFinished(30000);
    }
}

// An X server of its own on a display that Xvfb picks free (tests run in parallel), with the
// openbox window manager on it, which frames every window with a title bar and borders. Where
// X servers of other tests come and go, openbox now and then fails to open a display number
// that was freed a moment before (the old server's clean-up and the new server's start
// overlap): the desktop is then started once more, on another display.
class VirtualDesktop {
public:
    explicit VirtualDesktop(QSize size) {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const bool displayLost = !start(size);
            if (problem_.isEmpty() || !displayLost) return;
            stop();
        }
    }
    ~VirtualDesktop() { stop(); }
    const QString& display() const { return display_; }
    const QString& problem() const { return problem_; }

private:
    // Starts the server and the window manager; false where openbox could not connect to the
    // server. A failure is told in problem().
    bool start(QSize size) {
        problem_.clear();
        display_ = startXvfb(xvfb_, size, problem_);
        if (display_.isEmpty()) return true;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        openbox_.setProcessEnvironment(env);
        openbox_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The window manager is running once it announces itself on the root window.
        QString answer;
        const auto managing = test::waitUntil(
            [&] {
                if (openbox_.state() == QProcess::NotRunning) return true;
                QProcess xprop;
                xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display_, QStringLiteral("-root"),
                                                      QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                xprop.waitForFinished(30000);
                answer = QString::fromLocal8Bit(xprop.readAllStandardOutput() + xprop.readAllStandardError()).trimmed();
                return answer.contains(QLatin1String("window id"));
            },
            "openbox to take the screen of display " + display_.toStdString());
        if (managing && openbox_.state() != QProcess::NotRunning) return true;
        const bool ended = openbox_.state() == QProcess::NotRunning;
        problem_ = (ended ? QString("openbox ended with code %1 on display %2").arg(openbox_.exitCode()).arg(display_)
                          : QString::fromStdString(managing.message())) +
                   QStringLiteral("; xprop said: ") + answer + QStringLiteral("; openbox said: ") +
                   QString::fromLocal8Bit(openbox_.readAllStandardOutput() + openbox_.readAllStandardError());
        return !ended;
    }

    void stop() { stopAll({&openbox_, &xvfb_}); }

    QProcess xvfb_, openbox_;
    QString display_, problem_;
};

// A Wayland desktop of its own: the weston compositor, its output a window on an X server of
// its own (Xvfb, no window manager, so that the keys typed there go to weston), offering X11 to
// its programs through XWayland. A program started with program() sees the desktop as a
// Wayland session with X11 beside it; keys typed on xDisplay() reach the window that weston
// gives the keyboard.
class WaylandDesktop {
public:
    explicit WaylandDesktop(QSize size) {
        xDisplay_ = startXvfb(xvfb_, size, problem_);
        if (xDisplay_.isEmpty()) return;
        // Wayland's sockets live in the user's runtime folder, which only its owner may open.
        std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        socket_ = QString("wl-vk7-test-%1").arg(QCoreApplication::applicationPid());
        const QString log = QString::fromStdString((runtime_.path() / "weston.log").string());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), xDisplay_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.path().string()));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        weston_.setProcessEnvironment(env);
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        // The software renderer: an X server without GL.
        weston_.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
                       QStringLiteral("--xwayland"), QStringLiteral("--no-config"), QStringLiteral("--socket=") + socket_,
                       QString("--width=%1").arg(size.width()), QString("--height=%1").arg(size.height()),
                       QStringLiteral("--log=") + log});
        // weston says on which display XWayland takes X11 clients once it listens there.
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        QString said;
        const auto ready = waitUntil(
            [&] {
                QFile file(log);
                if (file.open(QIODevice::ReadOnly)) said = QString::fromLocal8Bit(file.readAll());
                if (const auto m = listening.match(said); m.hasMatch()) xwayland_ = m.captured(1);
                return (!xwayland_.isEmpty() && std::filesystem::exists(runtime_.path() / socket_.toStdString())) ||
                       weston_.state() == QProcess::NotRunning;
            },
            "weston to offer Wayland and X11 on display " + xDisplay_.toStdString());
        if (!ready || weston_.state() == QProcess::NotRunning)
            problem_ = QString::fromStdString(ready ? std::string("weston ended") : ready.message()) +
                       QStringLiteral("; weston said: ") + said + QString::fromLocal8Bit(weston_.readAll());
    }
    ~WaylandDesktop() { stopAll({&weston_, &xvfb_}); }

    const QString& problem() const { return problem_; }
    const QString& xDisplay() const { return xDisplay_; }
    // The environment of a program started on the desktop as a Wayland desktop starts it: no
    // window system chosen by QT_QPA_PLATFORM.
    QProcessEnvironment program() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.path().string()));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
        env.insert(QStringLiteral("DISPLAY"), xwayland_);
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        return env;
    }

private:
    TempDir runtime_;
    QProcess xvfb_, weston_;
    QString xDisplay_, socket_, xwayland_, problem_;
};

}  // namespace vk7::test
