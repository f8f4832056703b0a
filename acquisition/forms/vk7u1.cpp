// Acquisition main window (TForm1, "Велетрон-7М. Прием сигналов."): both channels live,
// the level bars, record times, the about panel; the host of calibration and regime.
#include "acquisition/forms/vk7u1.h"

#include <algorithm>
#include <utility>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "acquisition/forms/helper.h"
#include "acquisition/help_page.h"
#include "acquisition/forms/vk7v1.h"
#include "acquisition/forms/vk7v2.h"
#include "common/cp1251.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/key_preview.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_fit.h"

namespace vk7 {

namespace {

// Navy draws the scales and the bar outlines, red and blue fill the level bar, and lime and green
// alternate on the recording marker.
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kLime(0, 255, 0);
const QColor kGreen(0, 128, 0);

// Builds a tool button placed at a fixed geometry. autoRaise off keeps its frame drawn at all
// times, and NoFocus leaves the keyboard focus where it was when it is clicked.
QToolButton* speedButton(QWidget* parent, const QString& caption, const QString& hint, QRect geometry) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(geometry);
    return b;
}

// A label with a hint at a fixed geometry; its text is set later.
QLabel* label(QWidget* parent, const QString& hint, QRect geometry) {
    auto* l = new QLabel(parent);
    l->setToolTip(hint);
    l->setGeometry(geometry);
    return l;
}

// Clear pixels between two labels of a level scale.
constexpr int kLevelLabelGap = 3;

// The small font of the level scales.
QFont scaleFont() {
    // 8 px type with letter spacing of -0.6 px, so that the scale's labels fit between the ticks
    // of the 277 px bar image.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return f;
}

}  // namespace

// ---- components ------------------------------------------------------------------------

TImage::TImage(int width, int height, QWidget* parent)
    : QWidget(parent), picture_(width, height, QImage::Format_RGB32) {
    // The picture starts in the button face colour, so any part not yet drawn matches the window.
    // The widget's size is fixed to the picture's, so paintEvent's one-to-one copy covers it.
    picture_.fill(TForm1::buttonFace());
    setFixedSize(width, height);
    // The picture covers the whole widget: a repaint need not draw what lies under it first
    // (the group box and its frame).
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    // Only the damaged rectangle is copied, at the same place in the picture and in the widget.
    // DrawLevelBar's update of the bar strip alone relies on this.
    p.drawImage(r, picture_, r);
}

TGroupBox::TGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

TGroupBox::Look TGroupBox::look() const {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Collects everything that changes how the group box's frame and title look (size, pixel
    // ratio, title, font, palette, style state, direction and style), so that paintEvent can tell
    // whether its cached picture is still right.
    return Look{size(), devicePixelRatioF(), title(), font(), palette(), int(option.state), layoutDirection(), style()};
}

void TGroupBox::paintEvent(QPaintEvent*) {
    const Look now = look();
    // The frame is drawn again only on the first paint or when something in look() changed;
    // otherwise the cached pixmap is drawn as it is. The pixmap is sized in device pixels (size *
    // ratio), so it stays sharp on high-density screens.
    if (drawn_.isNull() || !(now == drawnLook_)) {
        // The box alone, on a clear picture, as the group box paints itself; the children
        // are painted over it as usual.
        drawn_ = QPixmap(size() * now.ratio);
        drawn_.setDevicePixelRatio(now.ratio);
        drawn_.fill(Qt::transparent);
        QStylePainter p(&drawn_, this);
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        p.setBackground(palette().brush(backgroundRole()));
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        p.drawComplexControl(QStyle::CC_GroupBox, option);
        drawnLook_ = now;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, drawn_);
}

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::setBrush(QColor c) {
    // Setting the colour schedules a repaint; the recording marker blinks through this once a
    // second.
    brush_ = c;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(brush_);
    // The rectangle is shrunk by one pixel on the right and bottom so the black outline stays
    // inside the widget.
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

// A fixed light grey, not taken from the palette, so the drawn pictures look the same under any
// style.
QColor TForm1::buttonFace() { return QColor(240, 240, 240); }

// ---- the window ------------------------------------------------------------------------

TForm1::TForm1(StartFolder start, SoundInput& input, Dialogs& dialogs, const Clock& clock,
               std::function<void(int)> sleep, QWidget* parent, std::shared_ptr<SoundOutput> output)
    : QWidget(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(toQString(RU("Велетрон-7М. Прием сигналов.")));
    // 490 is the smallest height; showInputLine makes the window taller when the input line wraps.
    setFixedSize(660, 490);

    engine_ = std::make_unique<AcquisitionEngine>(
        AcquisitionEngine::Environment{std::move(start), input, dialogs, clock, std::move(sleep)});
    engine_->setErrorText([](const std::exception& e) { return errorText(e); });
    // The engine calls this observer to have the window refresh itself; MMInOpen then updates the
    // values, bars, calibration controls, recording state and, if it changed, the regime grid.
    engine_->setBlockObserver([this] { MMInOpen(); });
    // Without a sound output no command link is made and the engine gets no hooks. With one, the
    // link's messages go through the engine's message call.
    if (output) {
        link_ = std::make_unique<BoxCommandLink>(
            std::move(output), [this](const std::string& text) { engine_->message(MessageKind::Error, "", text); });
        engine_->setHooks(link_.get());
    }

    // Top row: calibration, pair switch, help.
    SpeedButton11 = speedButton(this, toQString(RU("Калибровка")), toQString(RU("Калибровка по напряжению")), {8, 6, 96, 24});
    SpeedButton17 = speedButton(this, "AB/CD", toQString(RU("Переключение каналов")), {110, 6, 60, 24});
    SpeedButton8 = speedButton(this, "?", toQString(RU("Помощь (F1)")), {622, 6, 30, 24});

    // The two channel panels.
    GroupBox1 = new TGroupBox(toQString(RU(" Канал A ")), this);
    GroupBox1->setGeometry(8, 36, 318, 206);
    GroupBox2 = new TGroupBox(toQString(RU(" Канал B ")), this);
    GroupBox2->setGeometry(334, 36, 318, 206);
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(28);
    big.setBold(true);
    // Pointers to the members let one loop build both channel panels alike; the first entry fills
    // channel A's members, the second channel B's.
    struct Panel {
        QGroupBox* box;
        QLabel** value;
        TImage** image;
        QLabel **adc, **noise, **frequency;
        QToolButton **polarity, **recordTime, **preview, **stop;
        QLineEdit** edit;
        TShape** marker;
        QLabel** progress;
    } panels[2] = {
        {GroupBox1, &Label1, &Image1, &Label9, &Label14, &Label6, &SpeedButton1, &SpeedButton13, &SpeedButton2,
         &SpeedButton3, &Edit4, &Shape1, &Label12},
        {GroupBox2, &Label2, &Image2, &Label10, &Label15, &Label8, &SpeedButton4, &SpeedButton14, &SpeedButton5,
         &SpeedButton6, &Edit5, &Shape2, &Label13},
    };
    for (auto& p : panels) {
        *p.value = label(p.box, {}, {12, 22, 250, 40});
        (*p.value)->setFont(big);
        *p.polarity = speedButton(p.box, "+", toQString(RU("Полярность записи")), {274, 28, 30, 28});
        *p.image = new TImage(277, 29, p.box);
        (*p.image)->move(20, 70);
        *p.adc = label(p.box, toQString(RU("Результат в единицах АЦП")), {20, 104, 130, 16});
        *p.frequency = label(p.box, toQString(RU("Частота")), {160, 104, 137, 16});
        *p.noise = label(p.box, toQString(RU("Среднеквадратический шум за 30 измерений")), {20, 122, 277, 16});
        // The ADC, frequency and noise labels stay hidden until F12 shows the diagnostics
        // (ToggleDiagnostics).
        for (QLabel* l : {*p.adc, *p.frequency, *p.noise}) l->setVisible(false);
        *p.recordTime = speedButton(p.box, toQString(RU("Время")), toQString(RU("Устеновка времени записи, мин")), {12, 146, 70, 26});
        *p.edit = new QLineEdit(p.box);
        (*p.edit)->setGeometry(12, 146, 70, 26);
        (*p.edit)->setToolTip(toQString(RU("После ввода нажмите Enter")));
        (*p.edit)->setVisible(false);
        *p.preview = speedButton(p.box, toQString(RU("Просмотр")), toQString(RU("Предпросмотр записи")), {88, 146, 84, 26});
        *p.stop = speedButton(p.box, toQString(RU("Стоп")), toQString(RU("Останов записи")), {178, 146, 60, 26});
        (*p.preview)->setEnabled(false);
        (*p.stop)->setEnabled(false);
        *p.marker = new TShape(p.box);
        (*p.marker)->setGeometry(14, 180, 14, 14);
        (*p.marker)->setVisible(false);
        *p.progress = label(p.box, {}, {34, 178, 270, 18});
        (*p.progress)->setVisible(false);
    }
    // The input diagnostics line at the bottom of the window; showInputLine makes it taller, and
    // the window with it, when its text wraps.
    InputLabel = label(this, {}, {8, 472, 644, 16});
    InputLabel->setWordWrap(true);
    InputLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    InputLabel->setVisible(false);
    OutputLabel = label(this, {}, {446, 436, 206, 34});
    OutputLabel->setWordWrap(true);
    OutputLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    OutputLabel->setVisible(false);
    // Only channel B has an on/off button. Its check and caption are set from settings.channel2On
    // in FormCreate and after each toggle.
    SpeedButton22 = speedButton(GroupBox2, toQString(RU("Вкл.")), toQString(RU("Выключить/включить")), {244, 146, 60, 26});
    SpeedButton22->setCheckable(true);
    // The buttons as laid out, or wider where this font needs it for their captions, the rest
    // of their row moved along.
    fitRow({SpeedButton11, SpeedButton17});
    fitRow({SpeedButton13, SpeedButton2, SpeedButton3});
    fitRow({SpeedButton14, SpeedButton5, SpeedButton6, SpeedButton22});

    // The regime grid with the channel captions above it, the calibration setup beside it.
    Label3 = label(this, {}, {8 + 170, 250, 127, 18});
    Label7 = label(this, {}, {8 + 297, 250, 127, 18});
    Label3->setText(toQString(RU("Канал А")));
    Label7->setText(toQString(RU("Канал В")));
    StGr1 = new QTableWidget(16, 3, this);
    // Sixteen rows of 12 px plus 6 px for the frame make the grid 198 px high.
    StGr1->setGeometry(8, 272, 430, 16 * 12 + 6);
    StGr1->horizontalHeader()->setVisible(false);
    StGr1->verticalHeader()->setVisible(false);
    StGr1->verticalHeader()->setMinimumSectionSize(12);
    StGr1->verticalHeader()->setDefaultSectionSize(12);
    QFont gridFont(QStringLiteral("DejaVu Sans"));
    gridFont.setPixelSize(10);
    StGr1->setFont(gridFont);
    // The list and the name editor open above the grid, as wide as it: dictionary entries and
    // channel names are longer than a cell.
    ComboBox3 = new QComboBox(this);
    ComboBox3->setEditable(true);
    // The list and the name editor share one rectangle above the grid; HidePopups hides both
    // before either is shown, so only one of them is visible at a time.
    ComboBox3->setGeometry(8, 248, 430, 22);
    ComboBox3->setToolTip(toQString(RU("Выберите нужную позицию")));
    ComboBox3->setVisible(false);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(8, 248, 430, 22);
    Edit1->setToolTip(toQString(RU("По окончание ввода нажмите Enter")));
    Edit1->setVisible(false);

    Panel3 = new QFrame(this);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setGeometry(446, 250, 206, 222);
    Edit3 = new QLineEdit(Panel3);
    Edit3->setGeometry(8, 8, 90, 24);
    Edit3->setToolTip(toQString(RU("Величина образцового напряжения, В")));
    SpeedButton9 = speedButton(Panel3, "+", toQString(RU("Подключение к образцовому напряжению")), {8, 40, 40, 26});
    SpeedButton10 = speedButton(Panel3, "0", toQString(RU("Подключение к образцовому нулю")), {54, 40, 40, 26});
    SpeedButton16 = speedButton(Panel3, toQString(RU("Калибр")), toQString(RU("Запуск цикла калибровки")), {100, 40, 96, 26});
    SpeedButton12 = speedButton(Panel3, "AB", toQString(RU("Включение каналов А и В")), {8, 74, 60, 26});
    SpeedButton15 = speedButton(Panel3, "CD", toQString(RU("Включение каналов C и D")), {74, 74, 60, 26});
    SpeedButton7 = speedButton(Panel3, "A", toQString(RU("Коррекция по каналу А")), {8, 108, 40, 26});
    SpeedButton19 = speedButton(Panel3, "B", toQString(RU("Коррекция по каналу В")), {54, 108, 40, 26});
    SpeedButton20 = speedButton(Panel3, "C", toQString(RU("Коррекция по каналу С")), {100, 108, 40, 26});
    SpeedButton21 = speedButton(Panel3, "D", toQString(RU("Коррекция по каналу D")), {146, 108, 40, 26});
    // The corrections for C and D start disabled; UpdateCalibrationControls enables each
    // correction button from correctionEnabled.
    SpeedButton20->setEnabled(false);
    SpeedButton21->setEnabled(false);
    // The X button leaves the calibration through LeaveCalibration(false), which the engine may
    // refuse. Esc in the reference editor passes true instead.
    SpeedButton18 = speedButton(Panel3, "X", toQString(RU("Выключить режим настройки")), {166, 8, 30, 24});
    // The calibration panel stays hidden until SpeedButton11Click opens it.
    Panel3->setVisible(false);

    // The about panel, over everything, until a click, Esc or three seconds.
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(180, 130, 300, 190);
    Shape3 = new TShape(Panel1);
    Shape3->setGeometry(0, 0, 0, 0);
    Image3 = new TImage(260, 90, Panel1);
    Image3->move(20, 16);
    {
        // A baseline with two peaks.
        QImage& img = Image3->picture();
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kNavy, 2));
        QPainterPath path;
        for (int x = 0; x < img.width(); ++x) {
            const double t = x / double(img.width());
            // A baseline at y = 80 with two Gaussian dips: 55 px deep at 35 % of the width (so y =
            // 25 there) and 30 px deep at 70 %, drawn upward as peaks.
            const double y = 80 - 55 * std::exp(-std::pow((t - 0.35) / 0.05, 2)) - 30 * std::exp(-std::pow((t - 0.7) / 0.07, 2));
            if (x == 0) path.moveTo(x, y); else path.lineTo(x, y);
        }
        p.drawPath(path);
    }
    Label20 = label(Panel1, {}, {20, 112, 260, 40});
    Label20->setAlignment(Qt::AlignCenter);
    Label20->setText(toQString(RU("Велетрон-7М\nПрием сигналов")));
    Label19 = label(Panel1, {}, {20, 156, 260, 20});
    Label19->setAlignment(Qt::AlignCenter);
    Label19->setText(toQString(RU("Версия 7.4")));
    // The filter on the panel and on each of its children lets a click anywhere on the about panel
    // close it (eventFilter).
    for (QWidget* w : std::initializer_list<QWidget*>{Panel1, Image3, Label20, Label19, Shape3}) w->installEventFilter(this);
    // Raised so that it lies over the group boxes and the grid created before it.
    Panel1->raise();

    Timer1 = new QTimer(this);
    // Timer1 drives the second-by-second work (Timer1Timer). Timer2 hides the about panel after
    // three seconds. Both start only in FormCreate.
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, [this] { guard([this] { Timer1Timer(); }); });
    connect(Timer2, &QTimer::timeout, this, [this] { guard([this] { Timer2Timer(); }); });

    connect(SpeedButton13, &QToolButton::clicked, this, [this] { guard([this] { OpenRecordTimeEditor(1); }); });
    connect(SpeedButton14, &QToolButton::clicked, this, [this] { guard([this] { OpenRecordTimeEditor(2); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { guard([this] { ShowChannelView(1); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guard([this] { ShowChannelView(2); }); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { guard([this] { ShowAcquisitionHelp(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guard([this] { StopRecording(1); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { guard([this] { StopRecording(2); }); });
    // After the polarity changes, ShowRegime rewrites the button's caption from state.polarity.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        guard([this] { engine_->togglePolarity(1); });
        ShowRegime();
    });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        guard([this] { engine_->togglePolarity(2); });
        ShowRegime();
    });
    connect(SpeedButton17, &QToolButton::clicked, this, [this] {
        guard([this] {
            // Any open list or name editor is hidden before the pair switch, since the cells it
            // was opened for change.
            HidePopups();
            engine_->togglePairSaving();
        });
        ShowRegime();
    });
    connect(StGr1, &QTableWidget::cellClicked, this, [this](int row, int column) { guard([&] { StGr1Click(row, column); }); });
    connect(StGr1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // ShowRegime's own text updates also raise itemChanged; fillingGrid_ keeps them from going
        // back to the engine. Column 0 holds the row captions and is never typed in.
        if (fillingGrid_ || item->column() < 1) return;
        guard([&] { engine_->regime().cellTyped(item->row(), item->column(), fromQString(item->text())); });
        ShowRegime();
    });
    // The list's item is taken when it is chosen in the dropped-down list (a click or Enter
    // there). The box also reports an activation for the arrows and the wheel over the closed
    // box, and when the focus leaves it with a text equal to an item (as when the list drops
    // down): those only show the item, so that no method or entry is applied unasked.
    connect(ComboBox3, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // listChoice_ is consumed here, so each choice applies once. Only eventFilter (a click on
        // an item, or Enter) and previewKey (Enter in the open list) set it.
        if (!std::exchange(listChoice_, false)) return;
        guard([&] { ComboBox3Click(index); });
    });
    // The filters on the list and its viewport let eventFilter see the list open, a click released
    // on an item, and Enter offered as a shortcut.
    ComboBox3->view()->installEventFilter(this);
    ComboBox3->view()->viewport()->installEventFilter(this);
    connect(SpeedButton22, &QToolButton::clicked, this, [this] {
        guard([this] {
            engine_->toggleChannel2();
            // The check and the caption are set again from the settings after the toggle, so a
            // toggle the engine refused does not leave the button showing a wrong state.
            SpeedButton22->setChecked(engine_->state().settings.channel2On);
            SpeedButton22->setText(toQString(engine_->state().settings.channel2On ? RU("Вкл.") : RU("Выкл.")));
        });
    });

    // The voltage calibration's setup panel.
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { guard([this] { SpeedButton11Click(); }); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { guard([this] { engine_->connectReference(); }); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { guard([this] { engine_->connectZero(); }); });
    connect(SpeedButton16, &QToolButton::clicked, this,
            [this] { guard([this] { engine_->startCalibrationCycle(fromQString(Edit3->text())); }); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { guard([this] { engine_->selectChannelPair(true); }); });
    connect(SpeedButton15, &QToolButton::clicked, this, [this] { guard([this] { engine_->selectChannelPair(false); }); });
    // Index p runs 0..3 for the corrections of channels A, B, C and D.
    const std::array<QToolButton*, 4> corrections{SpeedButton7, SpeedButton19, SpeedButton20, SpeedButton21};
    for (int p = 0; p < 4; ++p)
        connect(corrections[size_t(p)], &QToolButton::clicked, this,
                [this, p] { guard([this, p] { engine_->takeZeroCorrection(p); }); });
    connect(SpeedButton18, &QToolButton::clicked, this, [this] { guard([this] { LeaveCalibration(false); }); });
    // These connections are made after the buttons' own actions, and Qt calls slots in connection
    // order, so the controls are refreshed after each action has run.
    for (QToolButton* b : {SpeedButton11, SpeedButton9, SpeedButton10, SpeedButton16, SpeedButton12, SpeedButton15,
                           SpeedButton7, SpeedButton19, SpeedButton20, SpeedButton21, SpeedButton18})
        connect(b, &QToolButton::clicked, this, [this] { UpdateCalibrationControls(); });

    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* e) { return previewKey(e); });
    // FormCreate runs last, once every widget it fills in exists.
    FormCreate();
}

TForm1::~TForm1() {
    // The observer is cleared first, so the engine's teardown cannot call MMInOpen on a window
    // that is being destroyed.
    engine_->setBlockObserver(nullptr);
    engine_->destroy();
}

void TForm1::setOtherForms(TForm2* form2, TForm3* form3, TForm4* form4) {
    form2_ = form2;
    form3_ = form3;
    form4_ = form4;
    for (ChannelViewWindow* view : std::initializer_list<ChannelViewWindow*>{form2_, form3_})
        if (view) view->setHelpHandler([this] {
            if (!form4_) return;
            AcquisitionHelpContext c;
            c.regimeListShown = ComboBox3->isVisible();
            c.calibrationPanelShown = Panel3->isVisible();
            c.channelViewFocused = true;  // F1 or "?" of the view itself
            form4_->showPage(acquisitionHelpPage(c));
        });
    // -1 matches no record time, so ShowRegime pushes the current record times to the views just
    // attached.
    viewRecordTime_ = {-1, -1};
    ShowRegime();
}

void TForm1::ShowAcquisitionHelp() {
    if (!form4_) return;
    AcquisitionHelpContext c;
    c.regimeListShown = ComboBox3->isVisible();
    c.calibrationPanelShown = Panel3->isVisible();
    // The help page depends on whether the list is open, whether the calibration panel is open,
    // and whether one of the visible channel views is the active window.
    c.channelViewFocused = (form2_ && form2_->isVisible() && form2_->isActiveWindow()) ||
                           (form3_ && form3_->isVisible() && form3_->isActiveWindow());
    form4_->showPage(acquisitionHelpPage(c));
}

void TForm1::guard(const std::function<void()>& action) { engine_->guarded(action); }

void TForm1::FormCreate() {
    // Columns 1 and 2 are 127 px wide, the width of the channel captions above them.
    StGr1->setColumnWidth(0, 170);
    StGr1->setColumnWidth(1, 127);
    StGr1->setColumnWidth(2, 127);
    Label1->clear();
    Label2->clear();
    // The engine is created with the size of the level bar picture; both channels' pictures are
    // 277 by 29.
    engine_->create(Image1->picture().width(), Image1->picture().height());
    if (engine_->startRefused()) return;  // another program runs in the start folder
    // The scales are drawn once here. DrawLevelScale resets the cached bar, so the first MMInOpen
    // draws the bar in full.
    DrawLevelScale(1);
    DrawLevelScale(2);
    Label14->clear();
    Label15->clear();
    ShowRegime();
    ShowRecordingState();
    const bool on = engine_->state().settings.channel2On;
    SpeedButton22->setChecked(on);
    SpeedButton22->setText(toQString(on ? RU("Вкл.") : RU("Выкл.")));
    UpdateCalibrationControls();
    Timer1->start();
    // The timers start only when the engine has accepted the start folder, so a refused start
    // leaves the window idle.
    Timer2->start();
}

void TForm1::SpeedButton11Click() {
    // The button does nothing while calibration is not allowed. openCalibration returns the
    // reference voltage text, or nothing when it declines.
    if (!engine_->calibrationAllowed()) return;
    const std::optional<std::string> reference = engine_->openCalibration();
    if (!reference) return;  // the engine has said why
    Edit3->setText(toQString(*reference));
    // The channel captions over the grid are hidden while the calibration panel is open;
    // LeaveCalibration shows them again.
    Label3->setVisible(false);
    Label7->setVisible(false);
    Edit3->setVisible(true);
    Panel3->setVisible(true);
    Edit3->setFocus();
}

void TForm1::LeaveCalibration(bool anyState) {
    // When the engine refuses to leave, the panel stays open.
    if (!engine_->leaveCalibration(anyState)) return;
    Panel3->setVisible(false);
    Label3->setVisible(true);
    Label7->setVisible(true);
    UpdateCalibrationControls();
}

void TForm1::UpdateCalibrationControls() {
    const AcquisitionState& st = engine_->state();
    // The group boxes take their titles from groupCaption here, while ShowRegime sets them from
    // channelLabel; whichever of the two ran last decides the title shown.
    GroupBox1->setTitle(toQString(st.groupCaption[0]));
    GroupBox2->setTitle(toQString(st.groupCaption[1]));
    const bool allowed = engine_->calibrationAllowed();
    SpeedButton11->setEnabled(allowed);
    SpeedButton9->setEnabled(allowed);
    SpeedButton10->setEnabled(allowed);
    SpeedButton16->setEnabled(allowed);
    // Both pair buttons follow pairSwitchAllowed, and each correction button follows its own
    // correctionEnabled entry.
    SpeedButton12->setEnabled(engine_->pairSwitchAllowed());
    SpeedButton15->setEnabled(engine_->pairSwitchAllowed());
    const std::array<QToolButton*, 4> corrections{SpeedButton7, SpeedButton19, SpeedButton20, SpeedButton21};
    for (size_t p = 0; p < 4; ++p) corrections[p]->setEnabled(st.correctionEnabled[p]);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The start messages are shown only on the first show.
    if (startMessagesShown_) return;
    startMessagesShown_ = true;
    // The boxes of the start appear over the visible main window.
    QTimer::singleShot(0, this, [this] { engine_->showStartMessages(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A second close after an accepted one is accepted without asking the engine again.
    if (closed_) {
        event->accept();
        return;
    }
    bool close = true;
    guard([&] { close = engine_->close(); });
    // The engine may refuse the close; the event is then ignored and the window stays open.
    if (!close) {
        event->ignore();
        return;
    }
    closed_ = true;
    Timer1->stop();
    Timer2->stop();
    // On an accepted close the timers stop, the views and the help window are hidden, and
    // programClosed is emitted.
    for (QWidget* w : std::initializer_list<QWidget*>{form2_, form3_, form4_})
        if (w) w->hide();
    event->accept();
    emit programClosed();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Any press on the about panel or on one of its children closes it.
    if (event->type() == QEvent::MouseButtonPress && Panel1->isVisible() &&
        (watched == Panel1 || watched == Image3 || watched == Label20 || watched == Label19 || watched == Shape3)) {
        ShowAbout(false);
    }
    // A click on an item of the dropped-down list is a choice; so is Enter there, which the
    // list takes already when it is offered as a shortcut, before the key press.
    QAbstractItemView* list = ComboBox3->view();
    // Opening the list clears any earlier choice. A mouse release counts as a choice only over a
    // valid item, so a release on empty space in the list chooses nothing.
    if (watched == list && event->type() == QEvent::Show) listChoice_ = false;
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonRelease)
        listChoice_ = list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid();
    if (watched == list && event->type() == QEvent::ShortcutOverride && list->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list->currentIndex().isValid()) listChoice_ = true;
    }
    // The filter never consumes an event, so the list and the panels still handle every event
    // themselves.
    return false;
}

bool TForm1::previewKey(QKeyEvent* key) {
    // The window's keys act whichever control has the focus.
    guard([&] { FormKeyDown(key->key()); });

    QWidget* focus = focusWidget();
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool escape = key->key() == Qt::Key_Escape;

    // The reference voltage's editor: Esc leaves the calibration, whatever its state.
    if (focus == Edit3 && escape) {
        guard([&] { LeaveCalibration(true); });
        return true;
    }

    // The list above the grid, closed or dropped down: F8 on the method row deletes the
    // method highlighted. While the list is dropped down, the list has the other keys: Enter
    // and a click choose the item highlighted, Esc closes the list.
    if (focus == ComboBox3 && ComboBox3->isVisible()) {
        // F8 deletes a method only when the list was opened from the method row.
        if (key->key() == Qt::Key_F8 && gridRow_ == regime_row::Method) {
            guard([this] { ComboBox3Delete(); });
            return true;
        }
        if (ComboBox3->view()->isVisible()) {
            if (enter && ComboBox3->view()->currentIndex().isValid()) listChoice_ = true;
            // While the list is dropped down, its keys go to the list (false). Enter on a
            // highlighted item is recorded as a choice, to be taken in the activated handler.
            return false;
        }
        if (enter) {
            guard([this] { ComboBox3Enter(); });
            return true;
        }
        if (escape) {
            ComboBox3->setVisible(false);
            return true;
        }
        return false;
    }
    if (focus == Edit1 && Edit1->isVisible()) {
        if (enter) {
            guard([this] { Edit1Enter(); });
            return true;
        }
        if (escape) {
            Edit1->setVisible(false);
            return true;
        }
    }

    // The record-time editors: Enter accepts, Esc cancels.
    for (int ch = 1; ch <= 2; ++ch) {
        QLineEdit* edit = ch == 1 ? Edit4 : Edit5;
        if (focus != edit || !edit->isVisible()) continue;
        if (enter) {
            guard([&] { CloseRecordTimeEditor(ch, true); });
            return true;
        }
        if (escape) {
            CloseRecordTimeEditor(ch, false);
            return true;
        }
    }
    // Keys not handled here go on to the focused control.
    return false;
}

// F10 and F11 start the recording of channel 1 and 2, F12 shows or hides the diagnostics, and Esc
// closes the about panel.
void TForm1::FormKeyDown(int key) {
    switch (key) {
        case Qt::Key_F1: ShowAcquisitionHelp(); break;
        case Qt::Key_F10: StartRecording(1); break;
        case Qt::Key_F11: StartRecording(2); break;
        case Qt::Key_F12: ToggleDiagnostics(); break;
        case Qt::Key_Escape: ShowAbout(false); break;
        default: break;
    }
}

void TForm1::ShowAbout(bool shown) { Panel1->setVisible(shown); }

void TForm1::Timer1Timer() {
    // Views open on a channel are refreshed each second before the engine's tick. The markers then
    // take their colour from the tick's blink phase.
    if (form2_ && form2_->isVisible()) form2_->RefreshView();
    if (form3_ && form3_->isVisible()) form3_->RefreshView();
    engine_->timerTick();
    Shape1->setBrush(engine_->state().blinkPhase[0] ? kLime : kGreen);
    Shape2->setBrush(engine_->state().blinkPhase[1] ? kLime : kGreen);
}

void TForm1::Timer2Timer() {
    ShowAbout(false);
    // Stopping itself makes Timer2 fire only once.
    Timer2->stop();
}

// The input's line under the window's panels, whole: a text longer than the line at the
// desktop's font goes on in a second line, the window as much taller.
void TForm1::showInputLine() {
    const QString text = toQString(engine_->inputDiagnosticsText());
    // The text is set only when it changed, so the label is not laid out again every block.
    if (InputLabel->text() != text) InputLabel->setText(text);
    // A visible label takes the height its text needs at its width (at least 16 px); a hidden one
    // keeps 16.
    const int height = InputLabel->isVisibleTo(this) ? std::max(16, InputLabel->heightForWidth(InputLabel->width())) : 16;
    if (height == InputLabel->height()) return;
    InputLabel->resize(InputLabel->width(), height);
    // The window ends 2 px under the label, never shorter than 490: a label at y 472 that needs 32
    // px makes the window 506 high.
    setFixedSize(660, std::max(490, InputLabel->y() + height + 2));
}

void TForm1::ToggleDiagnostics() {
    engine_->toggleDiagnostics();
    const bool shown = engine_->state().diagnosticsShown;
    // The engine flips the flag; the diagnostic labels and the input line follow it.
    for (QLabel* l : {Label9, Label14, Label10, Label15, Label6, Label8, InputLabel}) l->setVisible(shown);
    showInputLine();
    OutputLabel->setText(toQString(engine_->outputDiagnosticsText()));
    // The output line shows only when diagnostics are on and the engine has text for it.
    OutputLabel->setVisible(shown && !OutputLabel->text().isEmpty());
}

void TForm1::OpenRecordTimeEditor(int channel) {
    QLineEdit* edit = channel == 1 ? Edit4 : Edit5;
    QToolButton* button = channel == 1 ? SpeedButton13 : SpeedButton14;
    // The editor opens with the engine's text for the current record time and takes the focus in
    // place of the hidden button.
    edit->setText(toQString(engine_->recordTimeEditText(channel)));
    edit->setVisible(true);
    button->setVisible(false);
    edit->setFocus();
}

void TForm1::CloseRecordTimeEditor(int channel, bool accept) {
    QLineEdit* edit = channel == 1 ? Edit4 : Edit5;
    QToolButton* button = channel == 1 ? SpeedButton13 : SpeedButton14;
    if (accept) {
        // During a recording, an accepted time is not applied: the editor just closes.
        if (engine_->isRecording(channel)) {
            edit->setVisible(false);
            button->setVisible(true);
            return;
        }
        engine_->acceptRecordTime(channel, fromQString(edit->text()));
        const uint16_t seconds = engine_->state().settings.recordTimeSec[size_t(channel - 1)];
        if (channel == 1 && form2_) form2_->setRecordTimeSec(seconds);
        if (channel == 2 && form3_) form3_->setRecordTimeSec(seconds);
        // Recording the pushed time here keeps ShowRegime from pushing the same time to the view
        // again.
        viewRecordTime_[size_t(channel - 1)] = seconds;
    }
    edit->setVisible(false);
    button->setVisible(true);
}

void TForm1::ShowChannelView(int channel) {
    QWidget* view = channel == 1 ? static_cast<QWidget*>(form2_) : static_cast<QWidget*>(form3_);
    if (!view) return;
    // An open view is only brought to the front; a closed one is opened through its own
    // ShowChannelView, which loads the preview first.
    if (view->isVisible()) {
        view->raise();
        view->activateWindow();
    } else if (channel == 1) {
        form2_->ShowChannelView();
    } else {
        form3_->ShowChannelView();
    }
}

void TForm1::DrawLevelScale(int channel) {
    const LevelScaleGeometry& g = engine_->levelScale(channel);
    QImage& img = (channel == 1 ? Image1 : Image2)->picture();
    QPainter p(&img);
    // The whole picture is cleared first, bar area included.
    p.fillRect(0, 0, g.width, g.height, buttonFace());
    p.setPen(kNavy);
    p.setFont(scaleFont());
    const QFontMetrics fm(p.font());
    // A label that would run past the image's right edge ("150" under the last tick) ends at
    // the edge instead of being cut, and the labels before it keep clear of it.
    std::vector<int> widths;
    // Each label's width is the right edge of its bounding box plus one. levelLabelLefts turns
    // these widths into left positions at least kLevelLabelGap apart.
    for (const LevelTick& t : g.ticks) widths.push_back(fm.boundingRect(toQString(t.label)).right() + 1);
    const std::vector<int> lefts = levelLabelLefts(g, widths, kLevelLabelGap);
    for (size_t i = 0; i < g.ticks.size(); ++i) {
        const LevelTick& t = g.ticks[i];
        p.drawLine(t.x, g.tickTop, t.x, g.tickBottom - 1);  // the end pixel is left out
        p.drawText(QRect(lefts[i], g.labelY, 40, g.height - g.labelY), Qt::AlignLeft | Qt::AlignTop, toQString(t.label));
    }
    // With the cache reset, the next DrawLevelBar draws the bar even when its value is unchanged.
    shownBar_[size_t(channel - 1)].reset();  // the bar area is blank now
    (channel == 1 ? Image1 : Image2)->update();
}

void TForm1::DrawLevelBar(int channel) {
    const LevelScaleGeometry& g = engine_->levelScale(channel);
    const ChannelDisplay& d = engine_->display(channel);
    TImage* image = channel == 1 ? Image1 : Image2;
    // The bar as it will look; the picture already showing it is left alone, so that a
    // steady voltage costs no drawing.
    const bool coloured = d.barShown && d.barWidth > 0;
    // A hidden bar, or one of width 0, is cached as width 0 and not red, so all such states
    // compare equal and cost no drawing.
    const ShownBar bar{coloured ? d.barWidth : 0, coloured && d.barRed};
    std::optional<ShownBar>& shown = shownBar_[size_t(channel - 1)];
    if (shown == bar) return;
    shown = bar;
    QPainter p(&image->picture());
    // A rectangle (l, t, r, b) covers l..r-1 and t..b-1, its outline in the pen.
    p.setPen(kNavy);
    p.setBrush(buttonFace());
    // With the outline covering l..r-1, a bar of width 50 fills columns 0..49 of its strip.
    p.drawRect(0, 0, g.width - 1, g.barHeight - 1);
    if (coloured) {
        p.setBrush(d.barRed ? kRed : kBlue);
        p.drawRect(0, 0, d.barWidth - 1, g.barHeight - 1);
    }
    // Only the bar strip of the widget is repainted; TImage's paintEvent copies just that
    // rectangle.
    image->update(0, 0, g.width, g.barHeight);
}

void TForm1::MMInOpen() {
    const std::array<QLabel*, 2> value{Label1, Label2}, adc{Label9, Label10}, noise{Label14, Label15},
        frequency{Label6, Label8};
    // Both channels' texts and bars are refreshed from the engine's display state.
    for (int ch = 1; ch <= 2; ++ch) {
        const size_t i = size_t(ch - 1);
        const ChannelDisplay& d = engine_->display(ch);
        value[i]->setText(toQString(d.valueText));
        adc[i]->setText(toQString(d.adcText));
        noise[i]->setText(toQString(d.noiseText));
        frequency[i]->setText(toQString(d.frequencyText));
        DrawLevelBar(ch);
    }
    // The input line is only laid out again while it is visible.
    if (InputLabel->isVisible()) showInputLine();
    UpdateCalibrationControls();
    // A recording started or stopped by the carrier or the planned count, a pair switched
    // at the end of a calibration cycle.
    ShowRecordingState();
    // The grid is rebuilt only when the regime's generation moved since ShowRegime last ran.
    if (engine_->state().regime.generation != shownRegimeGeneration_) ShowRegime();
}

// ---- recording -------------------------------------------------------------------------

void TForm1::StartRecording(int channel) {
    // The engine says why nothing starts (the calibration's setup open, the input stopped);
    // a failure to create the file is shown by the guard; the controls show what is true.
    struct Show {
        // The destructor runs ShowRecordingState when StartRecording returns, also when
        // startRecording throws, so the controls always match the engine.
        TForm1* f;
        ~Show() { f->ShowRecordingState(); }
    } show{this};
    engine_->startRecording(channel);
}

void TForm1::StopRecording(int channel) {
    engine_->stopRecording(channel);
    // The controls are updated after the engine has stopped the recording.
    ShowRecordingState();
}

void TForm1::ShowRecordingState() {
    struct Controls {
        QToolButton *preview, *stop, *recordTime, *polarity;
        TShape* marker;
        QLabel* progress;
        QWidget* view;
    };
    const std::array<Controls, 2> controls{
        Controls{SpeedButton2, SpeedButton3, SpeedButton13, SpeedButton1, Shape1, Label12, form2_},
        Controls{SpeedButton5, SpeedButton6, SpeedButton14, SpeedButton4, Shape2, Label13, form3_}};
    for (int ch = 1; ch <= 2; ++ch) {
        const Controls& c = controls[size_t(ch - 1)];
        const bool rec = engine_->isRecording(ch);
        // A view open on a recording that has just ended is closed with it.
        if (!rec && c.stop->isEnabled() && c.view && c.view->isVisible()) c.view->hide();
        c.preview->setEnabled(rec);
        c.stop->setEnabled(rec);
        c.recordTime->setEnabled(!rec);
        c.polarity->setEnabled(!rec);
        c.marker->setVisible(rec);
        c.progress->setVisible(rec);
        c.progress->setText(rec ? toQString(engine_->display(ch).progressText) : QString());
    }
    // Calibration and the pair switch are unavailable while either channel records.
    SpeedButton11->setEnabled(!engine_->anyRecording());
    SpeedButton17->setEnabled(!engine_->anyRecording());
}

// ---- regime grid -----------------------------------------------------------------------

void TForm1::ShowRegime() {
    const AcquisitionState& st = engine_->state();
    // The flag stays set while the cells are written, so the itemChanged handler ignores these
    // changes.
    fillingGrid_ = true;
    // A cell gets its item when it is first filled; later calls only replace its text and flags.
    auto put = [this](int row, int column, const std::string& text, bool editable) {
        QTableWidgetItem* item = StGr1->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            StGr1->setItem(row, column, item);
        }
        item->setText(toQString(text));
        item->setFlags(editable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                                : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    };
    for (int row = 0; row < kRegimeGridRows; ++row) {
        put(row, 0, st.regime.captions[size_t(row)], false);
        // Rows that open a list or the name editor are not typed in place.
        const bool inPlace = row >= 1 && row <= regime_row::R && !regimeDictionary(row);
        for (int ch = 1; ch <= 2; ++ch) put(row, ch, engine_->regime().cell(row, ch), inPlace);
    }
    fillingGrid_ = false;
    shownRegimeGeneration_ = st.regime.generation;
    Label3->setText(toQString(engine_->channelLabel(1)));
    Label7->setText(toQString(engine_->channelLabel(2)));
    GroupBox1->setTitle(toQString(engine_->channelLabel(1)));
    GroupBox2->setTitle(toQString(engine_->channelLabel(2)));
    SpeedButton1->setText(st.polarity[0] ? "-" : "+");
    SpeedButton4->setText(st.polarity[1] ? "-" : "+");
    // An editor that is open keeps what the user is typing.
    if (!Edit4->isVisible()) Edit4->setText(toQString(engine_->recordTimeEditText(1)));
    if (!Edit5->isVisible()) Edit5->setText(toQString(engine_->recordTimeEditText(2)));
    // A record time changed by the pair switch or a method: the view's range follows it.
    for (int ch = 1; ch <= 2; ++ch) {
        const int t = st.settings.recordTimeSec[size_t(ch - 1)];
        if (viewRecordTime_[size_t(ch - 1)] == t) continue;
        viewRecordTime_[size_t(ch - 1)] = t;
        if (ch == 1 && form2_) form2_->setRecordTimeSec(uint16_t(t));
        if (ch == 2 && form3_) form3_->setRecordTimeSec(uint16_t(t));
    }
}

void TForm1::HidePopups() {
    ComboBox3->setVisible(false);
    Edit1->setVisible(false);
}

void TForm1::StGr1Click(int row, int column) {
    // Clicks on the caption column are ignored. The row and column are kept for the list and
    // editor handlers that follow.
    if (column < 1) return;
    gridRow_ = row;
    gridColumn_ = column;
    // The destructor runs ShowRegime on every way out of the click, so the grid shows what the
    // engine made of it.
    struct Show {
        TForm1* f;
        ~Show() { f->ShowRegime(); }
    } show{this};
    const RegimeEditor::PopupView v = engine_->regime().click(row, column);
    HidePopups();
    if (v.kind == RegimeEditor::Popup::List) {
        ComboBox3->clear();
        for (const auto& item : v.items) ComboBox3->addItem(toQString(item));
        // No item is selected, and the edit text shows the cell's text.
        ComboBox3->setCurrentIndex(-1);
        ComboBox3->setEditText(toQString(v.text));
        // As wide as the grid, or as its longest entry needs in this font, up to the window's
        // edge.
        int widest = ComboBox3->fontMetrics().horizontalAdvance(ComboBox3->currentText());
        for (int i = 0; i < ComboBox3->count(); ++i)
            widest = std::max(widest, ComboBox3->fontMetrics().horizontalAdvance(ComboBox3->itemText(i)));
        // The list is at least as wide as the grid (430) and at most the window width less two
        // margins (660 - 16 = 644); a longest entry of 500 px makes it 532.
        ComboBox3->resize(std::clamp(widest + 32, StGr1->width(), width() - 2 * ComboBox3->x()), ComboBox3->height());
        ComboBox3->setVisible(true);
        ComboBox3->setFocus();
    } else if (v.kind == RegimeEditor::Popup::Edit) {
        Edit1->setText(toQString(v.text));
        Edit1->setVisible(true);
        Edit1->setFocus();
    }
}

void TForm1::ComboBox3Click(int index) {
    struct Show {
        TForm1* f;
        ~Show() { f->ShowRegime(); }
    } show{this};
    // The item's text is read before the list is hidden, and the choice goes to the engine with
    // the row and column of the clicked cell.
    const std::string text = fromQString(ComboBox3->itemText(index));
    ComboBox3->setVisible(false);
    engine_->regime().listChosen(gridRow_, gridColumn_, index, text);
}

void TForm1::ComboBox3Enter() {
    struct Show {
        TForm1* f;
        ~Show() { f->ShowRegime(); }
    } show{this};
    // A text typed into the list, or one shown without being chosen, goes to the engine as typed.
    const std::string text = fromQString(ComboBox3->currentText());
    ComboBox3->setVisible(false);
    engine_->regime().listEnter(gridRow_, gridColumn_, text);
}

void TForm1::ComboBox3Delete() {
    // The item highlighted in the dropped-down list, else the name the box shows.
    const int highlighted = ComboBox3->view()->isVisible() ? ComboBox3->view()->currentIndex().row() : -1;
    const std::string name = fromQString(highlighted >= 0 ? ComboBox3->itemText(highlighted) : ComboBox3->currentText());
    // The list is hidden only when the engine deleted the method.
    if (engine_->regime().deleteMethod(name)) ComboBox3->setVisible(false);
}

void TForm1::Edit1Enter() {
    struct Show {
        TForm1* f;
        ~Show() { f->ShowRegime(); }
    } show{this};
    // The editor is hidden before the engine sees the name, so it closes even when the name is
    // refused.
    Edit1->setVisible(false);
    engine_->regime().nameEntered(gridColumn_, fromQString(Edit1->text()));
}

}  // namespace vk7
