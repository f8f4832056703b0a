#include "platform/qt/window_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSizeF>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace vk7 {

QRect placeWithin(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum) {
    const QRect outer = client.marginsAdded(frame);
    const QSize least = minimum.grownBy(frame);
    const int width = std::max(std::min(outer.width(), available.width()), least.width());
    const int height = std::max(std::min(outer.height(), available.height()), least.height());
    // A window that cannot be made small enough keeps its title bar and left border on the
    // screen.
    const int x = std::max(available.left(), std::min(outer.x(), available.left() + available.width() - width));
    const int y = std::max(available.top(), std::min(outer.y(), available.top() + available.height() - height));
    return QRect(x, y, width, height).marginsRemoved(frame);
}

// The X server counts device pixels, Qt's windows and screens logical ones: the device pixels
// of a screen's own, counted from its top left corner, divided by the window's pixel ratio
// (QT_SCALE_FACTOR, QT_FONT_DPI, the desktop's Xft.dpi). Each value rounds to the nearest
// logical pixel, as Qt rounds a window's geometry and frame margins, so that a window's place
// from the X server is the one Qt reports for it.
QRect logicalFromDevice(const QRect& device, const QWindow& window) {
    const qreal ratio = window.devicePixelRatio();
    if (ratio == 1.0) return device;
    const QPoint origin = window.screen() ? window.screen()->geometry().topLeft() : QPoint();
    const QPointF topLeft = QPointF(device.topLeft() - origin) / ratio + QPointF(origin);
    return QRect(topLeft.toPoint(), (QSizeF(device.size()) / ratio).toSize());
}

QMargins logicalFromDevice(const QMargins& device, const QWindow& window) {
    const qreal ratio = window.devicePixelRatio();
    if (ratio == 1.0) return device;
    return QMargins(qRound(device.left() / ratio), qRound(device.top() / ratio), qRound(device.right() / ratio),
                    qRound(device.bottom() / ratio));
}

namespace {

// The least frame counted for a window that the window manager has not framed yet: a title bar
// and borders as large as the usual X11 window managers draw them.
constexpr QMargins kDefaultFrame(8, 40, 8, 8);

QMargins largestOf(const QMargins& a, const QMargins& b) {
    return QMargins(std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
                    std::max(a.bottom(), b.bottom()));
}

QScreen* screenOfMainWindow(const QWidget* window) {
    if (const QWidget* parent = window->parentWidget()) return parent->window()->screen();
    if (QScreen* s = QGuiApplication::screenAt(window->frameGeometry().center())) return s;
    return QGuiApplication::primaryScreen();
}

bool isPlacedWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

// ------------------------------------------------------------------ the X server's own word

// What the X server has for a top-level window of the program: where its client area lies on
// the screen, whether it is shown, and the frame extents the window manager set on it, all in
// Qt's logical pixels, the one unit of the placement. Qt's own idea of both lags behind while
// the window manager takes a window over (a move that the window manager reports late, a frame
// guessed from the window tree while it is being reparented), so the placement asks the server.
struct XWindowState {
    QRect client;
    bool viewable = false;
    QMargins frame;  // none (all zero) until the window manager has framed the window
};

xcb_connection_t* xConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// On X11 the window manager frames a window (and places one that asked for no place) only
// once it maps it. Elsewhere (the offscreen platform, Wayland's own decorations) what Qt
// reports is what is shown.
bool frameComesLate() { return xConnection() != nullptr; }

template <class T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t frameExtentsAtom(xcb_connection_t* c) {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        static const char name[] = "_NET_FRAME_EXTENTS";
        const XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
        if (reply) atom = reply->atom;
    }
    return atom;
}

std::optional<XWindowState> xWindowState(const QWindow* window) {
    xcb_connection_t* c = xConnection();
    if (!c || !window) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = frameExtentsAtom(c);
    const auto attributesAsked = xcb_get_window_attributes(c, id);
    const auto geometryAsked = xcb_get_geometry(c, id);
    const auto frameAsked = xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4);
    const XReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesAsked, nullptr),
                                                               &std::free);
    const XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr), &std::free);
    const XReply<xcb_get_property_reply_t> frame(xcb_get_property_reply(c, frameAsked, nullptr), &std::free);
    if (!attributes || !geometry) return std::nullopt;
    const XReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0), nullptr), &std::free);
    if (!origin) return std::nullopt;
    XWindowState state;
    state.client = logicalFromDevice(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height), *window);
    state.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (frame && frame->type == XCB_ATOM_CARDINAL && frame->format == 32 && xcb_get_property_value_length(frame.get()) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(frame.get()));
        // left, right, top, bottom; a window manager lets a window go with all four zero
        if (v[0] < 1000 && v[1] < 1000 && v[2] < 1000 && v[3] < 1000)
            state.frame = logicalFromDevice(QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])), *window);
    }
    return state;
}

// How long after a window is shown the placement waits at most for the window manager to
// frame it and report its place. A window manager that frames nothing (or no window manager
// at all) leaves the frame unknown; the window then keeps the place fitted when it was shown.
constexpr int kSettleMs = 10000;
// How often a window that waits for its frame is looked at again: the window manager sets the
// frame's extents without a geometry change that Qt would report.
constexpr int kSettlePollMs = 50;

// Fits every window that is shown and a shown window whose size changes, counting the frame the
// window manager adds.
//
// On X11 the window manager frames a window only after it was shown, places it where the
// program gave no position, and reports moves late: while it takes a window over, Qt may still
// hear of a place the window had before, and a resize then sends that stale place along as a
// request the window manager obeys. So from its showing until it lies on the screen with its
// real frame, a window is fitted from what the X server has (its client area and the window
// manager's frame extents), on every move, resize and exposure the window manager causes and
// on a short poll; the window manager's answer is awaited each time before the window counts
// as placed.
class WindowPlacement : public QObject {
public:
    explicit WindowPlacement(QObject* parent) : QObject(parent) {
        poll_.setInterval(kSettlePollMs);
        connect(&poll_, &QTimer::timeout, this, [this] {
            const QList<QWindow*> windows = settling_.keys();
            for (QWindow* window : windows) settle(window);
        });
    }

    bool pending(const QWidget* w) const { return w->windowHandle() && settling_.contains(w->windowHandle()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            const auto s = settling_.find(window);
            if (s != settling_.end()) {
                s->heardFromWindowManager = true;
                settle(window);
            }
            return QObject::eventFilter(watched, event);
        }
        if (!watched->isWidgetType() ||
            (type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move && type != QEvent::Hide))
            return QObject::eventFilter(watched, event);
        auto* w = static_cast<QWidget*>(watched);
        if (!isPlacedWindow(w)) return QObject::eventFilter(watched, event);
        QWindow* window = w->windowHandle();
        if (type == QEvent::Hide) {
            if (window) settling_.remove(window);
            return QObject::eventFilter(watched, event);
        }
        if (type == QEvent::Show) {
            const bool shownBefore = shownBefore_.contains(w);
            if (!shownBefore) {
                shownBefore_.insert(w);
                connect(w, &QObject::destroyed, this, [this, w] { shownBefore_.remove(w); });
            }
            // Before the window manager has it, the window is where the program put it (or
            // nowhere yet, where the window manager will choose).
            const bool placeKnown = !frameComesLate() || shownBefore || w->testAttribute(Qt::WA_Moved);
            if (frameComesLate() && window) {
                settling_.insert(window, Settling{w, QDeadlineTimer(kSettleMs), placeKnown});
                poll_.start();
            }
            fit(w, placeKnown ? std::optional<QRect>(w->geometry()) : std::nullopt, frameOf(w));
            return QObject::eventFilter(watched, event);
        }
        const auto s = window ? settling_.find(window) : settling_.end();
        if (s == settling_.end()) {
            if (type == QEvent::Resize && w->isVisible()) fit(w, w->geometry(), frameOf(w));
        } else if (event->spontaneous()) {
            s->heardFromWindowManager = true;
            settle(window);
        } else if (type == QEvent::Resize && !s->heardFromWindowManager) {
            // The program resized the window before the window manager reported anything:
            // Qt's place is still the program's own.
            fit(w, s->placeKnown ? std::optional<QRect>(w->geometry()) : std::nullopt, frameOf(w));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Settling {
        QPointer<QWidget> widget;
        QDeadlineTimer giveUp;
        bool placeKnown = false;              // the program gave the window its place
        bool heardFromWindowManager = false;  // a move, resize or exposure came from outside
    };

    // The frame of a window as far as it is known: the window manager's extents on X11, else
    // Qt's; a window not framed yet counts the largest frame seen on the program's windows.
    QMargins frameOf(const QWidget* w) {
        if (w->windowFlags().testFlag(Qt::FramelessWindowHint)) return QMargins();
        if (frameComesLate()) {
            const std::optional<XWindowState> x = xWindowState(w->windowHandle());
            if (x && !x->frame.isNull()) unframed_ = largestOf(unframed_, x->frame);
            return x && !x->frame.isNull() ? x->frame : unframed_;
        }
        return w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    }

    // Fits a window that waits for the window manager from the X server's view of it. It is
    // placed once it is shown framed, lies whole on the screen with that frame, and Qt has
    // heard of where it lies.
    void settle(QWindow* window) {
        const auto s = settling_.find(window);
        if (s == settling_.end()) return;
        QWidget* w = s->widget;
        const std::optional<XWindowState> x = w && w->isVisible() ? xWindowState(window) : std::nullopt;
        if (!x || s->giveUp.hasExpired()) {
            settling_.erase(s);
        } else if (x->viewable && (!x->frame.isNull() || w->windowFlags().testFlag(Qt::FramelessWindowHint))) {
            unframed_ = largestOf(unframed_, x->frame);
            // Asks for another place where the window lies off the screen; the window manager
            // answers with a move that is looked at again. Qt's window holds what the window
            // manager answered; the widget keeps its least size where the answer is a logical
            // pixel less (see leastSize).
            if (!fit(w, x->client, x->frame) && x->client == window->geometry()) settling_.erase(s);
        }
        if (settling_.isEmpty()) poll_.stop();
    }

    // The least size of `w` that the window manager can give it where it lies at `client`. At a
    // fractional pixel ratio Qt announces a size increment of the ratio rounded (2 device
    // pixels at 150 %), so the window manager gives a window a device size of that multiple,
    // which may come back a logical pixel smaller than the window's least: that is as close as
    // the window gets, and asking again would change nothing.
    static QSize leastSize(const QWidget* w, const std::optional<QRect>& client) {
        QSize least = w->minimumSize();
        const qreal ratio = w->windowHandle() ? w->windowHandle()->devicePixelRatio() : 1.0;
        if (!client || ratio == std::floor(ratio)) return least;
        if (client->width() == least.width() - 1) least.setWidth(client->width());
        if (client->height() == least.height() - 1) least.setHeight(client->height());
        return least;
    }

    // Moves and shrinks `w`, whose client area lies at `client` (nothing where the window
    // manager has not placed it yet: then only the size is fitted) and whose frame is `frame`,
    // so that it lies whole on the screen of its main window. Returns whether it asked for a
    // change.
    bool fit(QWidget* w, const std::optional<QRect>& client, const QMargins& frame) {
        const QScreen* screen = screenOfMainWindow(w);
        if (!screen) return false;
        const QRect now = client ? *client : w->geometry();
        const QRect placed = placeWithin(now, frame, screen->availableGeometry(), leastSize(w, client));
        if (client && placed != *client) {
            // The client area: the window manager draws the frame around it. Where Qt already
            // takes the window to be there, the request goes to the window all the same.
            if (w->geometry() == placed && w->windowHandle()) w->windowHandle()->setGeometry(placed);
            else w->setGeometry(placed);
            return true;
        }
        if (!client && placed.size() != now.size()) {
            w->resize(placed.size());
            return true;
        }
        return false;
    }

    QMargins unframed_ = kDefaultFrame;  // the frame counted for a window not framed yet
    QSet<const QObject*> shownBefore_;
    QHash<QWindow*, Settling> settling_;  // shown, not yet placed with its real frame
    QTimer poll_;
};

WindowPlacement* installed = nullptr;

}  // namespace

void installWindowPlacement(QApplication& app) {
    installed = new WindowPlacement(&app);
    app.installEventFilter(installed);
}

bool windowPlacementPending(const QWidget& window) { return installed && installed->pending(&window); }

}  // namespace vk7
