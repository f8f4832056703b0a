// The paint box's canvas on a scaled screen: every primitive drawn again in the screen's own
// pixels (sharp lines of one width, texts from a larger font), while the image in canvas
// pixels, which pictures are saved and read back from, stays as on an unscaled screen.
#include <gtest/gtest.h>

#include <functional>

#include <QImage>

#include "platform/qt/image_canvas.h"

namespace vk7 {
namespace {

constexpr Colour kWhite = 0xFFFFFF, kNavy = 0x800000, kRed = 0x0000FF, kGrey = 0x808080;

// A plot's primitives: the frame, a grid line, a slanting curve, an axis label, a filled
// box, and a ruler drawn in xor and erased again.
void drawPlot(Canvas& c) {
    c.setPen(Pen{kGrey, 1, PenMode::Copy});
    c.setBrush(Brush{kWhite, false});
    c.rectangle(0, 0, c.width(), c.height());
    c.setPen(Pen{kNavy, 1, PenMode::Copy});
    c.moveTo(5, 20);
    c.lineTo(40, 20);
    c.moveTo(5, 30);
    c.lineTo(35, 40);
    c.setFont(Font{"SmallFonts", 9, kNavy, 0});
    c.textOut(42, 2, "  150");
    c.setBrush(Brush{kRed, false});
    c.fillRect({50, 44, 56, 50});
    c.setPen(Pen{kRed, 1, PenMode::Xor});
    for (int i = 0; i < 2; ++i) {
        c.moveTo(20, 4);
        c.lineTo(20, 50);
    }
}

QRgb rgb(Colour c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }

TEST(ScreenCanvas, AtTwiceThePixelsTheScreenIsDrawnSharpAndTheCanvasImageIsUnchanged) {
    ImageCanvas plain(70, 56), scaled(70, 56);
    scaled.setDevicePixelRatio(2.0);
    scaled.resize(70, 56, kWhite);
    drawPlot(plain);
    drawPlot(scaled);

    // What is saved, copied and read back is the picture of an unscaled screen.
    EXPECT_EQ(scaled.image(), plain.image());
    EXPECT_EQ(scaled.image().size(), QSize(70, 56));
    const QImage& screen = scaled.screenImage();
    ASSERT_EQ(screen.size(), QSize(140, 112));
    // The ruler drawn twice in xor left nothing.
    EXPECT_EQ(screen.pixel(40, 20), rgb(kWhite));

    // A one-pixel line: two device pixels across, its whole length, nothing beside it.
    for (int x = 10; x < 80; ++x) {
        EXPECT_EQ(screen.pixel(x, 39), rgb(kWhite)) << x;
        EXPECT_EQ(screen.pixel(x, 40), rgb(kNavy)) << x;
        EXPECT_EQ(screen.pixel(x, 41), rgb(kNavy)) << x;
        EXPECT_EQ(screen.pixel(x, 42), rgb(kWhite)) << x;
    }
    // The slanting line steps by one device pixel, where the image enlarged would step by two.
    auto topOfLine = [](const QImage& image, int x) {
        for (int y = 50; y < 90; ++y)
            if (image.pixel(x, y) == rgb(kNavy)) return y;
        return -1;
    };
    const QImage enlarged = plain.image().scaled(140, 112);
    int screenSteps = 0, enlargedSteps = 0;
    for (int x = 11; x < 70; ++x) {
        const int step = topOfLine(screen, x) - topOfLine(screen, x - 1);
        EXPECT_GE(step, 0);
        EXPECT_LE(step, 1) << "at device column " << x;
        screenSteps += step;
        enlargedSteps += topOfLine(enlarged, x) - topOfLine(enlarged, x - 1) == 2;
    }
    EXPECT_GT(screenSteps, 10);
    EXPECT_GT(enlargedSteps, 5);
    // The label comes from a font twice the size, not from the enlarged pixels of the small one.
    const QRect label(84, 4, 54, 24);
    EXPECT_NE(screen.copy(label), enlarged.copy(label));
    int ink = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x) ink += screen.pixel(x, y) == rgb(kNavy);
    EXPECT_GT(ink, 40);
    // The filled box covers its device pixels exactly.
    EXPECT_EQ(screen.pixel(100, 88), rgb(kRed));
    EXPECT_EQ(screen.pixel(111, 99), rgb(kRed));
    EXPECT_EQ(screen.pixel(99, 88), rgb(kWhite));
    EXPECT_EQ(screen.pixel(112, 99), rgb(kWhite));
}

// At 125 % and 150 % a canvas pixel is 1.25 or 1.5 device pixels: every one-pixel line is as
// many whole device pixels across wherever it lies (one at 125 %, two at 150 %), where the
// image enlarged would give some lines one pixel and others two.
TEST(ScreenCanvas, AtFractionalRatiosEveryOnePixelLineHasTheSameWidth) {
    struct Case { double ratio; int across; };
    for (const Case& c : {Case{1.25, 1}, Case{1.5, 2}, Case{2.0, 2}}) {
        for (int row = 3; row < 13; ++row) {
            ImageCanvas canvas(40, 20);
            canvas.setDevicePixelRatio(c.ratio);
            canvas.resize(40, 20, kWhite);
            canvas.setPen(Pen{kNavy, 1, PenMode::Copy});
            canvas.moveTo(2, row);
            canvas.lineTo(30, row);
            const QImage& screen = canvas.screenImage();
            const int x = int(15 * c.ratio);
            int across = 0;
            for (int y = 0; y < screen.height(); ++y) across += screen.pixel(x, y) == rgb(kNavy);
            EXPECT_EQ(across, c.across) << "ratio " << c.ratio << ", row " << row;
            // A vertical line the same.
            canvas.moveTo(row, 1);
            canvas.lineTo(row, 18);
            const QImage& again = canvas.screenImage();
            const int y = int(16 * c.ratio);
            across = 0;
            for (int x2 = 0; x2 < again.width(); ++x2) across += again.pixel(x2, y) == rgb(kNavy);
            EXPECT_EQ(across, c.across) << "ratio " << c.ratio << ", column " << row;
        }
    }
}

// A canvas moved to a screen of another ratio shows what was drawn, enlarged, until it is
// drawn again; back at 1 it has no screen image of its own.
TEST(ScreenCanvas, ANewRatioKeepsWhatWasDrawn) {
    ImageCanvas canvas(30, 20);
    canvas.setPen(Pen{kNavy, 1, PenMode::Copy});
    canvas.moveTo(0, 5);
    canvas.lineTo(30, 5);
    canvas.setDevicePixelRatio(2.0);
    EXPECT_EQ(canvas.screenImage().size(), QSize(60, 40));
    EXPECT_EQ(canvas.screenImage().pixel(20, 10), rgb(kNavy));
    EXPECT_EQ(canvas.screenImage().pixel(20, 11), rgb(kNavy));
    canvas.setDevicePixelRatio(1.0);
    EXPECT_EQ(&canvas.screenImage(), &canvas.image());
}

}  // namespace
}  // namespace vk7
