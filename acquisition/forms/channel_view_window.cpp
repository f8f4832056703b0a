// The window of a channel view, the common design of TForm2 "Канал 1" and TForm3 "Канал 2".
#include "acquisition/forms/channel_view_window.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "common/cp1251.h"
#include "platform/key_letters.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/key_preview.h"
#include "platform/qt/paint_box.h"
#include "platform/qt/qt_text.h"

namespace vk7 {

namespace {

// Builds one toolbar button with a caption and a hint. NoFocus keeps the keyboard focus where it
// was when the button is clicked, so the window's keys and the length editor keep receiving keys.
QToolButton* speedButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Height of the toolbar panel; layoutControls places Panel1 just below it (at kPanel2Height + 4)
// and takes it off Panel1's height.
constexpr int kPanel2Height = 30;
// Fixed height of the plot; the status label and the length editor sit just under it, at
// kPaintHeight + 6 and kPaintHeight + 4.
constexpr int kPaintHeight = 258;

}  // namespace

// `channel` is 1-based: the record time and, later, the channel name are read at index channel - 1
// of the settings arrays.
ChannelViewWindow::ChannelViewWindow(AcquisitionEngine& engine, int channel, Colour curveColour, const QString& caption,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(engine), dialogs_(engine.dialogs()), channel_(channel), colour_(curveColour) {
    setWindowTitle(caption);
    Panel2 = new QFrame(this);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    SpeedButton4 = speedButton(Panel2, "+", toQString(RU("Больше в 2 раза")));
    SpeedButton5 = speedButton(Panel2, "-", toQString(RU("Меньше в 2 раза")));
    SpeedButton6 = speedButton(Panel2, "M", toQString(RU("Исходный масштаб и положение по вертикали (M)")));
    SpeedButton7 = speedButton(Panel2, "<", toQString(RU("Окно влево")));
    SpeedButton1 = speedButton(Panel2, ">", toQString(RU("Окно вправо")));
    SpeedButton9 = speedButton(Panel2, "F", toQString(RU("Произвольный фрагмент (F)")));
    SpeedButton10 = speedButton(Panel2, "O", toQString(RU("Обзор по горизонтали (O)")));
    SpeedButton8 = speedButton(Panel2, "?", toQString(RU("Помощь (F1)")));
    int x = 4;
    // The seven navigation buttons go left to right, 26 px wide on a 28 px step from x = 4, so x
    // ends at 4 + 7 * 28 = 200. The help button is not in the row: layoutControls pins it to the
    // panel's right edge.
    for (QToolButton* b : {SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton1, SpeedButton9, SpeedButton10}) {
        b->setGeometry(x, 3, 26, 24);
        x += 28;
    }
    Label1 = new QLabel(Panel2);
    Label1->setToolTip(toQString(RU("Время в минутах на линейке")));
    // With x = 200 after the row, the time label starts at 208 and the voltage label at 292.
    Label1->setGeometry(x + 8, 5, 80, 20);
    Label2 = new QLabel(Panel2);
    Label2->setToolTip(toQString(RU("Напряжение на линейке")));
    Label2->setGeometry(x + 92, 5, 90, 20);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    PaintBox1 = new PaintBox(Panel1);
    Label3 = new QLabel(Panel1);
    Edit1 = new QLineEdit(Panel1);
    // Hidden until a cursor press in the plot returns a text for the span it marked
    // (PaintBox1MouseDown).
    Edit1->setVisible(false);

    // The width of 400 is only provisional: layoutControls calls setChannelViewSize with the paint
    // box's real size once the window has its width.
    createChannelView(view_, 400, kPaintHeight, engine_.state().settings.recordTimeSec[size_t(channel - 1)]);

    // Every toolbar action runs through guard, and the plot and readouts are redrawn once the
    // guarded call returns, so the picture follows whatever the action changed in view_.
    auto click = [this](QToolButton* b, std::function<void()> action) {
        connect(b, &QToolButton::clicked, this, [this, action] {
            guard(action);
            RedrawChannelView();
        });
    };
    click(SpeedButton4, [this] { zoomChannelIn(view_); });
    click(SpeedButton5, [this] { zoomChannelOut(view_); });
    click(SpeedButton6, [this] { ResetChannelVertical(view_); });
    click(SpeedButton7, [this] { moveChannelWindowLeft(view_); });
    click(SpeedButton1, [this] { moveChannelWindowRight(view_, recordingEndSec()); });
    // Only arms fragment mode; the next press in the plot starts the rubber-band rectangle.
    click(SpeedButton9, [this] { view_.fragmentMode = true; });
    click(SpeedButton10, [this] {
        ShowWholeRecording(view_, engine_.state().settings.recordTimeSec[size_t(channel_ - 1)]);
    });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] {
        // The help button does nothing until the main window has set a handler through
        // setHelpHandler, and it does not redraw.
        if (help_) guard(help_);
    });
    connect(PaintBox1, &PaintBox::mouseDown, this, [this](int px, int py, Qt::MouseButton) { PaintBox1MouseDown(px, py); });
    connect(PaintBox1, &PaintBox::mouseMove, this,
            [this](int px, int py, Qt::MouseButtons buttons) { PaintBox1MouseMove(px, py, buttons & Qt::LeftButton); });
    connect(PaintBox1, &PaintBox::mouseUp, this, [this](int px, int py, Qt::MouseButton) { PaintBox1MouseUp(px, py); });
    connect(PaintBox1, &PaintBox::doubleClicked, this, [this](int px, int py) { PaintBox1DblClick(px, py); });
    connect(PaintBox1, &PaintBox::resized, this, [this](int, int) { RedrawChannelView(); });
    // The key preview sees keys before the focused child does; FormKeyDown returns true for a key
    // it has consumed.
    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    setMinimumWidth(kChannelViewMinWidth);
    // Only the width is free to change (down to kChannelViewMinWidth); the height is fixed, and
    // layoutControls then sizes the children and the view for the 640 px width.
    setFixedHeight(kChannelViewClientHeight);
    resize(640, kChannelViewClientHeight);
    layoutControls();
}

ChannelViewWindow::~ChannelViewWindow() {
    delete keyPreview_;
    keyPreview_ = nullptr;
}

// All engine work from this window goes through the engine's guarded call, so every failure is
// handled in one place.
void ChannelViewWindow::guard(const std::function<void()>& action) { engine_.guarded(action); }

// The later of the configured record time and the time the loaded preview covers, pointCount *
// width / rate. For example, 3000 points, width 20 and rate 1000 give 60 s, which wins over a
// record time of 45 s. A rate of 0 counts as 0 s, so the setting alone decides.
int32_t ChannelViewWindow::recordingEndSec() const {
    const ChannelPreview& p = engine_.preview(channel_);
    const double pointsSec = p.rate > 0 ? double(p.pointCount) * p.width / p.rate : 0;
    return std::max<int32_t>(engine_.state().settings.recordTimeSec[size_t(channel_ - 1)], int32_t(pointsSec));
}

void ChannelViewWindow::setRecordTimeSec(uint16_t seconds) {
    // The view keeps at least 60 s after its start: with startSec 100 and seconds 120, endSec
    // becomes 160.
    view_.endSec = std::max<int32_t>(seconds, view_.startSec + 60);
}

void ChannelViewWindow::layoutControls() {
    const int w = width();
    // The panels keep a 10 px margin on each side. The help button stays 32 px from Panel2's right
    // end, and the plot is 16 px narrower than Panel1.
    Panel2->setGeometry(10, 2, w - 20, kPanel2Height);
    SpeedButton8->setGeometry(Panel2->width() - 32, 3, 26, 24);
    Panel1->setGeometry(10, kPanel2Height + 4, w - 20, kChannelViewClientHeight - kPanel2Height - 8);
    PaintBox1->setGeometry(8, 4, Panel1->width() - 16, kPaintHeight);
    Label3->setGeometry(8, kPaintHeight + 6, Panel1->width() - 130, 20);
    Edit1->setGeometry(Panel1->width() - 116, kPaintHeight + 4, 100, 22);
    // The view learns the plot's new size last, so the next redraw scales to the laid-out paint
    // box.
    setChannelViewSize(view_, PaintBox1->width(), PaintBox1->height());
}

void ChannelViewWindow::resizeEvent(QResizeEvent* event) {
    // A resize of the window lays the controls out again and redraws the plot at its new width.
    QWidget::resizeEvent(event);
    layoutControls();
    RedrawChannelView();
}

void ChannelViewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormActivate: the caption names the channel's file and the channel.
    const ChannelRecording& r = engine_.recording(channel_);
    // Each time the window is shown, its caption is replaced with the channel's file name and
    // channel name, and the preview is reloaded so the plot shows the current data.
    setWindowTitle(toQString(r.fileName() + " " + engine_.state().settings.channelName[size_t(channel_ - 1)]));
    guard([this] { engine_.loadPreview(channel_); });
    RedrawChannelView();
}

void ChannelViewWindow::ShowChannelView() {
    guard([this] { engine_.loadPreview(channel_); });
    RedrawChannelView();
    // The preview is loaded and drawn before show(); raise and activateWindow bring an already
    // open window to the front.
    show();
    raise();
    activateWindow();
}

void ChannelViewWindow::RefreshView() {
    // The main window calls this once a second while the view is visible (TForm1::Timer1Timer), so
    // a recording in progress keeps growing on screen.
    guard([this] { engine_.loadPreview(channel_); });
    RedrawChannelView();
}

void ChannelViewWindow::RedrawChannelView() {
    // A paint box not laid out yet (the window never shown) has no image to draw on.
    if (PaintBox1->canvas().width() <= 0 || PaintBox1->canvas().height() <= 0) return;
    const ChannelPreview& p = engine_.preview(channel_);
    // The curve is drawn first; the readouts and status below are then taken from the same view
    // state and preview.
    vk7::RedrawChannelView(PaintBox1->canvas(), view_, p, colour_);
    const ChannelReadout r = UpdateChannelReadout(view_, p);
    Label1->setText(toQString(r.timeText));
    Label2->setText(toQString(r.voltageText));
    ShowStatus();
}

void ChannelViewWindow::ShowStatus() {
    // The length editor is hidden in any correction state except 3, so a span left in any other
    // way also closes the editor.
    Label3->setText(toQString(correctionStatusText(view_.correctionState)));
    if (view_.correctionState != 3) Edit1->setVisible(false);
}

bool ChannelViewWindow::FormKeyDown(QKeyEvent* key) {
    const int k = key->key();
    // While the length editor has the focus, Enter submits the length. F9 and F1 still act, and
    // every other key is left to the editor (false), so typing never zooms or moves the view.
    if (QApplication::focusWidget() == Edit1 && Edit1->isVisible()) {
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Edit1Enter();
            return true;
        }
        if (k != Qt::Key_F9 && k != Qt::Key_F1) return false;  // typing the length
    }
    std::function<void()> action;
    switch (k) {
        case Qt::Key_Up: action = [this] { zoomChannelIn(view_); }; break;
        case Qt::Key_Down: action = [this] { zoomChannelOut(view_); }; break;
        case Qt::Key_Left: action = [this] { moveChannelWindowLeft(view_); }; break;
        case Qt::Key_Right: action = [this] { moveChannelWindowRight(view_, recordingEndSec()); }; break;
        case Qt::Key_F9: action = [this] { toggleTimeCorrection(view_); }; break;
        case Qt::Key_F1:
            if (help_) guard(help_);
            return true;
        default: break;
    }
    // Letter shortcuts apply only when the focus is not in an edit box. The typed character goes
    // through latinKeyLetter and is compared with 'M', 'F' and 'O'.
    if (!action && !isEditBox(QApplication::focusWidget())) {
        const QString text = key->text();
        const char letter = text.isEmpty() ? 0 : latinKeyLetter(text.at(0).unicode());
        if (letter == 'M') action = [this] { ResetChannelVertical(view_); };
        if (letter == 'F') action = [this] { view_.fragmentMode = true; };
        if (letter == 'O')
            action = [this] { ShowWholeRecording(view_, engine_.state().settings.recordTimeSec[size_t(channel_ - 1)]); };
    }
    // An unhandled key returns false so that it reaches the focused widget.
    if (!action) return false;
    guard(action);
    RedrawChannelView();
    return true;
}

void ChannelViewWindow::PaintBox1MouseDown(int x, int y) {
    // In fragment mode a press only starts the rubber band at the press point; the cursor is left
    // alone.
    if (view_.fragmentMode) {
        view_.dragging = true;
        view_.dragStart = view_.dragEnd = {x, y};
        return;
    }
    Canvas& c = PaintBox1->canvas();
    DrawChannelCursor(c, view_);  // erased
    std::optional<std::string> marked;
    guard([&] { marked = pressChannelCursor(view_, engine_.preview(channel_), x); });
    // The cursor is drawn a second time at its new place: the first draw at its old place removed
    // it. The readouts are updated directly, without a full redraw.
    DrawChannelCursor(c, view_);
    const ChannelReadout r = UpdateChannelReadout(view_, engine_.preview(channel_));
    Label1->setText(toQString(r.timeText));
    Label2->setText(toQString(r.voltageText));
    ShowStatus();
    // A text back from pressChannelCursor opens the length editor with it and gives it the focus.
    // Enter there then reaches Edit1Enter through FormKeyDown.
    if (marked) {
        Edit1->setText(toQString(*marked));
        Edit1->setVisible(true);
        Edit1->setFocus();
    }
}

void ChannelViewWindow::PaintBox1MouseMove(int x, int y, bool buttonHeld) {
    if (!view_.dragging || !buttonHeld) return;
    Canvas& c = PaintBox1->canvas();
    // The NotXor pen makes a second draw of the same rectangle restore the pixels under it, so the
    // old rectangle is removed before the new one is drawn.
    c.setPen(Pen{0x0000FF, 1, PenMode::NotXor});
    c.setBrush(Brush{0xFFFFFF, true});
    c.rectangle(view_.dragStart.x, view_.dragStart.y, view_.dragEnd.x, view_.dragEnd.y);  // erased
    view_.dragEnd = {x, y};
    c.rectangle(view_.dragStart.x, view_.dragStart.y, view_.dragEnd.x, view_.dragEnd.y);
}

void ChannelViewWindow::PaintBox1MouseUp(int x, int y) {
    if (!view_.dragging) return;
    Canvas& c = PaintBox1->canvas();
    c.setPen(Pen{0x0000FF, 1, PenMode::NotXor});
    c.setBrush(Brush{0xFFFFFF, true});
    c.rectangle(view_.dragStart.x, view_.dragStart.y, view_.dragEnd.x, view_.dragEnd.y);  // erased
    // The last rubber band is removed, and the final rectangle is drawn in Copy mode so that it
    // stays. The plot is redrawn only when finishChannelFragment returns true.
    c.setPen(Pen{0x0000FF, 1, PenMode::Copy});
    c.rectangle(view_.dragStart.x, view_.dragStart.y, x, y);
    if (finishChannelFragment(view_, view_.dragStart, {x, y})) RedrawChannelView();
}

void ChannelViewWindow::PaintBox1DblClick(int x, int) {
    // Only the x of the double click is used: the zero is shifted at that horizontal position.
    guard([&] { shiftChannelZero(view_, engine_.preview(channel_), x); });
    RedrawChannelView();
}

void ChannelViewWindow::Edit1Enter() {
    guard([this] {
        // The span's bounds and the typed text go to the engine as they are.
        engine_.correctTimeScale(view_.correctionStartSec, view_.correctionEndSec, fromQString(Edit1->text()));
    });
    // The correction state returns to 0 and the editor is hidden after the guarded call returns,
    // whatever the engine did with the text.
    view_.correctionState = 0;
    Edit1->setVisible(false);
    RedrawChannelView();
}

}  // namespace vk7
