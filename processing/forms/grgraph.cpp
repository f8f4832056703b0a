// Calibration graphs window (TForm9) "Градуировочные графики для актуальных компонентов".
#include "processing/forms/grgraph.h"

#include <algorithm>

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

#include "common/cp1251.h"
#include "common/files.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_fit.h"
#include "processing/plot_drawing.h"

namespace vk7 {

namespace {

// Builds a label with only a tooltip and a fixed rectangle; its text stays empty until showTexts
// fills it.
QLabel* label(QWidget* parent, const char* name, const std::string& hint, QRect geometry) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(toQString(hint));
    l->setGeometry(geometry);
    return l;
}

// Same pattern for the bottom-row tool buttons; the help button is given an empty hint.
QToolButton* button(QWidget* parent, const char* name, const QString& caption, const std::string& hint, QRect geometry) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(toQString(hint));
    b->setGeometry(geometry);
    return b;
}

}  // namespace

// Lays out a fixed-size window: the component list on the left, the plot on the right, and along
// the bottom four buttons followed by five value labels. The row is then widened for the current
// font, and the signals are connected last.
TForm9::TForm9(ProcessingState& state, Dialogs& dialogs, Printer& printer, std::function<void(HelpPage)> showHelpPage,
               QWidget* owner)
    : ToolWindow(QStringLiteral("Form9"), toQString(RU("Градуировочные графики для актуальных компонентов")), owner),
      state_(state), dialogs_(dialogs), printer_(printer), showHelpPage_(std::move(showHelpPage)) {
    setFixedSize(640, 340);

    // A single read-only column with hidden headers; stretching the last section lets a component
    // name use the whole 180 px width.
    StringGrid1 = new QTableWidget(0, 1, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(4, 4, 180, 293);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);

    PaintBox1 = new PaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(190, 4, 421, 293);

    Label2 = label(this, "Label2", RU("Площадь (приведенная)"), {190, 304, 70, 20});
    Label3 = label(this, "Label3", RU("Концентрация"), {262, 304, 70, 20});
    Label5 = label(this, "Label5", RU("Наклон"), {334, 304, 90, 20});
    Label6 = label(this, "Label6", RU("Начальное значение"), {426, 304, 90, 20});
    Label7 = label(this, "Label7", RU("Коэффициент корреляции"), {518, 304, 90, 20});
    SpeedButton1 = button(this, "SpeedButton1", QStringLiteral("?"), {}, {4, 304, 28, 26});
    SpeedButton2 = button(this, "SpeedButton2", toQString(RU("Печать")), RU("Печать"), {36, 304, 56, 26});
    SpeedButton3 = button(this, "SpeedButton3", QStringLiteral("[ ]"), RU("Выделение фрагмента"), {96, 304, 40, 26});
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("[=]"), RU("Общий вид"), {140, 304, 40, 26});
    // The row as laid out, or wider where this font needs it: each button for its caption,
    // each value for the widest text it shows (8 characters with 2 decimals, 12 with 5), the
    // rest of the row moved along and the window as much wider.
    const QFontMetrics fm(Label2->font());
    // Example: with digits 7 px wide and the point 3 px, readOff is 7*7+3+2 = 54. That is under
    // the laid-out 70, so Label2 and Label3 keep 70.
    const int readOff = fm.horizontalAdvance(QStringLiteral("00000.00")) + 2;
    // With a minus sign of 4 px in the same font, fitValue is 10*7+3+4+2 = 79, under 90, so the
    // three fit labels keep their width; wider fonts make them grow.
    const int fitValue = fm.horizontalAdvance(QStringLiteral("-00000.00000")) + 2;
    // Labels only grow: each keeps the larger of its laid-out width and its least width.
    for (auto [l, least] : {std::pair{Label2, readOff}, {Label3, readOff}, {Label5, fitValue}, {Label6, fitValue},
                            {Label7, fitValue}})
        l->resize(std::max(l->width(), least), l->height());
    // The result is used as the right edge of the button row after the buttons are sized for their
    // captions.
    int right = fitRow({SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4});
    // The values begin where the plot does, or after the buttons.
    const int shift = std::max(0, right + 8 - Label2->x());
    int x = Label2->x() + shift;
    // The labels are placed left to right with 2 px gaps, so x ends just past the last one.
    for (QLabel* l : {Label2, Label3, Label5, Label6, Label7}) {
        l->move(x, l->y());
        x += l->width() + 2;
    }
    // The height stays 340; the width grows only when the row no longer fits in 640.
    setFixedSize(std::max(640, x + 2), 340);
    // Fills the value labels from the current graph_ before the first showing.
    showTexts();

    // cellClicked comes from mouse clicks, so moving the current cell with the keyboard does not
    // load another component.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { StringGrid1Click(row); });
    connect(PaintBox1, &PaintBox::resized, this, [this] { redraw(); });
    connect(PaintBox1, &PaintBox::mouseDown, this, [this](int x, int y, Qt::MouseButton) { PaintBox1MouseDown(x, y); });
    connect(PaintBox1, &PaintBox::mouseMove, this, [this](int x, int y, Qt::MouseButtons) { PaintBox1MouseMove(x, y); });
    connect(PaintBox1, &PaintBox::mouseUp, this, [this](int x, int y, Qt::MouseButton) { PaintBox1MouseUp(x, y); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm9::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm9::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm9::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm9::SpeedButton4Click);
}

// Each showing runs FormShow, so an identification done while the window was hidden is picked up.
void TForm9::showEvent(QShowEvent* event) {
    ToolWindow::showEvent(event);
    FormShow();
}

// The graphs belong to the last identification: grad.dat is read at each showing.
void TForm9::FormShow() {
    guarded(dialogs_, [&] {
        const auto lines = readLinesIfExists(state_.Start.file("space", "grad.dat"));
        // A missing grad.dat yields no lines and so no components, which leads to the empty branch
        // below.
        gradLines_ = lines ? *lines : std::vector<std::string>{};
        components_ = ListCalibratedComponents(gradLines_);
        // Setting the row count drops rows left from an earlier showing; each row then gets a
        // fresh item holding a component name.
        StringGrid1->setRowCount(static_cast<int>(components_.size()));
        for (size_t i = 0; i < components_.size(); ++i)
            StringGrid1->setItem(static_cast<int>(i), 0, new QTableWidgetItem(toQString(components_[i])));
        // Any zoom armed or drag begun in an earlier showing is cancelled.
        zoomArmed_ = dragging_ = false;
        noComponents_ = components_.empty();
        // With no components the graph is reset and the plot painted white. The labels are cleared
        // after redraw, because redraw skips showTexts in this case and so cannot refill them.
        if (noComponents_) {
            selected_ = -1;
            graph_ = CalibrationGraph{};
            redraw();
            Label2->clear();
            Label3->clear();
            Label5->clear();
            Label6->clear();
            Label7->clear();
            dialogs_.info(RU("Нет опознанных веществ"));
            return;
        }
        // Selects and loads the first component as if its row had been clicked.
        StringGrid1->setCurrentCell(0, 0);
        StringGrid1Click(0);
    });
}

void TForm9::StringGrid1Click(int row) {
    // Clicks on an empty list or outside the rows are ignored, so components_ is only ever indexed
    // in range.
    if (noComponents_ || row < 0 || row >= static_cast<int>(components_.size())) return;
    selected_ = row;
    // The points come from the lines cached at showing; grad.dat is not read again.
    LoadCalibrationPoints(graph_, gradLines_, components_[static_cast<size_t>(row)]);
    // A zoom armed for the previous component does not carry over to the new graph.
    zoomArmed_ = false;
    redraw();
}

void TForm9::redraw() {
    ImageCanvas& c = PaintBox1->canvas();
    if (noComponents_) {
        c.setBrush(Brush{0xFFFFFF, false});
        c.fillRect({0, 0, c.width(), c.height()});
        return;
    }
    // Labels are refreshed after each redraw so the fit and read-off values match the graph drawn.
    RedrawGraph(c, graph_);
    showTexts();
}

// Slope, initial value and correlation go to Label5 to Label7; the read-off area and concentration
// go to Label2 and Label3.
void TForm9::showTexts() {
    const FitTexts fit = fitTexts(graph_);
    Label5->setText(toQString(fit.a));
    Label6->setText(toQString(fit.b));
    Label7->setText(toQString(fit.r));
    const ReadOffTexts read = ReadOffGraph(graph_);
    Label2->setText(toQString(read.S));
    Label3->setText(toQString(read.C));
}

void TForm9::PaintBox1MouseDown(int x, int y) {
    if (noComponents_) return;
    // With zoom armed, a press starts the rectangle with both corners at the press point.
    if (zoomArmed_) {
        dragging_ = true;
        dragStart_ = dragCorner_ = {x, y};
        return;
    }
    // Without axes there is no scale to read values off.
    if (!graph_.Axes) return;
    ImageCanvas& c = PaintBox1->canvas();
    // The line is drawn at the old ReadOffX before the position changes and at the new one after
    // it. Example: with Rect.left 40 and right 400, a press at x = 20 puts the line at 40.
    DrawReadOffLine(c, graph_);
    graph_.ReadOffX = std::clamp(x, graph_.Rect.left, graph_.Rect.right);
    DrawReadOffLine(c, graph_);
    showTexts();
}

// NotXor drawn twice over the same pixels restores them, so the first call removes the previous
// band and the second draws the new one.
void TForm9::PaintBox1MouseMove(int x, int y) {
    if (!dragging_) return;
    ImageCanvas& c = PaintBox1->canvas();
    DrawRubberBand(c, dragStart_, dragCorner_, PenMode::NotXor);
    // Screen y grows downward, so max keeps the corner at or below the plot's top edge. Example:
    // with top 10, a pointer at y 3 gives 10.
    dragCorner_ = {x, std::max(y, graph_.Rect.top)};
    DrawRubberBand(c, dragStart_, dragCorner_, PenMode::NotXor);
}

void TForm9::PaintBox1MouseUp(int, int) {
    // Only drags started while zoom was armed get here.
    if (!dragging_) return;
    dragging_ = false;
    dragCorner_.y = std::max(dragCorner_.y, graph_.Rect.top);
    // The final band is drawn with Copy so it stays visible until the redraw.
    DrawRubberBand(PaintBox1->canvas(), dragStart_, dragCorner_, PenMode::Copy);
    // zoomArmed_ may have been cleared during the drag, for example by picking another row or the
    // full view; then no zoom is applied.
    if (!zoomArmed_) return;
    zoomArmed_ = false;
    ZoomGraph(graph_, dragStart_.x, dragStart_.y, dragCorner_.x, dragCorner_.y);
    redraw();
}

// Help is shown only when a callback was supplied.
void TForm9::SpeedButton1Click() {
    if (showHelpPage_) showHelpPage_(help_page::CalibrationGraphs);
}

void TForm9::SpeedButton2Click() {
    guarded(dialogs_, [&] {
        // Printing needs a loaded graph with axes and a selected component; otherwise nothing
        // happens.
        if (noComponents_ || !graph_.Axes || selected_ < 0) return;
        state_.Start.ensureFolder("results");
        PrintRequest request;
        request.title = RU("Градуировочный график");
        request.pdfPath = state_.Start.file("results", "grad.pdf");
        std::unique_ptr<PrintJob> job = printer_.begin(request);
        // The job's resolution is passed on so the graph is drawn to the printer's own scale on
        // each axis.
        const PrinterResolution dpi = job->resolution();
        PrintCalibrationGraph(job->canvas(), dpi.dpiX, dpi.dpiY, graph_, components_[static_cast<size_t>(selected_)]);
        finishPrintJob(*job, dialogs_);
    });
}

void TForm9::SpeedButton3Click() {
    // Arming needs axes. The next press in the plot starts the zoom rectangle instead of moving
    // the read-off line.
    if (!noComponents_ && graph_.Axes) zoomArmed_ = true;
}

void TForm9::SpeedButton4Click() {
    if (noComponents_) return;
    // Going back to the full view cancels any armed zoom.
    zoomArmed_ = false;
    ShowFullView(graph_);
    redraw();
}

}  // namespace vk7
