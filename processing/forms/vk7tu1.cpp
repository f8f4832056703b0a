// Main window of the processing program (TForm1) "Велетрон-7. Обработка.".
#include "processing/forms/vk7tu1.h"

#include "processing/forms/grad_tab.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "chromfile/chromatogram_file.h"
#include "chromfile/forms/pasp.h"
#include "chromfile/forms/trparam.h"
#include "modelling/forms/model7.h"
#include "chromfile/processing_settings.h"
#include "common/cp1251.h"
#include "common/number_text.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/key_preview.h"
#include "platform/qt/painter_canvas.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_colour.h"
#include "platform/qt/text_fit.h"
#include "platform/qt/tool_window.h"
#include "platform/qt/up_down.h"
#include "processing/forms/grgraph.h"
#include "processing/forms/helpert.h"
#include "processing/forms/picmod.h"
#include "processing/forms/pictures.h"
#include "processing/forms/table.h"
#include "processing/forms/komment.h"
#include "processing/forms/spisok.h"
#include "processing/main_window_actions.h"
#include "processing/open_chromatogram.h"
#include "processing/pipeline.h"
#include "processing/plot_drawing.h"
#include "processing/plot_pictures.h"
#include "results/averaging.h"
#include "processing/second_chromatogram.h"
#include "results/forms/base7.h"
#include "results/html_protocol.h"
#include "results/normalisation.h"
#include "results/forms/poverx.h"
#include "results/forms/povery7.h"
#include "results/forms/sredy7.h"
#include "results/forms/ustexl7.h"
#include "results/forms/usthtm7.h"
#include "results/office_protocols.h"
#include "results/printing.h"

namespace vk7 {

namespace fs = std::filesystem;

namespace {

// Every panel in the window is made here with the same raised, styled frame. Panel1 is the only
// one whose shadow is later switched to sunken. Panels that lie over the plot fill their own
// background.
QFrame* panel(QWidget* parent, const char* name) {
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);  // panels over the plot hide what lies below them
    return p;
}

// Tool buttons are flat until hovered and never take the keyboard focus. A click on one therefore
// leaves focusWidget() unchanged, so focusKind() still reports whatever had the focus before the
// click.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& glyph, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(glyph);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Labels start with no text; until a caller sets one, the tooltip is their only text.
QLabel* label(QWidget* parent, const char* name, const QString& hint) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    return l;
}

constexpr int kStripShort = 57;   // tool strip before the first chromatogram
constexpr int kStripTall = 89;    // with the comment row
// Side of a square tool button, and the height of the single-line boxes and buttons. The
// plot-button loop advances by exactly this much per button, so those buttons touch with no gap.
constexpr int kButton = 23;

}  // namespace

// Every event handler runs through here: a file that the program refuses (not a
// chromatogram, changed on disk since it was read) gets its own warning, any other failure
// the one error box; either way the action ends.
template <class F>
void TForm1::handler(F&& action) {
    guarded(dialogs_, action);
}

// FormCreate has to run last because it hides and clears widgets that createControls and
// createMenu have just made. The dialogs learn the start folder before any handler can open a file
// dialog.
TForm1::TForm1(StartFolder start, Services services, QWidget* parent)
    : QMainWindow(parent), state_(std::move(start)), dialogs_(services.dialogs), clock_(services.clock),
      printer_(services.printer), shell_(services.shell) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(toQString(RU("Велетрон-7. Обработка.")));
    dialogs_.setStartFolder(state_.Start.root());
    createControls();
    createMenu();
    setMinimumSize(720, 300);
    resize(1000, 680);
    // The window owns the preview through this raw pointer, and the destructor deletes it first.
    // Each key it passes on goes to previewKey, which tries FormKeyDown first and then
    // FormKeyPress.
    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* e) { return previewKey(e); });
    FormCreate();
}

TForm1::~TForm1() {
    // No key may reach the handlers while the window's parts are being destroyed.
    delete keyPreview_;
    // Cleared so that nothing that runs during the rest of the destruction can reach the deleted
    // preview through the pointer.
    keyPreview_ = nullptr;
    // The modelling window leaves the plot while the main window still exists.
    if (w_.Form8) static_cast<QWidget*>(w_.Form8)->hide();
}

// --- Controls -------------------------------------------------------------------------

void TForm1::createControls() {
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);
    // Resizes of the central widget are watched through eventFilter. Each one lays the panels out
    // again via FormResize, so the window needs no resizeEvent override.
    Client->installEventFilter(this);

    // The tool strip.
    Panel2 = panel(Client, "Panel2");

    // File commands sit at fixed places in their own panel at the left of the strip. The panel is
    // never hidden, so opening is possible in every mode.
    Panel8 = panel(Panel2, "Panel8");
    Panel8->setGeometry(4, 4, 86, 49);
    SpeedButton1 = speedButton(Panel8, "SpeedButton1", QString(), toQString(RU("Открыть файл (F3)")));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    SpeedButton2 = speedButton(Panel8, "SpeedButton2", QString(), toQString(RU("Открыть несколько файлов")));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    SpeedButton20 = speedButton(Panel8, "SpeedButton20", QStringLiteral("?"), toQString(RU("Помощь (F1)")));
    SpeedButton1->setGeometry(4, 12, 25, 25);
    SpeedButton2->setGeometry(31, 12, 25, 25);
    SpeedButton20->setGeometry(58, 12, 25, 25);

    Panel3 = panel(Panel2, "Panel3");
    // Each entry names the member that receives its button, so one loop can create, place and
    // store a whole row of buttons from a table.
    struct Def {
        QToolButton** button;
        const char* name;
        const char* glyph;
        const std::string& hint;
    };
    const Def plotButtons[] = {
        {&SpeedButton5, "SpeedButton5", "+", RU("Больше в 2 раза")},
        {&SpeedButton6, "SpeedButton6", "-", RU("Меньше в 2 раза")},
        {&SpeedButton7, "SpeedButton7", "М", RU("Исходный масштаб по вертикали (М)")},
        {&SpeedButton8, "SpeedButton8", "<", RU("Окно влево на 1 мин")},
        {&SpeedButton9, "SpeedButton9", ">", RU("Окно вправо на 1 мин")},
        {&SpeedButton10, "SpeedButton10", "О", RU("Обзорный масштаб по горизонтали (О)")},
        {&SpeedButton11, "SpeedButton11", "F", RU("Прямоугольный фрагмент (F)")},
        {&SpeedButton25, "SpeedButton25", "U", RU("График температуры вкл/выкл (U)")},
        {&SpeedButton12, "SpeedButton12", "Т", RU("Паспорт (Т)")},
        {&SpeedButton13, "SpeedButton13", "К", RU("Редактирование разметки пиков (К)")},
        {&SpeedButton14, "SpeedButton14", "N", RU("Наложение (N)")},
        {&SpeedButton15, "SpeedButton15", "S", RU("Вычитание хроматограммы (S)")},
        {&SpeedButton16, "SpeedButton16", "W", RU("Настройка для авторазметки (W)")},
        {&SpeedButton17, "SpeedButton17", "Z", RU("Сохранить изображение (Z)")},
        {&SpeedButton18, "SpeedButton18", "П", RU("Печать хроматограммы")},
        {&SpeedButton19, "SpeedButton19", "Т", RU("Таблица пиков (Enter)")},
        {&SpeedButton27, "SpeedButton27", "~", RU("Моделирование неразделенных пиков")},
    };
    // The buttons follow one another kButton pixels apart with no gap, and Panel3 ends 4 pixels
    // past the last one. With the 17 entries above, x ends at 4 + 17 * 23 = 395, and the panel is
    // 399 wide.
    int x = 4;
    for (const Def& d : plotButtons) {
        *d.button = speedButton(Panel3, d.name, QString::fromUtf8(d.glyph), toQString(d.hint));
        (*d.button)->setGeometry(x, 12, kButton, 25);
        x += kButton;
    }
    // Replaces the Т that the table gave this button; SpeedButton12 shows that same letter.
    SpeedButton19->setText(QString::fromUtf8("Σ"));
    Panel3->setGeometry(96, 4, x + 4, 49);

    Panel4 = panel(Panel2, "Panel4");
    Panel4->setToolTip(toQString(RU("Величины по линейке (голубая вертикаль)")));
    Panel4->resize(190, 49);
    Label1 = label(Panel4, "Label1", toQString(RU("Время")));
    Label2 = label(Panel4, "Label2", toQString(RU("Напряжение")));
    Label3 = label(Panel4, "Label3", toQString(RU("Температура")));
    // Three lines of 15 pixels, or as tall as this font's letters need; the panel as much
    // taller.
    const int line = std::max(15, Label1->fontMetrics().ascent());
    Label1->setGeometry(6, 2, 178, line);
    Label2->setGeometry(6, 2 + line, 178, line);
    Label3->setGeometry(6, 2 + 2 * line, 178, line);
    Panel4->resize(190, std::max(49, 3 * line + 4));

    // The about panel fills the right of the strip before the first chromatogram. ResetMainWindow
    // hides it and shows the button and readout panels in its place.
    Panel9 = panel(Panel2, "Panel9");
    Panel9->resize(300, 49);
    auto* about = new QLabel(toQString(RU("ВК-7. Обработка хроматограмм")), Panel9);
    about->setGeometry(8, 4, 284, 41);
    about->setAlignment(Qt::AlignCenter);

    // Panel10 has the same size as Panel4. layoutPanels and SpeedButton13Click put it at Panel4's
    // position, so while markup editing is on it covers the readouts.
    Panel10 = panel(Panel2, "Panel10");
    Panel10->resize(190, 49);
    Label4 = label(Panel10, "Label4", QString());
    Label4->setText(toQString(RU("Редактирование разметки")));
    Label4->setGeometry(6, 2, 178, 15);
    const Def markupButtons[] = {
        {&SpeedButton21, "SpeedButton21", "D", RU("Удалить (D)")},
        {&SpeedButton23, "SpeedButton23", "I", RU("Вставить (I)")},
        {&SpeedButton22, "SpeedButton22", "C", RU("Изменить границы (С)")},
        {&SpeedButton24, "SpeedButton24", "G", RU("Группы неразделенных пиков (G)")},
        {&SpeedButton26, "SpeedButton26", "D", RU("Удалить все")},
    };
    // The markup buttons sit 4 pixels apart, starting below the caption line. The fifth button
    // starts at 6 + 4 * 27 = 114 and ends at 137.
    x = 6;
    for (const Def& d : markupButtons) {
        *d.button = speedButton(Panel10, d.name, QString::fromUtf8(d.glyph), toQString(d.hint));
        (*d.button)->setGeometry(x, 20, kButton, 25);
        x += kButton + 4;
    }

    // The comment row is placed at y 59, below the 57-pixel short strip. Qt clips children to
    // their parent, so this box and SpeedButton3/4 stay out of view until ResetMainWindow makes
    // the strip 89 tall.
    Edit2 = new QLineEdit(Panel2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setToolTip(toQString(RU("После корректировки нажмите Enter")));
    // The box holds no more characters than a comment may have, so Enter never hands SaveComment a
    // longer text than that.
    Edit2->setMaxLength(static_cast<int>(kMaxCommentChars));
    SpeedButton3 = speedButton(Panel2, "SpeedButton3", QStringLiteral("..."), toQString(RU("Редактировать комментарий")));
    SpeedButton4 = speedButton(Panel2, "SpeedButton4", QStringLiteral("#"), toQString(RU("Вставить текущую дату")));

    // The plot area.
    Panel1 = panel(Client, "Panel1");
    Panel1->setFrameShadow(QFrame::Sunken);
    PaintBox1 = new PaintBox(Panel1);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    // The plot's own background follows the desktop's window colour rather than a fixed colour.
    PaintBox1->setBackground(fromQColor(PaintBox1->palette().color(QPalette::Window)));
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setText(toQString(RU("Откройте хроматограмму (F3)")));
    // Over the idle frame's dark stripes, whatever the desktop's text colour.
    QPalette idlePalette = Image1->palette();
    idlePalette.setColor(QPalette::WindowText, textColourOn(QColor(63, 63, 63)));
    Image1->setPalette(idlePalette);
    Image1->resize(320, 40);

    // Decimal places.
    Panel12 = panel(Client, "Panel12");
    Panel12->setToolTip(toQString(RU("Знаков после запятой")));
    Panel12->resize(120, 40);
    Label7 = label(Panel12, "Label7", toQString(RU("Знаков после запятой")));
    Label7->setGeometry(10, 10, 30, 20);
    UpDown1 = new UpDown(0, 5, Panel12);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->move(44, 8);
    SpeedButton28 = speedButton(Panel12, "SpeedButton28", toQString(RU("Х")), QString());
    SpeedButton28->setGeometry(88, 8, kButton, kButton);

    // Export of points and the recalculation panel.
    Panel11 = panel(Client, "Panel11");
    Panel11->resize(300, 64);
    Edit7 = new QLineEdit(Panel11);
    Edit7->setObjectName(QStringLiteral("Edit7"));
    Edit7->setGeometry(8, 8, 80, 23);
    Label6 = label(Panel11, "Label6", QString());
    Label6->setText(toQString(RU("точек")));
    Label6->setGeometry(94, 10, 40, 20);
    SpeedButton37 = speedButton(Panel11, "SpeedButton37", toQString(RU("Экспорт")), QString());
    SpeedButton37->setGeometry(140, 8, 70, kButton);
    SpeedButton36 = speedButton(Panel11, "SpeedButton36", toQString(RU("Отмена")), QString());
    SpeedButton36->setGeometry(216, 8, 70, kButton);
    ProgressBar1 = new QProgressBar(Panel11);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(8, 38, 278, 16);
    // The caption and the buttons as laid out, or wider where this font needs it; the panel
    // and the progress bar as much wider.
    const int exportRight = fitRow({Edit7, Label6, SpeedButton37, SpeedButton36});
    // The panel's right margin stays 14 pixels past the row. The bar starts at x 8 and is
    // exportRight - 8 wide, so its right edge meets the row's right edge. For a row ending at 320,
    // the panel is 334 wide and the bar 312.
    Panel11->resize(std::max(300, exportRight + 14), Panel11->height());
    ProgressBar1->resize(std::max(278, exportRight - 8), ProgressBar1->height());
    // The recalculation panel is empty here. showRecalcPanel sets its captions, the geometry of
    // every control and its width each time it is shown.
    Panel13 = panel(Client, "Panel13");
    Panel13->resize(346, 40);
    Label10 = label(Panel13, "Label10", QString());
    Label10->setText(QStringLiteral("C'=a*C/b"));
    Label10->setGeometry(6, 12, 60, 16);
    Label12 = label(Panel13, "Label12", QString());
    Label13 = label(Panel13, "Label13", QString());
    // Both value boxes align right, so the numbers that showRecalcPanel writes line up at their
    // right edge.
    for (QLineEdit** edit : {&Edit5, &Edit6}) {
        *edit = new QLineEdit(Panel13);
        (*edit)->setAlignment(Qt::AlignRight);
    }
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit6->setObjectName(QStringLiteral("Edit6"));
    SpeedButton33 = speedButton(Panel13, "SpeedButton33", toQString(RU("Отмена")), QString());
    SpeedButton34 = speedButton(Panel13, "SpeedButton34", toQString(RU("Пересчет")), QString());

    // Connections.
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::OpenChromatogramDialog);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::OpenSeveralChromatograms);
    connect(SpeedButton20, &QToolButton::clicked, this, &TForm1::SpeedButton20Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    connect(SpeedButton28, &QToolButton::clicked, this, &TForm1::SpeedButton28Click);
    connect(UpDown1, &UpDown::clicked, this, &TForm1::UpDown1Click);
    connect(SpeedButton37, &QToolButton::clicked, this, &TForm1::ExportPointsToExcel);
    connect(SpeedButton36, &QToolButton::clicked, this, &TForm1::SpeedButton36Click);
    // The plot: the paint box shows its image; its owner draws and handles the mouse.
    connect(PaintBox1, &PaintBox::resized, this, [this] { RepaintPlot(); });
    // The lambdas drop the button and modifier arguments, so every mouse button acts the same on
    // the plot.
    connect(PaintBox1, &PaintBox::mouseDown, this, [this](int x, int y, Qt::MouseButton) { PaintBox1MouseDown(x, y); });
    connect(PaintBox1, &PaintBox::mouseMove, this, [this](int x, int y, Qt::MouseButtons) { PaintBox1MouseMove(x, y); });
    connect(PaintBox1, &PaintBox::mouseUp, this, [this](int x, int y, Qt::MouseButton) { PaintBox1MouseUp(x, y); });
    connect(PaintBox1, &PaintBox::doubleClicked, this, [this](int, int) { PaintBox1DblClick(); });
    // One table maps each remaining button to its slot. Each slot does its own mode check, so a
    // button that is visible but has no purpose in the current mode does nothing.
    const std::pair<QToolButton*, void (TForm1::*)()> buttonHandlers[] = {
        {SpeedButton5, &TForm1::SpeedButton5Click},   {SpeedButton6, &TForm1::SpeedButton6Click},
        {SpeedButton7, &TForm1::SpeedButton7Click},   {SpeedButton8, &TForm1::SpeedButton8Click},
        {SpeedButton9, &TForm1::SpeedButton9Click},   {SpeedButton10, &TForm1::SpeedButton10Click},
        {SpeedButton11, &TForm1::SpeedButton11Click}, {SpeedButton12, &TForm1::SpeedButton12Click},
        {SpeedButton13, &TForm1::SpeedButton13Click}, {SpeedButton14, &TForm1::SpeedButton14Click},
        {SpeedButton15, &TForm1::SpeedButton15Click}, {SpeedButton16, &TForm1::SpeedButton16Click},
        {SpeedButton17, &TForm1::SpeedButton17Click}, {SpeedButton18, &TForm1::SpeedButton18Click},
        {SpeedButton19, &TForm1::SpeedButton19Click}, {SpeedButton25, &TForm1::SpeedButton25Click},
        {SpeedButton27, &TForm1::SpeedButton27Click}, {SpeedButton21, &TForm1::SpeedButton21Click},
        {SpeedButton22, &TForm1::SpeedButton22Click}, {SpeedButton23, &TForm1::SpeedButton23Click},
        {SpeedButton24, &TForm1::SpeedButton24Click}, {SpeedButton26, &TForm1::SpeedButton26Click},
        {SpeedButton33, &TForm1::SpeedButton33Click}, {SpeedButton34, &TForm1::SpeedButton34Click},
    };
    // Each click connects straight to the member slot, without a lambda, so the clicked(bool)
    // argument is dropped.
    for (const auto& [button, slot] : buttonHandlers) connect(button, &QToolButton::clicked, this, slot);
}

void TForm1::createMenu() {
    QMenuBar* bar = menuBar();
    // An empty key sequence leaves the action without a shortcut. The action is owned by the
    // window, and the menu only lists it.
    auto item = [this](QWidget* menu, const char* name, const std::string& caption, const QKeySequence& shortcut,
                       void (TForm1::*slot)()) {
        auto* a = new QAction(toQString(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) a->setShortcut(shortcut);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // The submenu's own action gets the menu's name plus "Item", so the menu and its entry on the
    // bar can be found apart by name.
    auto submenu = [bar](const char* name, const std::string& caption) {
        QMenu* m = bar->addMenu(toQString(caption));
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
        return m;
    };

    File1 = submenu("File1", RU("Файл"));
    OpenOne1 = item(File1, "OpenOne1", RU("Открыть один"), QKeySequence(Qt::Key_F3), &TForm1::OpenChromatogramDialog);
    OpenSeveral1 = item(File1, "OpenSeveral1", RU("Открыть несколько"), QKeySequence(Qt::Key_F4),
                        &TForm1::OpenSeveralChromatograms);
    N12 = item(File1, "N12", RU("Изображения"), QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::N12Click);
    N14 = item(File1, "N14", RU("Таблица TXT"), QKeySequence(Qt::CTRL | Qt::Key_A), &TForm1::N14Click);
    Word1 = item(File1, "Word1", RU("Протокол Word"), QKeySequence(Qt::CTRL | Qt::Key_W), &TForm1::Word1Click);
    Excel3 = item(File1, "Excel3", RU("Протокол Excel"), QKeySequence(Qt::CTRL | Qt::Key_E), &TForm1::Excel3Click);
    Html1 = item(File1, "Html1", RU("Протокол HTML"), QKeySequence(Qt::CTRL | Qt::Key_H), &TForm1::Html1Click);
    Excel2 = item(File1, "Excel2", RU("Экспорт в Excel"), QKeySequence(Qt::CTRL | Qt::Key_C), &TForm1::Excel2Click);

    Extra1 = submenu("Extra1", RU("Дополнительно"));
    N13 = item(Extra1, "N13", RU("Инвертировать (-)"), {}, &TForm1::N13Click);
    Average1 = item(Extra1, "Average1", RU("Усреднение"), QKeySequence(Qt::CTRL | Qt::Key_K), &TForm1::Average1Click);
    Normalise1 = item(Extra1, "Normalise1", RU("Нормализация"), QKeySequence(Qt::CTRL | Qt::Key_N),
                      &TForm1::Normalise1Click);
    Formula1 = item(Extra1, "Formula1", "C'=a*C/b", {}, &TForm1::Formula1Click);
    NormalConditions1 = item(Extra1, "NormalConditions1", RU("Нормальные условия"), QKeySequence(Qt::CTRL | Qt::Key_T),
                             &TForm1::NormalConditions1Click);
    N10 = item(Extra1, "N10", RU("Поверка Х"), QKeySequence(Qt::CTRL | Qt::Key_X), &TForm1::N10Click);
    Y1 = item(Extra1, "Y1", RU("Поверка Y"), QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::Y1Click);

    Calibrations1 = submenu("Calibrations1", RU("Градуировки"));
    Archive1 = item(Calibrations1, "Archive1", RU("Архив"), QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::Archive1Click);
    N19 = item(Calibrations1, "N19", RU("Графики"), QKeySequence(Qt::CTRL | Qt::Key_G), &TForm1::N19Click);

    // Bases1, N7 and N6 are added straight to the menu bar as actions, with no submenu, so
    // choosing them on the bar runs their slot at once.
    Bases1 = item(bar, "Bases1", RU("Базы"), QKeySequence(Qt::CTRL | Qt::Key_B), &TForm1::Bases1Click);

    Settings1 = submenu("Settings1", RU("Настройки"));
    Parameters1 = item(Settings1, "Parameters1", RU("Параметры обработки"), QKeySequence(Qt::CTRL | Qt::Key_R),
                       &TForm1::Parameters1Click);
    N21 = item(Settings1, "N21", RU("Принтер"), {}, &TForm1::N21Click);
    Decimals1 = item(Settings1, "Decimals1", RU("Знаков после запятой"), {}, &TForm1::Decimals1Click);
    HtmlSettings1 = item(Settings1, "HtmlSettings1", RU("Протоколирование в HTML"), {}, &TForm1::HtmlSettings1Click);
    ExcelSettings1 = item(Settings1, "ExcelSettings1", RU("Протоколирование в Excel"), {}, &TForm1::ExcelSettings1Click);

    N7 = item(bar, "N7", RU("Модели"), QKeySequence(Qt::CTRL | Qt::Key_M), &TForm1::N7Click);

    // F1 as a key shows the page chosen last (FormKeyDown); the menu item only carries it as
    // its label, so its shortcut is limited to the menu bar itself and never takes the key.
    N6 = item(bar, "N6", RU("Помощь"), QKeySequence(Qt::Key_F1), &TForm1::N6Click);
    N6->setShortcutContext(Qt::WidgetShortcut);

    // Before the first chromatogram.
    Extra1->menuAction()->setEnabled(false);
    Average1->setEnabled(false);
    Normalise1->setEnabled(false);
    Formula1->setEnabled(false);
    NormalConditions1->setEnabled(false);
    N10->setEnabled(false);
    Y1->setEnabled(false);
    // Each of these stays off until ResetMainWindow or EnterPeakTable enables it. Excel2 and the
    // Extra1 menu come on once a chromatogram is open, and the table commands come on only after a
    // table has been computed.
    Excel2->setEnabled(false);
}

// --- Creation, closing, layout -------------------------------------------------------

void TForm1::FormCreate() {
    // The window starts with no chromatogram: mode none, a short strip, and only the file panel
    // and about panel visible.
    state_.ProgramMode = ModeNone;
    Label1->clear();
    Label2->clear();
    Label3->clear();
    panel2Height_ = kStripShort;
    Panel3->hide();
    Panel4->hide();
    Panel10->hide();
    Panel11->hide();
    Panel12->hide();
    Panel13->hide();
    SpeedButton27->hide();
    Edit2->setEnabled(false);
    SpeedButton3->setEnabled(false);
    SpeedButton4->setEnabled(false);
    layoutPanels();

    // The view starts from its default values before the settings are read.
    state_.View = PlotView{};
    // The state fields are assigned only after StartUp returns. If StartUp fails, the failure is
    // reported and the settings keep their values from before the call.
    handler([&] {
        StartupValues start = StartUp(state_.Start, printer_);
        state_.Settings = start.Settings;
        state_.Vk7Rate = start.Vk7Rate;
        state_.PrinterDpiX = start.PrinterDpiX;
        state_.PrinterDpiY = start.PrinterDpiY;
        state_.TreatNeedsBackup = start.TreatNeedsBackup;
        // Notices wait until the main window is on the screen, so that they are read with it.
        pendingNotices_ = start.Notices;
    });
    // This line runs whether or not the startup succeeded, so the spinner always matches the
    // decimals held in the settings.
    UpDown1->setPosition(state_.Settings.Decimals);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A zero-delay timer runs showPendingNotices from the event loop, after the show has been
    // handled. Without pending notices, no timer is set.
    if (!pendingNotices_.empty()) QTimer::singleShot(0, this, &TForm1::showPendingNotices);
}

void TForm1::showPendingNotices() {
    std::vector<std::string> notices;
    // The swap empties the pending list before any box is shown, so a further showEvent while the
    // boxes are up does not show them again. Each notice gets its own handler, so a failure on one
    // does not stop the rest.
    notices.swap(pendingNotices_);
    for (const std::string& notice : notices) handler([&] { dialogs_.info(notice); });
}

void TForm1::closeEvent(QCloseEvent* event) {
    // An edit that is not saved keeps the window open, and FormClose is not reached.
    if (!askToSaveEdits()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// The windows that ask before their edits are lost ask now, as on hiding them: the windows
// close with the program without hiding first. A save refused or failed keeps the program
// open, with the window that holds the edits in front.
bool TForm1::askToSaveEdits() {
    // The order of the checks is the comment, the passport (Form2), Form14, Form17, then Form6.
    // The first refusal stops the rest. Only Form17 and Form6 are brought to the front here when
    // they refuse.
    if (!commentSettled()) return false;
    if (w_.Form2 && !w_.Form2->askToSaveChanges()) return false;
    if (w_.Form14 && !w_.Form14->askToSaveChanges()) return false;
    if (w_.Form17 && !w_.Form17->askToSaveChanges()) {
        showInFront(w_.Form17);
        return false;
    }
    if (w_.Form6 && !w_.Form6->askToSaveChanges()) {
        showInFront(w_.Form6);
        return false;
    }
    return true;
}

void TForm1::FormClose() {
    // The protocol-settings windows write their own files when they close.
    if (w_.Form16) w_.Form16->close();
    if (w_.Form19) w_.Form19->close();
    handler([&] {
        CloseDown(state_.Start, state_.Settings, state_.TreatNeedsBackup);
        // The backup flag is cleared only if CloseDown completes. A failure leaves the flag set.
        state_.TreatNeedsBackup = false;
    });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Client && event->type() == QEvent::Resize) FormResize();
    // Resizes are only observed, never consumed: the event always goes on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormResize() { layoutPanels(); }

// Every change of strip height lays the whole window out again, because the plot area lies just
// below the strip.
void TForm1::setPanel2Height(int height) {
    panel2Height_ = height;
    layoutPanels();
}

// Panel2 on top, Panel1 8 pixels below it down to 8 pixels above the bottom (height = client
// height - Panel2 height - 16), both as wide as the window less 23 pixels; on the strip the
// readouts and the about panel at the right, the comment row below the buttons.
void TForm1::layoutPanels() {
    const int clientHeight = Client->height();
    // For a window 1000 wide, the strip is 977 wide and the readout and about panels start at 977
    // - 190 - 8 = 779 and 977 - 300 - 8 = 669.
    const int stripWidth = std::max(0, width() - 23);
    Panel2->setGeometry(8, 4, stripWidth, panel2Height_);
    Panel4->move(stripWidth - Panel4->width() - 8, 4);
    Panel9->move(stripWidth - Panel9->width() - 8, 4);
    // Panel10 follows the readout panel only while it is hidden. A visible editing panel stays
    // where SpeedButton13Click put it.
    if (!Panel10->isVisible()) Panel10->move(Panel4->pos());
    SpeedButton3->setGeometry(stripWidth - 54, 59, kButton, kButton);
    SpeedButton4->setGeometry(stripWidth - 31, 59, kButton, kButton);
    // The box ends at stripWidth - 62, which leaves 8 pixels before SpeedButton3 at stripWidth -
    // 54. SpeedButton4 at stripWidth - 31 touches SpeedButton3, since 54 - 23 = 31.
    Edit2->setGeometry(8, 59, std::max(0, stripWidth - 70), kButton);

    const int plotTop = Panel2->y() + panel2Height_ + 8;
    // With a client area 650 tall and the 89-pixel strip, the plot starts at 4 + 89 + 8 = 101 and
    // is 650 - 89 - 16 = 545 tall.
    Panel1->setGeometry(8, plotTop, stripWidth, std::max(0, clientHeight - panel2Height_ - 16));
    PaintBox1->setGeometry(Panel1->contentsRect());
    Image1->move((Panel1->width() - Image1->width()) / 2, (Panel1->height() - Image1->height()) / 2);
    // The decimals panel sits 16 pixels inside the plot's top-right corner. The export and
    // recalculation panels sit at the left, 64 and 112 pixels below the plot's top.
    Panel12->move(Panel1->x() + Panel1->width() - Panel12->width() - 16, Panel1->y() + 16);
    Panel11->move(Panel1->x() + 16, Panel1->y() + 64);
    Panel13->move(Panel1->x() + 16, Panel1->y() + 112);
}

// --- Opening --------------------------------------------------------------------------

void TForm1::ResetMainWindow() {
    // The table, modelling and calibration-graph windows belong to the chromatogram shown before,
    // so they are hidden.
    resetForNewChromatogram(state_);
    for (QWidget* w : {static_cast<QWidget*>(w_.Form4), static_cast<QWidget*>(w_.Form8),
                       static_cast<QWidget*>(w_.Form9)})
        if (w) w->hide();

    Extra1->menuAction()->setEnabled(true);
    N13->setEnabled(true);
    // The table commands go off again. Only EnterPeakTable enables them, once a table has been
    // computed for this chromatogram.
    for (QAction* a : {Average1, Normalise1, NormalConditions1, Formula1, N10, Y1}) a->setEnabled(false);
    Excel2->setEnabled(true);

    Image1->hide();
    Panel9->hide();
    Panel3->show();
    Panel4->show();
    // The tall strip brings the comment row into view.
    setPanel2Height(kStripTall);

    // These come back on because afterTable disabled them after the previous table.
    for (QToolButton* b : {SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton19, SpeedButton3,
                           SpeedButton4})
        b->setEnabled(true);
    SpeedButton27->hide();
    Panel10->hide();
    // An edit begun on the previous chromatogram is not carried over to the new one.
    Edit2->setEnabled(false);
}

FileDialogRequest TForm1::chromatogramDialog() {
    FileDialogRequest r;
    r.title = RU("Хроматограммы");
    // Only .hrm files are offered, in both the open-one and the open-several dialogs.
    r.filter = "hrm |*.hrm;";
    r.initialDir = openDialogFolder(state_);
    r.proposedName = state_.Settings.FileName;
    // The callbacks keep the preview pointer as it is when the request is built, and they do
    // nothing if it is null.
    TForm15* preview = w_.Form15;
    r.onSelectionChanged = [preview](const fs::path& file) {
        if (preview) preview->ShowComment(previewComment(file));
    };
    r.onClosed = [preview] {
        if (preview) preview->hide();
    };
    return r;
}

// Both open commands build the same request, so the single-file and several-file dialogs behave
// alike.
FileDialogRequest TForm1::OpenDialog1() { return chromatogramDialog(); }
FileDialogRequest TForm1::OpenDialog2() { return chromatogramDialog(); }

// The preview starts empty and sits 24 pixels in from the main window's right edge and 48 down
// from its top. It is shown before the dialog opens, and the dialog's selection callback fills it.
void TForm1::showPreview() {
    if (!w_.Form15) return;
    w_.Form15->ShowComment({});
    const QRect frame = frameGeometry();
    w_.Form15->move(frame.right() - w_.Form15->width() - 24, frame.top() + 48);
    w_.Form15->show();
    w_.Form15->raise();
}

// The check passes when there is no passport window, and otherwise when that window agrees to let
// its edits go.
bool TForm1::passportSettled() { return !w_.Form2 || w_.Form2->askToSaveChanges(); }

bool TForm1::commentSettled() {
    // Nothing is asked when no chromatogram is open or the box is not being edited. A disabled box
    // holds nothing that was typed.
    if (state_.ProgramMode == ModeNone || !Edit2->isEnabled()) return true;
    const std::string typed = fromQString(Edit2->text());
    if (typed == state_.Chrom.CommentText) return true;
    const bool hadFocus = focusWidget() == Edit2;
    // A refusal to save still settles the comment: the typed text is thrown away and the caller
    // goes on.
    if (!dialogs_.confirm(RU("Комментарий изменен. Сохранить его?"))) {
        // Let go: the box shows what the file holds again.
        Edit2->setText(toQString(state_.Chrom.CommentText));
        Edit2->setEnabled(false);
        if (hadFocus) setFocus();
        return true;
    }
    // Saved as Enter saves it; a save that fails keeps the text in the open box (told).
    bool saved = false;
    handler([&] {
        saveCommentText(typed);
        saved = true;
    });
    // The only false result comes from a failed save. The box stays enabled with the typed text
    // and takes the focus, so the user sees what was kept.
    if (!saved) Edit2->setFocus();
    return saved;
}

// The comment is checked first, and the && short-circuits, so a failed comment save never asks
// about the passport.
bool TForm1::settleEdits() { return commentSettled() && passportSettled(); }

void TForm1::OpenChromatogramDialog() {
    handler([&] {
        // The preview is hidden after the dialog, whatever the answer. Edits are settled only once
        // a file has been chosen, so cancelling the dialog asks nothing.
        showPreview();
        std::optional<fs::path> chosen = dialogs_.openOne(OpenDialog1());
        if (w_.Form15) w_.Form15->hide();
        if (!chosen || !settleEdits()) return;
        auto read = readChosenFile(*chosen);
        if (!read) return;
        commitOpen(read->first, std::move(read->second));
        // Single-file mode starts after the commit, and the file list of the several-files mode is
        // hidden.
        state_.ListMode = false;
        if (w_.Form7) w_.Form7->hide();
    });
}

// A refused name is reported here and gives nullopt. Unlike readTold, a failure of the read itself
// is not caught here, so it ends the caller's whole action.
std::optional<std::pair<ChosenFile, ReadResult>> TForm1::readChosenFile(const fs::path& chosen) {
    const ChosenFile file = splitChosenFile(chosen);
    if (!file.ok()) {
        dialogs_.warning(file.Refusal);
        return std::nullopt;
    }
    ReadResult read = readChromatogramFor(state_, chosenFilePath(file));
    return std::pair{file, std::move(read)};
}

// The failure is reported through handler and the result stays empty. List loops can therefore
// skip an unreadable file and go on to the next.
std::optional<ReadResult> TForm1::readTold(const ChosenFile& file) {
    std::optional<ReadResult> read;
    handler([&] { read = readChromatogramFor(state_, chosenFilePath(file)); });
    return read;
}

void TForm1::OpenSeveralChromatograms() {
    handler([&] {
        showPreview();
        std::vector<fs::path> chosen = dialogs_.openSeveral(OpenDialog2());
        if (w_.Form15) w_.Form15->hide();
        if (chosen.empty() || !settleEdits()) return;
        const ChosenFiles files = splitChosenFiles(chosen);
        if (!files.ok()) {
            dialogs_.warning(files.Refusal);
            return;
        }
        // The list starts at its first file that can be read; each one before it that cannot
        // is told. When none can, the list open before stays as it was.
        for (size_t first = 0; first < files.Files.size(); ++first) {
            std::optional<ReadResult> read = readTold(files.Files[first]);
            if (!read) continue;
            // The list keeps the paths as chosen; OpenListFile splits each one again when it opens
            // it.
            state_.ListFiles = chosen;
            state_.ListIndex = static_cast<int>(first);
            // A new list starts its summary from zero collected rows.
            state_.SummaryRows = 0;
            std::vector<std::string> names;
            for (const ChosenFile& f : files.Files) names.push_back(f.FileName);
            if (w_.Form7) {
                w_.Form7->ShowList(names);
                w_.Form7->SelectRow(state_.ListIndex);
            }
            commitOpen(files.Files[first], std::move(*read));
            state_.ListMode = true;
            placeFileList();
            showInFront(this);
            return;
        }
    });
}

void TForm1::placeFileList() {
    QWidget* list = w_.Form7;
    if (!list) return;
    // The frame the window manager adds is not known before the window is first shown; the
    // placement of the windows keeps it on the screen whatever it is.
    const int frameWidth = list->isVisible() ? list->frameGeometry().width() : list->width() + 10;
    // The list's right edge lines up with the strip's right edge, in screen coordinates, 8 pixels
    // below the strip.
    const QPoint below = Panel2->mapToGlobal(QPoint(Panel2->width(), Panel2->height()));
    list->move(below.x() - frameWidth, below.y() + 8);
    list->show();
}

bool TForm1::OpenListFile(int index) {
    // A negative index starts at the first file. For example, with 5 files and index 2, if files 2
    // and 3 fail to split or read, each failure is reported and file 4 is opened.
    for (int i = std::max(index, 0); i < state_.ListCount(); ++i) {
        const ChosenFile file = splitChosenFile(state_.ListFiles[static_cast<size_t>(i)]);
        if (!file.ok()) {
            handler([&] { dialogs_.warning(file.Refusal); });
            continue;
        }
        std::optional<ReadResult> read = readTold(file);
        if (!read) continue;
        // Read: the file is the list's current one, whatever its processing reports.
        handler([&] {
            state_.ListIndex = i;
            if (w_.Form7) w_.Form7->SelectRow(i);
            commitOpen(file, std::move(*read));
            showInFront(this);
        });
        // Returns true even when the commit inside the handler failed. False means no file from
        // index to the end could be read, and EnterPeakTable then finishes the summary.
        return true;
    }
    return false;
}

void TForm1::ReloadChromatogram() {
    handler([&] {
        // Reopens the file named in the settings. With no file name, nothing is done, and edits
        // are settled before the file is read again.
        if (state_.Settings.FileName.empty() || !settleEdits()) return;
        const ChosenFile file{state_.Settings.DataDir, state_.Settings.FileName, {}};
        ReadResult read = readChromatogramFor(state_, chosenFilePath(file));
        commitOpen(file, std::move(read));
    });
}

// The reset comes first, so the previous chromatogram's windows are hidden and the comment box is
// disabled before the new state is committed. The pipeline runs last and repaints the plot.
void TForm1::commitOpen(const ChosenFile& file, ReadResult&& read) {
    ResetMainWindow();
    commitChromatogram(state_, file, std::move(read));
    showOpenChromatogram();
    runPipeline();
}

void TForm1::showOpenChromatogram() {
    Edit2->setText(toQString(state_.Chrom.CommentText));
    // The title is the data folder followed by the file name, joined with no separator added here.
    setWindowTitle(toQString(state_.Settings.DataDir + state_.Settings.FileName));
    if (w_.Form2) w_.Form2->FillPassportGrid();
    if (w_.Form3) w_.Form3->FillParameterGrid();
}

void TForm1::runPipeline() {
    const PipelineResult result = ProcessChromatogram(state_);
    // Notices are shown before the repaint, so the plot appears only after they are dismissed.
    for (const std::string& notice : result.Notices) dialogs_.info(notice);
    RepaintPlot();
}

void TForm1::RepaintPlot() {
    const RulerReadouts readouts = PaintPlotBox(PaintBox1->canvas(), state_);
    // The readouts are written only once a chromatogram is open, so the labels that FormCreate
    // cleared stay empty until then.
    if (state_.ProgramMode != ModeNone) showReadouts(readouts);
}

void TForm1::showReadouts(const RulerReadouts& readouts) {
    Label1->setText(toQString(readouts.Time));
    Label2->setText(toQString(readouts.Signal));
    Label3->setText(toQString(readouts.Temperature));
}

void TForm1::applyViewFollowUp(PlotFollowUp followUp) {
    switch (followUp) {
        case PlotFollowUp::None: break;
        case PlotFollowUp::Repaint: RepaintPlot(); break;
        case PlotFollowUp::Process:
            // Processing runs again only in the plain view mode. In any other mode the same
            // request only repaints the plot.
            if (state_.ProgramMode == ModeShown)
                runPipeline();
            else
                RepaintPlot();
            break;
        case PlotFollowUp::Reload:
            // The parameters window shows the new values from the state when it is shown.
            ReloadChromatogram();
            break;
    }
}

// --- Comment box ----------------------------------------------------------------------

void TForm1::SpeedButton3Click() {
    if (state_.ProgramMode == ModeNone) return;
    // Editing starts here; commentSettled and Enter treat the enabled box as a typed comment that
    // may differ from the file.
    Edit2->setEnabled(true);
    Edit2->setFocus();
}

void TForm1::Edit2Enter() {
    // The whole text of the box is saved as it stands, including an empty one.
    handler([&] { saveCommentText(fromQString(Edit2->text())); });
}

void TForm1::SpeedButton4Click() {
    handler([&] {
        // The date goes before the comment the file holds: a comment typed is asked for first.
        if (state_.ProgramMode == ModeNone || !commentSettled()) return;
        // The box shows the dated comment once the file holds it.
        saveCommentText(commentWithDate(clock_.now(), state_.Chrom.CommentText));
    });
}

void TForm1::saveCommentText(const std::string& text) {
    if (state_.ProgramMode == ModeNone) return;
    // Form2 is told the comment from before the save. The box then shows the text that SaveComment
    // returned, not the typed one.
    const std::string before = state_.Chrom.CommentText;
    state_.Chrom.CommentText = SaveComment(state_.openFilePath(), text, &state_.Chrom.Identity);
    if (w_.Form2) w_.Form2->CommentWritten(before);
    Edit2->setText(toQString(state_.Chrom.CommentText));
    // The focus is read before the box is disabled, because disabling a widget that has the focus
    // moves the focus away.
    const bool hadFocus = Edit2->hasFocus() || focusWidget() == Edit2;
    Edit2->setEnabled(false);
    if (hadFocus) setFocus();
    RepaintPlot();
}

// --- Decimal places -------------------------------------------------------------------

void TForm1::Decimals1Click() {
    // The spinner and the label are taken from the settings each time, so the panel opens showing
    // the decimals currently in use.
    UpDown1->setPosition(state_.Settings.Decimals);
    Label7->setText(QString::number(UpDown1->position()));
    Panel12->show();
    Panel12->raise();
}

void TForm1::UpDown1Click(int position) {
    // The value is clamped a second time here, so a position outside 0 to 5 cannot reach the
    // settings. Tables built from now on use it, through Average, Normalise, the recalculations
    // and the refresh of the concentration column.
    state_.Settings.Decimals = std::clamp(position, 0, 5);
    Label7->setText(QString::number(state_.Settings.Decimals));
}

void TForm1::SpeedButton28Click() { Panel12->hide(); }

// --- Help and windows -----------------------------------------------------------------

void TForm1::ShowHelpPage(HelpPage page) {
    handler([&] {
        // The page is remembered even when there is no help window, so F1 (HelpLastPage) later
        // opens it.
        state_.HelpPage = page;
        if (w_.Form10) w_.Form10->ShowHelpPage(page);
    });
}

void TForm1::SpeedButton20Click() {
    // The help page is chosen from a snapshot of what is on screen: the mode, and which of the
    // picture window, file list, export panel and recalculation panel are visible.
    MainWindowHelpView view;
    view.programMode = static_cast<std::uint8_t>(state_.ProgramMode);
    view.pictureWindowVisible = w_.Form5 && static_cast<QWidget*>(w_.Form5)->isVisible();
    view.fileListVisible = w_.Form7 && static_cast<QWidget*>(w_.Form7)->isVisible();
    view.exportPanelVisible = Panel11->isVisible();
    view.recalculationPanelVisible = Panel13->isVisible();
    ShowHelpPage(chooseMainWindowHelpPage(view));
}

void TForm1::N6Click() { ShowHelpPage(help_page::Contents); }

// Every command whose only job is to bring a window forward goes through here.
void TForm1::showWindow(QWidget* window) { showInFront(window); }

void TForm1::SpeedButton12Click() { showWindow(static_cast<QWidget*>(w_.Form2)); }
void TForm1::Parameters1Click() { showWindow(static_cast<QWidget*>(w_.Form3)); }
void TForm1::Archive1Click() { showWindow(w_.Form6); }
void TForm1::N19Click() {
    // The calibration graphs open only with a chromatogram loaded.
    if (state_.ProgramMode != ModeNone) showWindow(static_cast<QWidget*>(w_.Form9));
}
void TForm1::Bases1Click() { showWindow(static_cast<QWidget*>(w_.Form13)); }
void TForm1::HtmlSettings1Click() { showWindow(static_cast<QWidget*>(w_.Form16)); }
void TForm1::ExcelSettings1Click() { showWindow(static_cast<QWidget*>(w_.Form19)); }
void TForm1::N7Click() { showWindow(static_cast<QWidget*>(w_.Form14)); }
void TForm1::N10Click() { showWindow(static_cast<QWidget*>(w_.Form11)); }
void TForm1::Y1Click() { showWindow(static_cast<QWidget*>(w_.Form12)); }

// --- The plot -------------------------------------------------------------------------

void TForm1::PaintBox1DblClick() {
    handler([&] {
        // Nothing changes when zeroOffsetAtRuler gives no value.
        if (std::optional<int> offset = zeroOffsetAtRuler(state_)) {
            state_.View.ZeroOffset = *offset;
            RepaintPlot();
        }
    });
}

void TForm1::PaintBox1MouseDown(int x, int y) {
    // The press position is kept because PaintBox1Click runs on release and acts at the press
    // position, not the release position.
    clickX_ = x;
    handler([&] {
        const PlotMouseResult r = PlotMouseDown(PaintBox1->canvas(), state_, x, y);
        if (r.Readouts) showReadouts(*r.Readouts);
    });
}

void TForm1::PaintBox1MouseMove(int x, int y) {
    handler([&] { PlotMouseMove(PaintBox1->canvas(), state_, x, y); });
}

void TForm1::PaintBox1MouseUp(int, int) {
    handler([&] {
        // The release position is not passed on: PlotMouseUp works from the state that the press
        // and moves have built.
        const PlotMouseResult r = PlotMouseUp(PaintBox1->canvas(), state_);
        // A drag is not a click: the markup editor never acts at the ruler of a drag.
        if (r.Consumed) {
            applyViewFollowUp(r.FollowUp);
            return;
        }
        PaintBox1Click();
    });
}

// The click actions of markup editing and the pick of the group to model.
void TForm1::PaintBox1Click() {
    handler([&] {
        const MarkupClickResult r = MarkupClick(state_, plotClickAt(state_, clickX_));
        if (r.Label) showEditorLabel(*r.Label);
        if (r.Repaint) RepaintPlot();
        for (const std::string& notice : r.Notices) dialogs_.info(notice);
        // A group pick goes to the modelling window and suppresses the message. A message is shown
        // only when no group was picked.
        if (r.Pick != GroupPickOutcome::None) {
            if (w_.Form8) w_.Form8->GroupPicked(r);
        } else if (!r.Message.empty()) {
            dialogs_.info(r.Message);
        }
    });
}

// View commands: with a chromatogram open (their buttons and keys exist only then).
void TForm1::SpeedButton5Click() {
    handler([&] {
        if (state_.ProgramMode != ModeNone) applyViewFollowUp(ZoomIn(state_.View));
    });
}

void TForm1::SpeedButton6Click() {
    handler([&] {
        if (state_.ProgramMode != ModeNone) applyViewFollowUp(ZoomOut(state_.View));
    });
}

void TForm1::SpeedButton7Click() {
    handler([&] {
        if (state_.ProgramMode != ModeNone) applyViewFollowUp(ResetVerticalScale(state_.View));
    });
}

void TForm1::SpeedButton8Click() {
    handler([&] {
        if (state_.ProgramMode != ModeNone) applyViewFollowUp(WindowLeft(state_.View));
    });
}

void TForm1::SpeedButton9Click() {
    handler([&] {
        if (state_.ProgramMode == ModeNone) return;
        // Moving right is bounded by where the data ends, worked out from the averaging time and
        // the number of points.
        applyViewFollowUp(WindowRight(state_.View, dataEndSec(state_.Settings.AveragingMs, state_.Chrom.PointCount())));
    });
}

void TForm1::SpeedButton10Click() {
    handler([&] {
        if (state_.ProgramMode == ModeNone) return;
        // The overview fits the whole chromatogram, using the same averaging time and point count.
        applyViewFollowUp(Overview(state_.View, state_.Settings.AveragingMs, state_.Chrom.PointCount()));
    });
}

void TForm1::SpeedButton11Click() {
    // Only the view state changes here; nothing is repainted and no follow-up runs.
    if (state_.ProgramMode != ModeNone) ArmFragment(state_.View);
}

void TForm1::SpeedButton16Click() {
    if (state_.ProgramMode != ModeNone) ArmWMode(state_.View);
}

void TForm1::SpeedButton25Click() {
    // No mode check is made, so the temperature line can be switched in the settings even before a
    // chromatogram is open.
    handler([&] { applyViewFollowUp(ToggleTemperatureLine(state_.Settings)); });
}

void TForm1::SpeedButton17Click() {
    handler([&] {
        if (state_.ProgramMode == ModeNone) return;
        // A false result means no free picture number was left, and it is the only failure
        // reported here.
        if (!SavePlotPicture(PaintBox1->canvas().image(), state_.Start))
            dialogs_.warning(RU("Нет свободного номера для изображения в \\results"));
    });
}

void TForm1::SaveFigureGif() {
    // Called through PeakTableOutputs when a table is computed, and it reports nothing itself.
    if (state_.ProgramMode != ModeNone) vk7::SaveFigureGif(PaintBox1->canvas().image(), state_.Start);
}

// --- The peak table -------------------------------------------------------------------

void TForm1::SpeedButton19Click() {
    handler([&] {
        // Enter and the Σ button both lead here. The table window does the work and drives this
        // window's menus and panels.
        if (w_.Form4) w_.Form4->EnterPeakTable(*this);
    });
}

void TForm1::WritePassportText() {
    if (w_.Form2 && state_.ProgramMode != ModeNone) w_.Form2->WritePassportText();
}

// Commands whose windows and drawing are not built yet: they exist and do nothing.
void TForm1::N12Click() {
    if (w_.Form5) w_.Form5->N12Click();
}
void TForm1::N14Click() {
    handler([&] {
        // Without a shell service, the command does nothing.
        if (!shell_) return;
        const std::string message = OpenTableText(state_.Start, *shell_, dialogs_);
        if (!message.empty()) dialogs_.info(message);
    });
}
// "Протокол Word" / "Протокол Excel": the protocol written last, shown by the desktop.
void TForm1::openResultFile(const std::filesystem::path& file, const std::string& nameForMessage) {
    handler([&] {
        // Only an existing regular file is opened. The message names the file by the fixed path
        // passed in, not by the full path.
        if (!std::filesystem::is_regular_file(file)) {
            dialogs_.info(RU("Нет файла ") + nameForMessage);
            return;
        }
        showWrittenFile(shell_, dialogs_, file);
    });
}
void TForm1::Word1Click() { openResultFile(wordProtocolPath(state_.Start), "\\results\\prot.docx"); }
void TForm1::Excel3Click() { openResultFile(excelProtocolPath(state_.Start), "\\results\\prot.xlsx"); }
void TForm1::Excel2Click() {
    if (state_.ProgramMode == ModeNone) return;
    // The box starts with the count of every point in the open chromatogram.
    Edit7->setText(toQString(intText(state_.Chrom.PointCount())));
    Panel11->show();
    Panel11->raise();
    Edit7->setFocus();  // with the count selected, so that a typed count replaces it
}

void TForm1::SpeedButton36Click() { Panel11->hide(); }

// The points of the open chromatogram, about as many as typed, to \results\points.xlsx.
void TForm1::ExportPointsToExcel() {
    handler([&] {
        if (state_.ProgramMode == ModeNone) return;
        const std::string message =
            vk7::ExportPointsToExcel(state_.Start, state_.Chrom, fullScaleVolts(state_.Chrom.GainCode),
                                     fromQString(Edit7->text()), [this](int percent) { ProgressBar1->setValue(percent); });
        // A non-empty message is a refusal. The panel stays open so that a new count can be typed.
        if (!message.empty()) {
            dialogs_.info(message);
            return;
        }
        Panel11->hide();
        showWrittenFile(shell_, dialogs_, pointsExportPath(state_.Start));
    });
}

void TForm1::Html1Click() {
    handler([&] {
        if (!shell_) return;
        const std::string message = OpenHtmlProtocol(state_.Start, *shell_, dialogs_);
        if (!message.empty()) dialogs_.info(message);
    });
}

// --- Averaging, normalisation, recalculation -------------------------------------------

void TForm1::Average1Click() {
    handler([&] {
        // Averaging exists only in the several-files mode. A refusal leaves that mode and its menu
        // item as they were.
        if (!state_.ListMode) return;
        if (const auto refusal = AverageAnalyses(state_.Start, state_.Settings.Decimals)) {
            dialogs_.info(*refusal);
            return;
        }
        // The averaged table ends the several-files mode.
        state_.ListMode = false;
        Average1->setEnabled(false);
        // The table window is used without a null check, as it is in Normalise1Click and
        // SpeedButton34Click.
        w_.Form4->SpeedButton10->setEnabled(false);
        // The grid is read from the table file again, so it shows the averaged table. In that
        // state the table window turns its picker and standard off.
        w_.Form4->LoadTableGrid();
        w_.Form4->show();
    });
}

void TForm1::Normalise1Click() {
    handler([&] {
        NormaliseTable(state_.Start, state_.ListMode, state_.Settings.Decimals);
        // The normalisation has just written tablr.txt, and the grid is reloaded from it.
        w_.Form4->LoadNormalisedGrid();
        w_.Form4->show();
    });
}

void TForm1::NormalConditions1Click() { StartNormalConditions(); }
void TForm1::Formula1Click() { StartFormulaRecalc(); }

// Panel13 in a mode: the captions of the two fields at their places, the values in them.
void TForm1::showRecalcPanel(int mode, const std::string& first, int firstX, const std::string& second, int secondX,
                             const std::string& firstValue, const std::string& secondValue) {
    // Mode 1 is normal conditions and mode 2 the formula; SpeedButton34Click chooses its action by
    // this value. The formula caption is shown only in mode 2.
    RecalcMode = mode;
    Label10->setVisible(mode == 2);
    Label12->setText(toQString(first));
    // Each caption ends just before its box. For example, firstX 44 gives a width of 40, ending at
    // 84 before Edit5 at 86, and secondX 136 gives 22, ending at 158 before Edit6 at 160.
    Label12->setGeometry(firstX, 12, 84 - firstX, 16);
    Label13->setText(toQString(second));
    Label13->setGeometry(secondX, 12, 158 - secondX, 16);
    Label10->setGeometry(6, 12, 60, 16);
    Edit5->setGeometry(86, 8, 46, kButton);
    Edit6->setGeometry(160, 8, 46, kButton);
    SpeedButton33->setGeometry(212, 8, 58, kButton);
    SpeedButton34->setGeometry(274, 8, 66, kButton);
    // The captions and the buttons as laid out, or wider (and taller) where this font needs
    // it, the rest of the row moved along; the panel as much wider.
    for (QLabel* l : {Label10, Label12, Label13})
        l->resize(l->width(), std::max(16, l->fontMetrics().ascent() + 1));
    const int right = fitRow({mode == 2 ? Label10 : nullptr, Label12, Edit5, Label13, Edit6, SpeedButton33, SpeedButton34});
    // 346 is the right edge of SpeedButton34 (274 + 66) plus 6. A row that needs more space widens
    // the panel by the same margin.
    Panel13->resize(std::max(346, right + 6), Panel13->height());
    Edit5->setText(toQString(firstValue));
    Edit6->setText(toQString(secondValue));
    Panel13->show();
    Panel13->raise();
}

void TForm1::StartNormalConditions() {
    handler([&] {
        const ClimateValues c = LoadClimate(state_.Start);
        // The stored pressure and temperature are shown as defaults, so pressing the button
        // without typing recalculates with them.
        showRecalcPanel(1, RU("N,кПа"), 44, "t,C", 136, fixedText(c.Pressure, 6, 1), fixedText(c.Temperature, 6, 1));
    });
}

void TForm1::StartFormulaRecalc() {
    handler([&] {
        const FormulaCoefficients c = LoadFormulaCoefficients(state_.Start);
        // The stored coefficients a and b are shown, formatted with three decimals.
        showRecalcPanel(2, "a", 68, "b", 140, fixedText(c.A, 8, 3), fixedText(c.B, 8, 3));
    });
}

void TForm1::SpeedButton33Click() { Panel13->hide(); }

void TForm1::SpeedButton34Click() {
    handler([&] {
        // Both boxes are read leniently, and the mode decides what the two numbers mean.
        const double first = parseLenient(fromQString(Edit5->text()));
        const double second = parseLenient(fromQString(Edit6->text()));
        std::string suffix;
        if (RecalcMode == 1) {
            const ClimateValues climate{first, second};
            // Out-of-range climate values are refused before anything is saved. The panel stays
            // open with the values as typed.
            if (const auto refusal = ClimateRefusal(climate)) {
                dialogs_.info(*refusal);
                return;
            }
            SaveClimate(state_.Start, climate);
            RecalcNormalConditions(state_.Start, climate, state_.Settings.Decimals);
            suffix = NormalConditionsSuffix();
        } else if (RecalcMode == 2) {
            // The coefficients used for the recalculation are the ones SaveFormulaCoefficients
            // returns, not the parsed ones.
            const FormulaCoefficients stored = SaveFormulaCoefficients(state_.Start, {first, second});
            RecalcFormula(state_.Start, stored, state_.Settings.Decimals);
            suffix = FormulaSuffix();
        } else {
            // Any mode other than 1 or 2 does nothing and leaves the panel open.
            return;
        }
        Panel13->hide();
        // Only the concentration column of the peak table changes; the caption gets the suffix.
        w_.Form4->ShowRecalculatedConcentrations(suffix);
    });
}

// --- Printing -------------------------------------------------------------------------

void TForm1::SpeedButton18Click() {
    handler([&] {
        if (state_.ProgramMode == ModeNone) return;
        // The job is asked for a chrom.pdf in the results folder. finishPrintJob reports how it
        // ended.
        auto job = printer_.begin(resultsPrintRequest(state_.Start, "chrom.pdf"));
        PrintChromatogram(*job, {state_.PrinterDpiX, state_.PrinterDpiY}, state_);
        finishPrintJob(*job, dialogs_);
    });
}

void TForm1::N21Click() {
    handler([&] {
        dialogs_.printSetup(printer_);
        // Read again whatever the answer: the dialog may have changed the printer.
        const PrinterResolution dpi = printerDpi(printer_);
        state_.PrinterDpiX = dpi.dpiX;
        state_.PrinterDpiY = dpi.dpiY;
    });
}

// --- Overlay, subtraction, inversion -----------------------------------------------

FileDialogRequest TForm1::secondChromatogramDialog(const std::string& title) {
    FileDialogRequest r;
    r.title = title;
    r.filter = "hrm |*.hrm;";
    r.initialDir = openDialogFolder(state_);
    r.proposedName = state_.Settings.FileName;
    return r;
}

// "Наложение (N)": the chosen file becomes the open chromatogram and is processed; only its
// curve is drawn over the plot on the screen, in the next overlay colour.
void TForm1::SpeedButton14Click() {
    handler([&] {
        if (state_.ProgramMode != ModeShown) return;
        const std::optional<fs::path> chosen = dialogs_.openOne(secondChromatogramDialog(RU("Наложение")));
        // Edits are settled because the chosen file takes the place of the open chromatogram.
        if (!chosen || !settleEdits()) return;
        auto read = readChosenFile(*chosen);
        if (!read) return;
        CommitOverlay(state_, read->first, std::move(read->second));
        showOpenChromatogram();
        const PipelineResult result = ProcessChromatogram(state_);
        for (const std::string& notice : result.Notices) dialogs_.info(notice);
        // No reset and no full repaint: the curves already drawn stay on the canvas, and DrawCurve
        // adds only the new one.
        DrawCurve(PaintBox1->canvas(), state_);
    });
}

// "Вычитание хроматограммы (S)".
void TForm1::SpeedButton15Click() {
    handler([&] {
        if (state_.ProgramMode != ModeShown) return;
        const std::optional<fs::path> chosen = dialogs_.openOne(secondChromatogramDialog(RU("Вычитание")));
        if (!chosen) return;
        // An empty string means the subtraction succeeded. Otherwise the plot and the title are
        // left as they were.
        const std::string refusal = SubtractChromatogramFile(state_, *chosen);
        if (!refusal.empty()) {
            dialogs_.warning(refusal);
            return;
        }
        RepaintPlot();
        // The title names both files once the subtraction is done.
        setWindowTitle(toQString(subtractionCaption(state_.Settings.FileName, textFromPath(chosen->filename()))));
    });
}

// "Инвертировать (-)".
void TForm1::N13Click() {
    handler([&] {
        if (state_.ProgramMode != ModeShown) return;
        // Only in the plain view mode; the signal is inverted in the state and then redrawn.
        InvertSignal(state_);
        RepaintPlot();
    });
}

// --- Markup editing -------------------------------------------------------------------

void TForm1::showEditorLabel(const EditorLabel& label) {
    Label4->setText(toQString(label.Text));
    // The panel is as wide as the readouts it covers; a prompt wider than the label at the
    // desktop's font ("Редактирование по группам") is drawn smaller instead of cut off.
    QFont f = Panel10->font();
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(Label4->text()) > Label4->width())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    Label4->setFont(f);
    // The prompt's colour on a background it reads on (a dark scheme's panel is too dark for
    // maroon).
    QPalette p = Label4->palette();
    const QColor colour = toQColor(label.FontColour);
    p.setColor(QPalette::WindowText, colour);
    // backgroundFor picks a panel background that contrasts with the prompt colour, and the label
    // fills that background itself.
    p.setColor(QPalette::Window, backgroundFor(colour, Panel10->palette().color(QPalette::Window)));
    Label4->setPalette(p);
    Label4->setAutoFillBackground(true);
}

void TForm1::SpeedButton13Click() {
    const std::optional<EditorLabel> label = EnterMarkupEditing(state_);
    // No label means markup editing could not start, and the editing panel stays hidden.
    if (!label) return;
    Panel10->move(Panel4->pos());
    Panel10->show();
    Panel10->raise();
    // These three buttons come back on because SpeedButton24Click turned them off for group
    // editing.
    for (QToolButton* b : {SpeedButton26, SpeedButton22, SpeedButton24}) b->setEnabled(true);
    showEditorLabel(*label);
}

void TForm1::SpeedButton21Click() {
    // The D button means "delete a peak" in markup editing and "dissolve a group" in group
    // editing. In any other mode it does nothing.
    if (state_.ProgramMode == ModeMarkupEdit) showEditorLabel(PromptDeletePeak(state_));
    else if (state_.ProgramMode == ModeGroupEdit) showEditorLabel(PromptDissolveGroup(state_));
}

void TForm1::SpeedButton23Click() {
    if (state_.ProgramMode == ModeMarkupEdit) showEditorLabel(PromptInsertPeak(state_));
    else if (state_.ProgramMode == ModeGroupEdit) showEditorLabel(PromptBuildGroup(state_));
}

void TForm1::SpeedButton22Click() {
    if (state_.ProgramMode == ModeMarkupEdit) showEditorLabel(PromptChangeBounds(state_));
}

void TForm1::SpeedButton24Click() {
    // Group editing is reached only from markup editing. Delete-all, change-bounds and group
    // buttons are disabled for as long as it lasts.
    if (state_.ProgramMode != ModeMarkupEdit) return;
    for (QToolButton* b : {SpeedButton26, SpeedButton22, SpeedButton24}) b->setEnabled(false);
    showEditorLabel(EnterGroupEditing(state_));
}

void TForm1::SpeedButton26Click() {
    if (state_.ProgramMode != ModeMarkupEdit && state_.ProgramMode != ModeGroupEdit) return;
    // The prompt changes first; the plot is then repainted inside its own handler.
    showEditorLabel(DeleteAllPeaks(state_));
    handler([&] { RepaintPlot(); });
}

void TForm1::SpeedButton27Click() {
    // Modelling starts only with a chromatogram open and a modelling window present.
    if (w_.Form8 && state_.ProgramMode != ModeNone) w_.Form8->StartModelling();
}

// --- Keyboard -------------------------------------------------------------------------

KeyFocus TForm1::focusKind() const {
    // Commands that type letters are told whether an edit box has the focus, so keys typed there
    // can be left to the box.
    return isEditBox(focusWidget()) ? KeyFocus::EditBox : KeyFocus::Elsewhere;
}

bool TForm1::previewKey(QKeyEvent* event) {
    bool consumed = false;
    // FormKeyPress runs only if FormKeyDown did not take the key. If a handler fails, consumed
    // stays false and the key goes on as if unhandled.
    handler([&] { consumed = FormKeyDown(event) || FormKeyPress(event); });
    return consumed;
}

bool TForm1::FormKeyDown(QKeyEvent* event) {
    // Keys with Ctrl, Alt or Meta are left to the menu shortcuts. Shift does not stop the key.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    NamedKey key;
    switch (event->key()) {
        case Qt::Key_F1: key = NamedKey::F1; break;
        case Qt::Key_Left: key = NamedKey::Left; break;
        case Qt::Key_Right: key = NamedKey::Right; break;
        case Qt::Key_Up: key = NamedKey::Up; break;
        case Qt::Key_Down: key = NamedKey::Down; break;
        default: return false;
    }
    // The same key can mean different commands by mode and focus. For example, an arrow becomes a
    // window move or a zoom only where keyDownCommandFor says so.
    switch (keyDownCommandFor(key, state_.ProgramMode, focusKind())) {
        case KeyDownCommand::None: return false;
        case KeyDownCommand::HelpLastPage: ShowHelpPage(state_.HelpPage); return true;
        case KeyDownCommand::WindowRight: SpeedButton9Click(); return true;
        case KeyDownCommand::WindowLeft: SpeedButton8Click(); return true;
        case KeyDownCommand::ZoomIn: SpeedButton5Click(); return true;
        case KeyDownCommand::ZoomOut: SpeedButton6Click(); return true;
    }
    return false;
}

bool TForm1::FormKeyPress(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Edit7KeyPress: Esc closes the export panel, Enter exports.
    if (focusWidget() == Edit7 && Panel11->isVisible() && (enter || event->key() == Qt::Key_Escape)) {
        if (enter)
            ExportPointsToExcel();
        else
            SpeedButton36Click();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        FormEscape();
        return true;
    }
    // Enter in the comment box saves the comment; the key goes no further.
    if (enter && focusWidget() == Edit2) {
        Edit2Enter();
        return true;
    }
    char32_t typed = 0;
    // Either Enter key is passed on as U'\r', whatever text the event carries. A key with no text
    // and no Enter goes unhandled.
    if (enter) typed = U'\r';
    else if (!event->text().isEmpty()) typed = event->text().front().unicode();
    if (typed == 0) return false;
    const KeyCommand command = keyCommandFor(typed, state_.ProgramMode, focusKind());
    if (command == KeyCommand::None) return false;
    runKeyCommand(command);
    return true;
}

void TForm1::FormEscape() {
    // Esc hides the passport, parameters and picture windows. The editing panel is hidden only
    // when applyEscape reports that the editing state ended.
    for (QWidget* w : {static_cast<QWidget*>(w_.Form2), static_cast<QWidget*>(w_.Form3),
                       static_cast<QWidget*>(w_.Form5)})
        if (w) w->hide();
    if (applyEscape(state_)) Panel10->hide();
}

void TForm1::runKeyCommand(KeyCommand command) {
    switch (command) {
        case KeyCommand::None: break;
        case KeyCommand::ShowPassport: SpeedButton12Click(); break;
        case KeyCommand::VerticalScaleReset: SpeedButton7Click(); break;
        case KeyCommand::Overview: SpeedButton10Click(); break;
        case KeyCommand::TemperatureToggle: SpeedButton25Click(); break;
        case KeyCommand::SavePicture: SpeedButton17Click(); break;
        case KeyCommand::Fragment: SpeedButton11Click(); break;
        case KeyCommand::PeakTable: SpeedButton19Click(); break;
        case KeyCommand::MarkupEditing: SpeedButton13Click(); break;
        case KeyCommand::Overlay: SpeedButton14Click(); break;
        case KeyCommand::AutoMarkupSetup: SpeedButton16Click(); break;
        case KeyCommand::Invert: N13Click(); break;
        case KeyCommand::Subtract: SpeedButton15Click(); break;
        // Each pair of commands shares one button handler, which picks the markup or group action
        // by the current mode.
        case KeyCommand::DeletePeaks:
        case KeyCommand::GroupDelete: SpeedButton21Click(); break;
        case KeyCommand::InsertPeak:
        case KeyCommand::GroupInsert: SpeedButton23Click(); break;
        case KeyCommand::ChangeBounds: SpeedButton22Click(); break;
        case KeyCommand::GroupEditing: SpeedButton24Click(); break;
    }
}

}  // namespace vk7
