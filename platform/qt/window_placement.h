// Every window of a program opens whole on the screen, with the title bar and borders that the
// window manager adds around it. A form keeps the position it asks for and is then moved (and
// shrunk only where it is larger than the screen) into the available geometry of the screen
// that holds its main window.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QApplication;
class QWidget;
class QWindow;

namespace vk7 {

// The client rectangle `client` of a window whose frame adds `frame` around it (title bar and
// borders: left, top, right, bottom), moved, and shrunk where it is larger, so that the window
// with its frame lies within `available`; never smaller than `minimum` (a window still larger
// than `available` then lies at its top left corner). Returns the client rectangle.
QRect placeWithin(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum = {});

// A rectangle and a frame's extents that the X server gives in device pixels, in the logical
// pixels of `window` (its geometry's unit): divided by the window's pixel ratio and rounded as
// Qt rounds a window's geometry and frame margins.
QRect logicalFromDevice(const QRect& device, const QWindow& window);
QMargins logicalFromDevice(const QMargins& device, const QWindow& window);

// From now on every window, tool window and dialog of the application is fitted on the
// screen, frame included, whenever it is shown or resized while shown, and again, after it
// was shown, whenever the window manager moves or resizes it, until the window manager has
// framed and exposed it and it lies on the screen with that frame. Part of the desktop rules
// (desktop_rules.h), which install it once.
void installWindowPlacement(QApplication& app);

// Whether the placement still waits for the window manager to frame and place `window`, shown
// a moment ago.
bool windowPlacementPending(const QWidget& window);

}  // namespace vk7
