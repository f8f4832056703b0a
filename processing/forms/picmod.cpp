// Peak modelling window (TForm8) "Моделирование пиков".
#include "processing/forms/picmod.h"

#include <cmath>

#include <QFrame>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QToolButton>

#include "common/cp1251.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_text.h"

namespace vk7 {

namespace {

// The explanatory picture: a large and a small Gaussian and their sum.
QPixmap gaussiansPicture(int w, int h) {
    // The picture is drawn once into a white image and turned into a pixmap for the label.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Each curve is a polyline with one segment per pixel column. Its y is h-4-value, so a zero
    // value sits 4 px above the bottom and larger values rise.
    auto curve = [&](QColor colour, auto value) {
        p.setPen(QPen(colour, 1));
        QPointF last(0, h - 4 - value(0.0));
        for (int x = 1; x < w; ++x) {
            const QPointF next(x, h - 4 - value(static_cast<double>(x)));
            p.drawLine(last, next);
            last = next;
        }
    };
    // Gaussian with amplitude a, centre c and width s: a*exp(-(x-c)^2/(2s^2)).
    auto g = [](double x, double c, double s, double a) { return a * std::exp(-(x - c) * (x - c) / (2 * s * s)); };
    // Example for the 376x146 picture: big = 0.75*138 = 103.5 px and small = 0.3*138 = 41.4 px, so
    // the large apex sits near y = 146-4-103.5 = 38.5.
    const double big = 0.75 * (h - 8), small = 0.3 * (h - 8);
    // Centres at 0.42w and 0.62w, which are about 158 and 233 px for w = 376, with widths of about
    // 37.6 and 26.3 px.
    curve(QColor(0, 0, 128), [&](double x) { return g(x, 0.42 * w, 0.1 * w, big); });
    curve(QColor(0, 128, 0), [&](double x) { return g(x, 0.62 * w, 0.07 * w, small); });
    // The sum is drawn last, so it covers the single curves wherever the other Gaussian is near
    // zero.
    curve(QColor(0, 128, 128), [&](double x) { return g(x, 0.42 * w, 0.1 * w, big) + g(x, 0.62 * w, 0.07 * w, small); });
    return QPixmap::fromImage(image);
}

// Unlike its neighbour in the calibration window, this helper leaves geometry to the caller.
QToolButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    return b;
}

}  // namespace

// Builds a fixed 470x300 window: a prompt label, step and finish buttons with help at the top, and
// a panel holding the explanatory picture and six sliders, one per model parameter.
TForm8::TForm8(ProcessingState& state, Dialogs& dialogs, QWidget* owner)
    : ToolWindow(QStringLiteral("Form8"), toQString(RU("Моделирование пиков")), owner), state_(state), dialogs_(dialogs) {
    setFixedSize(470, 300);

    Label1 = new QLabel(toQString(RU("Укажите первый пик группы")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 6, 300, 20);

    SpeedButton2 = button(this, "SpeedButton2", QStringLiteral("<"), toQString(RU("Предыдущий пик")));
    SpeedButton3 = button(this, "SpeedButton3", QStringLiteral(">"), toQString(RU("Следующий пик")));
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("ok"), toQString(RU("Моделирование окончено")));
    SpeedButton1 = button(this, "SpeedButton1", QStringLiteral("?"), QString());
    SpeedButton2->setGeometry(310, 4, 36, 24);
    SpeedButton3->setGeometry(348, 4, 36, 24);
    SpeedButton4->setGeometry(386, 4, 36, 24);
    SpeedButton1->setGeometry(430, 4, 30, 24);

    // Panel3 is the parent of the picture and of all sliders. Enabling it (StartModelling) or
    // disabling it (SpeedButton4Click) switches every slider at once.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setGeometry(4, 32, 462, 264);

    Panel2 = new QFrame(Panel3);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setGeometry(40, 8, 380, 150);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(2, 2, 376, 146);
    Image1->setPixmap(gaussiansPicture(376, 146));

    struct Def {
        ModelBar bar;
        const char* name;
        const std::string& hint;
        Qt::Orientation orientation;
        QRect geometry;
    };
    // One row per ModelBar: the two height sliders stand vertically at the picture's left and
    // right edges, and the apex and width sliders lie below it.
    const Def defs[] = {
        {BarLargeApex, "TrackBar7", RU("Положение вершины большой гауссианы"), Qt::Horizontal, {40, 162, 380, 24}},
        {BarLargeHeight, "TrackBar2", RU("Высота большой гауссианы"), Qt::Vertical, {8, 8, 26, 150}},
        {BarLargeWidth, "TrackBar1", RU("Ширина большой гауссианы"), Qt::Horizontal, {40, 188, 380, 24}},
        {BarSmallApex, "TrackBar9", RU("Положение вершины малой гауссианы"), Qt::Horizontal, {40, 212, 380, 24}},
        {BarSmallHeight, "TrackBar10", RU("Высота малой гауссианы"), Qt::Vertical, {428, 8, 26, 150}},
        {BarSmallWidth, "TrackBar3", RU("Ширина малой гауссианы"), Qt::Horizontal, {40, 236, 380, 24}},
    };
    for (const Def& d : defs) {
        auto* s = new QSlider(d.orientation, Panel3);
        s->setObjectName(QString::fromLatin1(d.name));
        s->setToolTip(toQString(d.hint));
        s->setGeometry(d.geometry);
        // A vertical bar has its minimum at the top.
        if (d.orientation == Qt::Vertical) s->setInvertedAppearance(true);
        // bars_ is indexed by the ModelBar value, so each enum value must lie in 0..kModelBars-1
        // for SetModelTrackBars to pair settings[b] with bars_[b].
        bars_[static_cast<size_t>(d.bar)] = s;
        const ModelBar which = d.bar;
        // which is captured by value so each slider reports its own parameter.
        connect(s, &QSlider::valueChanged, this, [this, which](int v) { TrackBarChange(which, v); });
    }
    TrackBar7 = trackBar(BarLargeApex);
    TrackBar2 = trackBar(BarLargeHeight);
    TrackBar1 = trackBar(BarLargeWidth);
    TrackBar9 = trackBar(BarSmallApex);
    TrackBar10 = trackBar(BarSmallHeight);
    TrackBar3 = trackBar(BarSmallWidth);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm8::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm8::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm8::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm8::SpeedButton4Click);
    // The step and finish buttons stay hidden until GroupPicked accepts a group.
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4}) b->hide();
}

// Returns null when no plot canvas hook is set; every caller checks before drawing.
Canvas* TForm8::canvas() { return hooks_.plotCanvas ? &hooks_.plotCanvas() : nullptr; }

// Sets ClickMode 88 and brings the window forward; the slider and button handlers in this window
// act only once ClickMode is 90.
void TForm8::StartModelling() {
    Panel3->setEnabled(true);
    state_.ClickMode = 88;
    showInFront();
}

void TForm8::GroupPicked(const MarkupClickResult& pick) {
    guarded(dialogs_, [&] {
        switch (pick.Pick) {
            // None does nothing, and TooManyPeaks only shows its message while the window stays
            // open. TooWide shows its label and message, then hides the window, and that hide runs
            // FormHide, which resets ClickMode to 0.
            case GroupPickOutcome::None: return;
            case GroupPickOutcome::TooManyPeaks: dialogs_.info(pick.Message); return;
            case GroupPickOutcome::TooWide:
                Label1->setText(toQString(pick.PickLabel));
                dialogs_.info(pick.Message);
                hide();
                return;
            case GroupPickOutcome::Picked: break;
        }
        Label1->setText(toQString(pick.PickLabel));
        for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4}) b->show();
        // The group's first peak becomes current. SetModelTrackBars runs before BuildPeakModel, so
        // the sliders show that peak's settings when the model is drawn.
        state_.Model.CurrentModelPeak = 0;
        SetModelTrackBars();
        BuildPeakModel(state_.Model);
        Canvas* c = canvas();
        if (c) DrawModel(*c, state_.Model, state_.Markup, state_.View);
        // ClickMode 90 is set only after the curve is drawn; from here on the sliders and step
        // buttons take effect.
        state_.ClickMode = 90;
        if (c) DrawModelPeakMarker(*c, state_.Model, state_.Markup, state_.View);
    });
}

void TForm8::SetModelTrackBars() {
    // ClickMode is 91 while ranges and positions are set. The valueChanged signals these calls
    // emit reach TrackBarChange, which ignores them because it acts only at 90, so the model is
    // not altered by its own settings. Example: a call from stepPeak saves 90 and restores 90; a
    // call from GroupPicked restores whatever mode was saved.
    const int saved = state_.ClickMode;
    state_.ClickMode = 91;
    const auto settings = vk7::SetModelTrackBars(state_.Model);
    for (int b = 0; b < kModelBars; ++b) {
        QSlider* s = bars_[static_cast<size_t>(b)];
        const BarSetting& v = settings[static_cast<size_t>(b)];
        // The range is set before the position so a position outside the old range is not clamped.
        s->setRange(v.Minimum, v.Maximum);
        s->setValue(v.Position);
    }
    state_.ClickMode = saved == 91 ? 90 : saved;
}

void TForm8::TrackBarChange(ModelBar bar, int position) {
    if (state_.ClickMode != 90) return;
    guarded(dialogs_, [&] {
        Canvas* c = canvas();
        // The model is drawn once with its old values when its curve is shown, then again after
        // the new value is applied and the model rebuilt.
        if (c && state_.Model.CurveShown) DrawModel(*c, state_.Model, state_.Markup, state_.View);
        SetModelValue(state_.Model, bar, position);
        BuildPeakModel(state_.Model);
        if (c) DrawModel(*c, state_.Model, state_.Markup, state_.View);
    });
}

void TForm8::stepPeak(int delta) {
    if (state_.ClickMode != 90) return;
    guarded(dialogs_, [&] {
        Canvas* c = canvas();
        // ClickMode is 92 during the step so slider signals are ignored. It is back at 90 before
        // SetModelTrackBars, which therefore restores 90.
        state_.ClickMode = 92;
        if (c && state_.Model.MarkerShown) DrawModelPeakMarker(*c, state_.Model, state_.Markup, state_.View);
        const int next = state_.Model.CurrentModelPeak + delta;
        // Steps past either end are refused. Example: at peak 0, delta -1 gives -1 and the current
        // peak stays 0; with three peaks, 2+1 = 3 is refused too.
        if (next >= 0 && next < state_.Model.count()) state_.Model.CurrentModelPeak = next;
        state_.ClickMode = 90;
        SetModelTrackBars();
        if (c) DrawModelPeakMarker(*c, state_.Model, state_.Markup, state_.View);
    });
}

void TForm8::SpeedButton2Click() { stepPeak(-1); }
void TForm8::SpeedButton3Click() { stepPeak(+1); }

void TForm8::SpeedButton4Click() {
    if (state_.ClickMode != 90) return;
    guarded(dialogs_, [&] {
        PeakGroupModel& model = state_.Model;
        // If the markup no longer puts the selected peak and the group's last peak in one group, a
        // message is shown. ClickMode stays 90, so modelling can go on.
        if (!IsSameGroup(state_.Markup, model.SelectedPeak, model.GroupLastPeak)) {
            dialogs_.info(GroupChangedText());
            return;
        }
        // ClickMode 0 is set first so slider and step input stop before the areas are applied.
        state_.ClickMode = 0;
        Canvas* c = canvas();
        if (c && model.CurveShown) DrawModel(*c, model, state_.Markup, state_.View);
        if (c && model.MarkerShown) DrawModelPeakMarker(*c, model, state_.Markup, state_.View);
        // ApplyPeakModel works on a copy of the markup, and the copy is handed to applyAreas;
        // state_.Markup is not changed here.
        PeakMarkup markup = state_.Markup;
        ApplyPeakModel(model, markup, c, state_.View);
        if (hooks_.applyAreas) hooks_.applyAreas(std::move(markup));
        Panel3->setEnabled(false);
        Label1->setText(toQString(RU("Произведен перерасчет")));
        state_.GroupAreasFromModelling = true;
    });
}

void TForm8::SpeedButton1Click() {
    if (hooks_.showHelpPage) hooks_.showHelpPage(help_page::PeakModelling);
}

void TForm8::hideEvent(QHideEvent* event) {
    ToolWindow::hideEvent(event);
    // Only hides made by the program, such as hide() or closing, reset the modelling; a hide from
    // the window system, such as minimising, keeps it.
    if (!event->spontaneous()) FormHide();
}

// Puts the window back to its starting prompt. Curve and marker are marked not shown, so the next
// modelling draws afresh, and the plot is repainted.
void TForm8::FormHide() {
    state_.ClickMode = 0;
    Label1->setText(toQString(RU("Укажите первый пик группы")));
    Label1->show();
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4}) b->hide();
    state_.Model.CurveShown = state_.Model.MarkerShown = false;
    if (hooks_.repaintPlot) hooks_.repaintPlot();
}

}  // namespace vk7
