// Sizes that hold a text, measured in the font the widget has on this desktop (a larger
// desktop font, a scaled screen): the laid-out size is the least, the text's need the rule.
#pragma once

#include <algorithm>
#include <initializer_list>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QRadioButton>
#include <QString>
#include <QWidget>

namespace vk7 {

// The caption as drawn: "&&" is one ampersand, a single one marks the mnemonic.
inline QString captionAsDrawn(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The width `w` needs to show its text whole: a label its widest line inside its frame and
// margins, a check box or radio button its indicator and text, a button its text and icon
// with a few pixels either side. Other widgets need nothing.
inline int widthForText(const QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    auto widest = [&](const QString& text) {
        int most = 0;
        for (const QString& line : captionAsDrawn(text).split(QLatin1Char('\n'))) most = std::max(most, fm.horizontalAdvance(line));
        return most;
    };
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return 0;
        const int frame = l->width() - l->contentsRect().width();
        return widest(l->text()) + 2 * l->margin() + frame + 1;
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return w->sizeHint().width();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return 0;
        int needs = widest(b->text()) + 8;
        if (!b->icon().isNull()) needs += b->iconSize().width() + 4;
        return needs;
    }
    return 0;
}

// Widens each widget of a row (placed left to right) that is narrower than its text needs,
// and moves the widgets after it right by as much, the gaps between them kept. Returns the
// right edge of the row's last widget.
inline int fitRow(std::initializer_list<QWidget*> row) {
    int shift = 0, right = 0;
    for (QWidget* w : row) {
        if (!w) continue;
        QRect g = w->geometry().translated(shift, 0);
        const int grow = std::max(0, widthForText(w) - g.width());
        g.setWidth(g.width() + grow);
        w->setGeometry(g);
        shift += grow;
        right = std::max(right, g.x() + g.width());
    }
    return right;
}

// The width a column needs for its heading `text` between the heading's margins, in the
// bold face the current column's heading is drawn in where headings highlight it.
inline int headingWidth(const QHeaderView* header, const QString& text) {
    QFont font = header->font();
    if (header->highlightSections()) font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(text) + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

// Widens a column of captions (placed one under another) by as much as its most cut caption
// needs, and moves the widgets to its right by as much. Returns how much wider it became.
inline int fitColumn(std::initializer_list<QWidget*> column, std::initializer_list<QWidget*> right) {
    int grow = 0;
    for (const QWidget* w : column) grow = std::max(grow, widthForText(w) - w->width());
    if (grow == 0) return 0;
    for (QWidget* w : column) w->resize(w->width() + grow, w->height());
    for (QWidget* w : right) w->move(w->x() + grow, w->y());
    return grow;
}

}  // namespace vk7
