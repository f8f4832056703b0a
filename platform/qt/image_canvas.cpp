#include "platform/qt/image_canvas.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>

namespace vk7 {

ImageCanvas::ImageCanvas(int width, int height, Colour background) : PainterCanvas(0, 0) {
    resize(width, height, background);
}

ImageCanvas::~ImageCanvas() { endPainting(); }

void ImageCanvas::endPainting() {
    if (painter_.isActive()) painter_.end();
    if (screenPainter_.isActive()) screenPainter_.end();
}

namespace {

// `image` enlarged to `ratio` times its size, pixel for pixel. Its own pixel ratio stays 1:
// the canvas draws on it in its device pixels.
QImage enlarged(const QImage& image, double ratio) {
    return image.scaled(static_cast<int>(std::ceil(image.width() * ratio)),
                        static_cast<int>(std::ceil(image.height() * ratio)), Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

// The pixels of a one-pixel line, step by step along its major axis: steps kLo .. kHi - 1
// from (m0, n0), the minor coordinate rounded from the exact line (halves away from the
// start), those outside the image left out. One loop per major axis: the pixel's place
// takes no choice per pixel.
struct LineRun {
    uchar* bits;
    qsizetype stride;
    uint32_t src;
    PenMode mode;
    int64_t m0, n0, dm, dn, kLo, kHi, nLimit;
    int sm, sn;
};

template <bool XMajor>
void setPixels(const LineRun l) {
    for (int64_t k = l.kLo; k < l.kHi; ++k) {
        const int64_t step =
            static_cast<int64_t>((static_cast<__int128>(2) * k * l.dn + l.dm) / (static_cast<__int128>(2) * l.dm));
        const int64_t n = l.n0 + l.sn * step;
        if (n < 0 || n >= l.nLimit) continue;
        const int64_t m = l.m0 + l.sm * k;
        const int64_t x = XMajor ? m : n, y = XMajor ? n : m;
        auto* px = reinterpret_cast<uint32_t*>(l.bits + y * l.stride) + x;
        switch (l.mode) {
            case PenMode::Copy: *px = l.src; break;
            case PenMode::Xor: *px = (*px ^ l.src) | 0xFF000000u; break;
            case PenMode::NotXor: *px = ~(*px ^ l.src) | 0xFF000000u; break;
        }
    }
}

}  // namespace

void ImageCanvas::resize(int width, int height, Colour background) {
    endPainting();
    width = std::max(0, width);
    height = std::max(0, height);
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(toQColor(background));
    screen_ = ratio_ == 1.0 ? QImage() : enlarged(image_, ratio_);
    setSize(width, height);
    changed();
}

void ImageCanvas::setDevicePixelRatio(double ratio) {
    if (!(ratio > 0) || ratio == ratio_) return;
    endPainting();
    ratio_ = ratio;
    screen_ = ratio_ == 1.0 ? QImage() : enlarged(image_, ratio_);
    changed();
}

QPainter& ImageCanvas::painter() {
    // One painter for a whole run of primitives; ended only when the pixels are read, since
    // beginning a painter costs more than most primitives.
    QPainter& p = onScreen_ ? screenPainter_ : painter_;
    QImage& target = onScreen_ ? screen_ : image_;
    if (!p.isActive() && !target.isNull()) p.begin(&target);
    return p;
}

template <class Draw>
void ImageCanvas::onBoth(const Draw& draw) {
    draw();
    if (screen_.isNull()) return;
    onScreen_ = true;
    setScale(ratio_);
    draw();
    setScale(1.0);
    onScreen_ = false;
}

void ImageCanvas::rectangle(int left, int top, int right, int bottom) {
    onBoth([&] { PainterCanvas::rectangle(left, top, right, bottom); });
}

void ImageCanvas::fillRect(const CanvasRect& r) {
    onBoth([&] { PainterCanvas::fillRect(r); });
}

void ImageCanvas::textOut(int x, int y, std::string_view cp1251) {
    onBoth([&] { PainterCanvas::textOut(x, y, cp1251); });
}

const QImage& ImageCanvas::image() {
    endPainting();
    return image_;
}

const QImage& ImageCanvas::screenImage() {
    endPainting();
    return screen_.isNull() ? image_ : screen_;
}

Colour ImageCanvas::pixel(int x, int y) {
    endPainting();
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0xFFFFFF;
    return fromQColor(QColor(image_.pixel(x, y)));
}

void ImageCanvas::drawLine(CanvasPoint from, CanvasPoint to) {
    if (pen().width > 1) {
        onBoth([&] { PainterCanvas::drawLine(from, to); });
        return;
    }
    onBoth([&] { setLine(onScreen_ ? screen_ : image_, from, to); });
}

void ImageCanvas::setLine(QImage& image, CanvasPoint from, CanvasPoint to) {
    if (image.isNull()) return;
    // A painter draws into the image's own buffer; if the image is shared, writing its bits
    // would give it a new buffer behind the painter's back.
    if (!image.isDetached()) endPainting();
    // On the screen image the line runs through the middle of its canvas pixels, `thick`
    // device pixels across.
    const double r = scale();
    const int thick = r == 1.0 ? 1 : deviceWidth(1);
    auto start = [&](int v) -> int64_t {
        return r == 1.0 ? v : std::llround((v + 0.5) * r - thick / 2.0);
    };
    const int64_t fromX = start(from.x), fromY = start(from.y), toX = start(to.x), toY = start(to.y);
    const int W = image.width(), H = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const Colour c = pen().colour;
    const uint32_t src = 0xFF000000u | static_cast<uint32_t>(redOf(c)) << 16 | static_cast<uint32_t>(greenOf(c)) << 8 |
                         static_cast<uint32_t>(blueOf(c));
    const PenMode mode = pen().mode;

    const int64_t dx = toX - fromX, dy = toY - fromY;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t dm = xMajor ? std::llabs(dx) : std::llabs(dy);
    const int64_t dn = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int sm = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sn = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t m0 = xMajor ? fromX : fromY, n0 = xMajor ? fromY : fromX;
    const int64_t mLimit = xMajor ? W : H, nLimit = xMajor ? H : W;
    if (dm == 0) return;
    // Steps k = 0 .. dm - 1 (the end pixel left out), only those inside the image.
    int64_t kLo, kHi;
    if (sm > 0) {
        kLo = std::max<int64_t>(0, -m0);
        kHi = std::min<int64_t>(dm, mLimit - m0);
    } else {
        kLo = std::max<int64_t>(0, m0 - mLimit + 1);
        kHi = std::min<int64_t>(dm, m0 + 1);
    }
    // A thick line is `thick` one-pixel lines side by side, each pixel set once.
    for (int across = 0; across < thick; ++across) {
        const LineRun run{bits, stride, src, mode, m0, n0 + across, dm, dn, kLo, kHi, nLimit, sm, sn};
        xMajor ? setPixels<true>(run) : setPixels<false>(run);
    }
    changed();
}

CanvasImage ImageCanvas::copyRect(const CanvasRect& r) {
    endPainting();
    CanvasImage out;
    out.width = std::max(0, r.right - r.left);
    out.height = std::max(0, r.bottom - r.top);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0xFFFFFF);
    for (int y = std::max(0, r.top); y < std::min(r.bottom, image_.height()); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        for (int x = std::max(0, r.left); x < std::min(r.right, image_.width()); ++x) {
            const QRgb p = line[x];
            out.pixels[static_cast<size_t>(y - r.top) * static_cast<size_t>(out.width) + static_cast<size_t>(x - r.left)] =
                rgbColour(qRed(p), qGreen(p), qBlue(p));
        }
    }
    return out;
}

}  // namespace vk7
