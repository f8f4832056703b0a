// The canvas of a paint box: a persistent RGB32 image that keeps everything drawn on it
// until it is drawn over, so that overlays and markers drawn between repaints survive.
// Fills and rectangles use Qt's raster operations for the pen modes; one-pixel lines are
// set here with the same operations (copy, xor, not-xor).
//
// On a screen of more device pixels than canvas pixels (a scaled desktop) every primitive
// is drawn twice: on the image in canvas pixels, which is what is read back, saved as a
// picture and copied, and on a screen image of the screen's own pixels, which is what the
// paint box shows, so that lines and texts are sharp instead of enlarged.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

#include "platform/qt/painter_canvas.h"

namespace vk7 {

class ImageCanvas : public PainterCanvas {
public:
    ImageCanvas(int width, int height, Colour background = 0xFFFFFF);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    // A new image of the given size filled with `background`; what was drawn is gone.
    void resize(int width, int height, Colour background);
    // Device pixels per canvas pixel of the screen shown on (1 keeps no screen image). A new
    // ratio starts the screen image from the image enlarged, until the owner draws again.
    void setDevicePixelRatio(double ratio);
    double devicePixelRatio() const { return ratio_; }

    // The image with everything drawn so far, in canvas pixels.
    const QImage& image();
    // What the screen shows over the canvas's width and height: the screen image, or the
    // image when the ratio is 1.
    const QImage& screenImage();
    Colour pixel(int x, int y);
    CanvasImage copyRect(const CanvasRect& r) override;

    void rectangle(int left, int top, int right, int bottom) override;
    void fillRect(const CanvasRect& r) override;
    void textOut(int x, int y, std::string_view cp1251) override;

    // Called whenever a primitive may have changed pixels (the paint box schedules an
    // update of the screen).
    void setChangedHook(std::function<void()> hook) { hook_ = std::move(hook); }

protected:
    QPainter& painter() override;
    // One-pixel lines are set pixel by pixel here: Qt's aliased lines always leave out the
    // lower or right end, whatever their direction, so a polyline in xor would lose or double
    // its corners. Wider pens go to Qt.
    void drawLine(CanvasPoint from, CanvasPoint to) override;
    void changed() override {
        if (hook_) hook_();
    }

private:
    void endPainting();
    // `draw` on the image, then on the screen image when there is one.
    template <class Draw>
    void onBoth(const Draw& draw);
    void setLine(QImage& image, CanvasPoint from, CanvasPoint to);

    QImage image_;
    QPainter painter_;
    QImage screen_;
    QPainter screenPainter_;
    double ratio_ = 1.0;
    bool onScreen_ = false;  // the primitive being drawn goes to the screen image
    std::function<void()> hook_;
};

}  // namespace vk7
