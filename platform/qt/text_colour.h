// The colour of a text on a background the program sets itself (a grid's white cells, a
// caption row on a fixed grey): black on a light colour, white on a dark one. A background
// the program chooses does not follow the desktop's colour scheme, so neither may its text:
// the desktop's text colour of a dark scheme is white, unreadable on a white cell.
#pragma once

#include <cstdlib>

#include <QColor>

namespace vk7 {

// Perceived brightness (ITU-R BT.601 weights), 0 .. 255.
inline int brightness(const QColor& c) { return (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000; }

inline QColor textColourOn(const QColor& background) {
    return brightness(background) >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

// The background for a text in a colour the program sets (navy, maroon): `usual` while the
// text reads on it, else white behind a dark text and black behind a light one.
inline QColor backgroundFor(const QColor& text, const QColor& usual) {
    if (std::abs(brightness(text) - brightness(usual)) >= 100) return usual;
    return brightness(text) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace vk7
