// The smallest texts of the plots (the axis labels, 9 pixels): every digit whole. The
// condensed face that other texts fall back to loses a stroke of some digits at that size
// when it draws itself in one colour ("150" read "15D").
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>

#include "platform/qt/image_canvas.h"

namespace vk7 {
namespace {

TEST(CanvasText, TheZeroOfTheAxisLabelsIsWhole) {
    // A zero, alone and as the last digit of a label, has two whole sides, as tall as each
    // other, and a top and a bottom as wide as each other.
    for (const char* label : {"0", "  150"}) {
        ImageCanvas c(40, 16);
        c.setBrush(Brush{0xFFFFFF, false});
        c.setFont(Font{"SmallFonts", 9, 0x800000, 0});
        c.textOut(2, 2, label);
        const QImage& image = c.image();
        const QRgb ink = qRgb(0, 0, 128);
        auto inkIn = [&](int x) {
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) == ink) return true;
            return false;
        };
        // The last digit: the columns of ink from the right end back to a column without.
        int right = image.width() - 1;
        while (right > 0 && !inkIn(right)) --right;
        int left = right;
        while (left > 0 && inkIn(left - 1)) --left;
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x <= right; ++x)
                if (image.pixel(x, y) == ink) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_GT(right, left) << label;
        auto column = [&](int x) {
            int n = 0;
            for (int y = top; y <= bottom; ++y) n += image.pixel(x, y) == ink;
            return n;
        };
        auto row = [&](int y) {
            int n = 0;
            for (int x = left; x <= right; ++x) n += image.pixel(x, y) == ink;
            return n;
        };
        EXPECT_EQ(column(left), column(right)) << label;
        EXPECT_EQ(row(top), row(bottom)) << label;
    }
}

}  // namespace
}  // namespace vk7
