// Desktops of their own for the window tests: an X server with a window manager.
#pragma once

#include <initializer_list>
#include <string>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include "tests/support/wait.h"

namespace vk7::test {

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

}  // namespace vk7::test
