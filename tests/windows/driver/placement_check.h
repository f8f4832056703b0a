// Opens every window of a program on the screen this process is given and reports each
// window whose frame does not lie within the screen's available geometry, and every text a
// window shows cut (tests/support/cut_texts.h). Each window is shown twice: where it opens by
// itself and after it was moved off the bottom right corner, with the main window near that
// corner. On the offscreen platform (a screen of any size) the frame is
// Qt's; on X11 it is read back from the X server (the client window's place grown by the frame
// extents the window manager set), once the window manager has framed the window and the
// program has placed it; a window that does not come to that within the tests' patience ends
// the run with a line naming it. With a folder argument it also saves a picture of the screen
// for each window.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "common/paths.h"
#include "platform/qt/desktop_rules.h"
#include "platform/qt/window_placement.h"
#include "tests/support/cut_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace vk7::test {

inline int failures = 0;
inline int changedCount = 0;
inline int cutCount = 0;
inline QString pictures;

// The screen as the user would see it: grey, the main window, the window under test on top.
inline void savePicture(const QWidget* main, QWidget* w, const QString& name) {
    if (pictures.isEmpty()) return;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage image(screen.size(), QImage::Format_RGB32);
    image.fill(QColor(90, 90, 110));
    QPainter p(&image);
    for (const QWidget* x : {main, static_cast<const QWidget*>(w)}) {
        if (!x || !x->isVisible()) continue;
        p.fillRect(x->frameGeometry().translated(-screen.topLeft()), QColor(40, 40, 40));
        p.drawPixmap(x->geometry().topLeft() - screen.topLeft(), const_cast<QWidget*>(x)->grab());
    }
    p.end();
    image.save(pictures + QString("/%1x%2-").arg(screen.width()).arg(screen.height()) + name + ".png");
}

inline bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The output of an X tool (xwininfo, xprop) run on this process's display.
inline QString xTool(const QString& tool, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(tool, args);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A window as the X server has it: its client area and, around it, its frame.
struct XPlace {
    QRect client;
    QRect frame;
};

inline QString text(const QRect& r) { return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// Window `w` as the X server has it, in the logical pixels of Qt's geometry (the X server's
// device pixels converted as the placement converts them), or nothing while the window is not
// mapped or not framed (no frame extents, or the zeros a window manager leaves on a window it
// let go). Frame extents are left, right, top, bottom.
inline std::optional<XPlace> placeFromX(QWidget* w) {
    const QString wid = QStringLiteral("0x") + QString::number(w->winId(), 16);
    const QString info = xTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), wid});
    if (!info.contains(QLatin1String("Map State: IsViewable"))) return std::nullopt;
    auto field = [&](const char* label) -> std::optional<int> {
        const auto m = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        if (!m.hasMatch()) return std::nullopt;
        return m.captured(1).toInt();
    };
    const auto x = field("Absolute upper-left X"), y = field("Absolute upper-left Y");
    const auto width = field("Width"), height = field("Height");
    const auto extents = QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
                             .match(xTool(QStringLiteral("xprop"), {QStringLiteral("-id"), wid,
                                                                    QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (!x || !y || !width || !height || !extents.hasMatch()) return std::nullopt;
    const int left = extents.captured(1).toInt(), right = extents.captured(2).toInt();
    const int top = extents.captured(3).toInt(), bottom = extents.captured(4).toInt();
    if (left == 0 && right == 0 && top == 0 && bottom == 0) return std::nullopt;
    const QRect client = logicalFromDevice(QRect(*x, *y, *width, *height), *w->windowHandle());
    return XPlace{client, client.marginsAdded(logicalFromDevice(QMargins(left, top, right, bottom), *w->windowHandle()))};
}

// Ends a driver's run: a window did not come to a state the driver waits for.
struct GaveUp {
    std::string message;
};

// The window's frame once it is settled: Qt's at once on the offscreen platform; on X11 the
// one the X server shows once the window manager has framed the window, the program has
// placed it for that frame and the X server has the window where the program last put it.
inline QRect settledFrame(QWidget* w, const QString& name) {
    QApplication::processEvents();
    if (!onX11()) return w->frameGeometry();
    std::optional<XPlace> x;
    const auto settled = waitUntil(
        [&] {
            if (windowPlacementPending(*w)) return false;
            x = placeFromX(w);
            // Qt's window, which follows the window manager's answers (the widget keeps its
            // least size where the window manager gives a logical pixel less at 150 %), with
            // the frame that Qt reads from the window tree: while the window manager reframes
            // a window Qt may still count a frame it had a moment before.
            return x && x->client == w->windowHandle()->geometry() && x->frame == w->windowHandle()->frameGeometry();
        },
        name.toStdString() + " framed by the window manager, placed by the program and where Qt has it");
    if (!settled)
        throw GaveUp{std::string(settled.message()) +
                     QString(" (placement %1; on the X server: %2; Qt: %3)")
                         .arg(windowPlacementPending(*w) ? QStringLiteral("still waiting") : QStringLiteral("done"),
                              x ? QStringLiteral("client ") + text(x->client) + QStringLiteral(", frame ") + text(x->frame)
                                : QStringLiteral("not framed"),
                              QStringLiteral("client ") + text(w->windowHandle()->geometry()))
                         .toStdString()};
    return x->frame;
}

// Checks `w`, shown a moment ago: whole on the screen with its frame; at the size it was shown
// at (`shownAt`, where given) when that fits on the screen, since placing a window only moves
// it in or shrinks what lies outside; with `inCorner`, moved in from beyond the bottom right
// corner only as far as its frame needs, which leaves the frame at that corner (or as far
// from it as the borders of 8 pixels that the placement counts for a window not framed yet).
// At a fractional pixel ratio the window manager keeps a window's device size a multiple of
// the increment Qt announces (2 device pixels at 150 %), which may take a logical pixel off.
// No text cut, and on X11 the title as given.
inline void check(const QWidget* main, QWidget* w, const char* program, const char* how, const QSize& shownAt = {},
                  bool inCorner = false) {
    const QRect available = w->screen()->availableGeometry();
    const QString name = QString::fromLatin1(program) + "-" + w->objectName() + "-" + how;
    const QRect frame = settledFrame(w, name);
    if (!available.contains(frame)) {
        ++failures;
        std::printf("OFF SCREEN %s: frame %s, screen %s\n", qPrintable(name), qPrintable(text(frame)),
                    qPrintable(text(available)));
    }
    const QRect client = w->windowHandle() ? w->windowHandle()->geometry() : w->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QSize fits = available.size().shrunkBy(margins);
    const qreal ratio = w->windowHandle() ? w->windowHandle()->devicePixelRatio() : 1.0;
    const int rounding = ratio == std::floor(ratio) ? 0 : 1;
    if (shownAt.isValid() && shownAt.width() <= fits.width() && shownAt.height() <= fits.height() &&
        (std::abs(w->width() - shownAt.width()) > rounding || std::abs(w->height() - shownAt.height()) > rounding)) {
        ++changedCount;
        std::printf("RESIZED %s: shown at %dx%d, now %dx%d\n", qPrintable(name), shownAt.width(), shownAt.height(),
                    w->width(), w->height());
    }
    const QPoint fromCorner = available.bottomRight() - frame.bottomRight();
    if (inCorner && (fromCorner.x() < 0 || fromCorner.x() > 8 || fromCorner.y() < 0 || fromCorner.y() > 8)) {
        ++changedCount;
        std::printf("NOT IN THE CORNER %s: frame %s, screen %s\n", qPrintable(name), qPrintable(text(frame)),
                    qPrintable(text(available)));
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // laid out as it will be drawn
    std::vector<CutText> cut = cutTexts(w);
    // On X11 the title as the window manager got it: the caption alone.
    if (onX11()) {
        const QString wid = QStringLiteral("0x") + QString::number(w->winId(), 16);
        const auto m = QRegularExpression(QStringLiteral("= \"(.*)\"\\s*$"))
                           .match(xTool(QStringLiteral("xprop"), {QStringLiteral("-id"), wid, QStringLiteral("_NET_WM_NAME")}));
        // xprop writes the UTF-8 bytes other than ASCII as octal escapes under the C locale.
        QByteArray bytes;
        const QByteArray escaped = m.hasMatch() ? m.captured(1).toLatin1() : QByteArray("(none)");
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '\\' && i + 3 < escaped.size() && QByteArray("01234567").contains(escaped[i + 1])) {
                bytes += char(escaped.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else if (escaped[i] == '\\' && i + 1 < escaped.size()) {
                bytes += escaped[++i];
            } else {
                bytes += escaped[i];
            }
        }
        const QString shown = QString::fromUtf8(bytes);
        if (shown != w->windowTitle())
            cut.push_back({w->objectName().toStdString() + " (title on the X server)", shown.toStdString(), 0, 0});
    }
    for (const CutText& c : cut) {
        ++cutCount;
        std::printf("CUT %s: %s \"%s\" needs %d px, has %d\n", qPrintable(name), c.where.c_str(), c.text.c_str(), c.needs,
                    c.has);
    }
    savePicture(main, w, name);
}

// Shows `w` where it opens by itself, then moved off the bottom right corner.
inline void showEverywhere(QWidget* main, QWidget* w, const char* program) {
    w->show();
    check(main, w, program, "own", w->size());
    w->hide();
    const QRect available = w->screen()->availableGeometry();
    w->move(available.right() - 40, available.bottom() - 40);
    w->show();
    check(main, w, program, "corner", w->size(), true);
    w->hide();
}

// The driver's main: the application under the program's desktop rules and title, as its main
// sets them, a start folder with the installation data, the program's windows opened by
// `program`.
inline int runPlacementDriver(int argc, char** argv, const std::function<void(const StartFolder&)>& program,
                              const QString& programTitle) {
    // Every line reaches the test at once, so that a run ended from outside shows how far it got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    installDesktopRules(app, programTitle);
    if (argc > 1) pictures = QString::fromLocal8Bit(argv[1]);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The screen in device pixels, and the pixel ratio that makes Qt's logical pixels of them.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    std::printf("screen %dx%d at %s\n", qRound(screen.width() * ratio), qRound(screen.height() * ratio),
                qPrintable(QString::number(ratio)));
    if (onX11()) std::printf("frames read from the X server\n");
    TempDir dir;
    std::filesystem::copy(std::filesystem::path(VK7_SOURCE_DIR) / "install", dir.path(),
                          std::filesystem::copy_options::recursive);
    try {
        program(StartFolder(dir.path()));
    } catch (const GaveUp& g) {
        std::printf("GAVE UP: %s\n", g.message.c_str());
        return 1;
    }
    std::printf("%d off screen\n%d moved or resized\n%d cut texts\n", failures, changedCount, cutCount);
    return failures == 0 && changedCount == 0 && cutCount == 0 ? 0 : 1;
}

}  // namespace vk7::test
