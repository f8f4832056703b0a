// The look of a desktop other than the tests' default, for the life of a test: a dark colour
// scheme (the Fusion style with a dark palette, as dark desktop themes give it) or a larger
// application font. The application's own look comes back when the object goes.
#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace vk7::test {

class DesktopLook {
public:
    DesktopLook()
        : palette_(QApplication::palette()), font_(QApplication::font()), style_(QApplication::style()->name()) {}
    ~DesktopLook() {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
        QApplication::setFont(font_);
    }
    DesktopLook(const DesktopLook&) = delete;
    DesktopLook& operator=(const DesktopLook&) = delete;

    void dark() {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette p;
        const QColor window(53, 53, 53), base(35, 35, 35);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::ToolTipBase, base);
        p.setColor(QPalette::ToolTipText, Qt::white);
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(QPalette::HighlightedText, Qt::black);
        QApplication::setPalette(p);
    }
    void pointSize(int points) {
        QFont f = font_;
        f.setPointSize(points);
        QApplication::setFont(f);
    }

private:
    QPalette palette_;
    QFont font_;
    QString style_;
};

}  // namespace vk7::test
