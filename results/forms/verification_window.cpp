/*
 * Shows the verification statistics for method X or Y: a main grid of computed rows under fixed
 * captions, and a smaller summary grid Grid2 below it. The constructor sizes the columns to the
 * font and lays out a fixed-size window. Each programmatic show, and each show or hide of the
 * watched table window, goes through peakTableChanged, which queues one Compute on a zero timer.
 * Compute pulls the rows from services_.source, fills both grids and keeps problem_, names_ and
 * table_. SpeedButton22 writes the protocol file once per showing and afterwards only shows it
 * again, while notice lets at most one info box appear per showing.
 */
#include "results/forms/verification_window.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "common/cp1251.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_colour.h"

namespace vk7 {

namespace {

// Used by both grids' rows and by the window geometry computed from them.
constexpr int kRowHeight = 20;

// Grid2's cells: the text at 2 pixels right and 1 below the cell's corner, maroon in the
// " d, %" column and navy elsewhere; the caption row and column on the button face.
class Grid2Drawing : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base paint is never called, so selection and the focus frame are not drawn; every cell
    // looks the same whether selected or not.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool fixed = index.row() == 0 || index.column() == 0;
        // The colour is chosen by the caption in row 0 of the same column, so that whole column,
        // caption included, is maroon.
        const QString caption = index.model()->index(0, index.column()).data().toString();
        const QColor text = caption == QStringLiteral(" d, %") ? QColor(128, 0, 0) : QColor(0, 0, 128);
        // The desktop's colours behind the dark texts while they read on them (a dark scheme's
        // are too dark for navy and maroon).
        painter->fillRect(option.rect,
                          backgroundFor(text, fixed ? option.palette.button().color() : option.palette.base().color()));
        painter->setPen(text);
        painter->setFont(option.font);
        const QFontMetrics fm(option.font);
        // The baseline sits 1 plus the ascent below the cell's top; with an ascent of 11 the
        // text's baseline is 12 pixels down.
        painter->drawText(option.rect.topLeft() + QPoint(2, 1 + fm.ascent()), index.data().toString());
    }
};

// The flags leave out ItemIsEditable, so the items cannot be edited even if edit triggers were on.
QTableWidgetItem* readOnly(const std::string& cp1251) {
    auto* item = new QTableWidgetItem(toQString(cp1251));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

VerificationWindow::VerificationWindow(VerificationMethod method, const QString& objectName, const std::string& caption,
                                       Services services, QWidget* owner)
    : ToolWindow(objectName, toQString(caption), owner), method_(method), services_(std::move(services)) {
    // y selects the Y widths and gives Grid2 four rows instead of three.
    const bool y = method == VerificationMethod::Y;
    const auto& captions = verificationGridCaptions(method);
    // The column count comes from the captions. The width arrays are indexed by column, so method
    // X may have at most 6 captions and Y at most 7.
    Grid = new QTableWidget(0, static_cast<int>(captions.size()), this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont small = Grid->font();
    small.setPointSize(8);
    Grid->setFont(small);
    Grid->horizontalHeader()->setFont(small);
    Grid->setWordWrap(false);
    Grid->setTextElideMode(Qt::ElideNone);
    QStringList labels;
    for (const std::string& c : captions) labels << toQString(c);
    Grid->setHorizontalHeaderLabels(labels);
    const int xWidths[] = {64, 64, 64, 64, 64, 64};
    const int yWidths[] = {64, 64, 64, 64, 64, 60, 64};
    // The columns of numbers as laid out, or wider where this font needs it for a value of ten
    // characters: the cells cut without a mark, and a number cut at its left reads as another.
    const int margin = 2 * (Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid) + 1);
    const int number = QFontMetrics(small).horizontalAdvance(QStringLiteral("-99999.999")) + margin;
    int gridWidth = 0;
    for (int c = 0; c < Grid->columnCount(); ++c) {
        // Column 0 keeps its laid-out width; each other column is at least a ten-character number
        // wide. For example, an advance of 62 plus a margin of 6 gives 68, replacing 64.
        const int w = std::max(y ? yWidths[c] : xWidths[c], c == 0 ? 0 : number);
        Grid->setColumnWidth(c, w);
        gridWidth += w;
    }
    gridWidth += 20;  // the scroll bar

    const int grid2Rows = y ? 4 : 3;
    Grid2 = new QTableWidget(grid2Rows, 5, this);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    Grid2->horizontalHeader()->hide();
    Grid2->verticalHeader()->hide();
    Grid2->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid2->setFont(small);
    Grid2->setItemDelegate(new Grid2Drawing(Grid2));
    const int grid2Widths[] = {64, 72, 64, 64, 64};
    // Starts 4 pixels beyond the columns' sum, matching the extra 4 in Grid2's height.
    int grid2Width = 4;
    for (int c = 0; c < 5; ++c) {
        const int w = std::max(grid2Widths[c], c == 0 ? 0 : number);
        Grid2->setColumnWidth(c, w);
        grid2Width += w;
    }
    const auto& head = verificationGrid2Captions();
    // Row 0 holds the captions. rowCaptions must have grid2Rows − 1 entries for the rows below.
    for (int c = 0; c < 5; ++c) Grid2->setItem(0, c, readOnly(head[static_cast<size_t>(c)]));
    const auto& rowCaptions = verificationGrid2RowCaptions(method);
    for (int r = 1; r < grid2Rows; ++r) {
        Grid2->setItem(r, 0, readOnly(rowCaptions[static_cast<size_t>(r - 1)]));
        // Empty items are created up front so that fill can call setText on each value cell
        // without a null check.
        for (int c = 1; c < 5; ++c) Grid2->setItem(r, c, readOnly(""));
    }

    auto button = [this](const char* name, const QString& text, const std::string& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(toQString(hint));
        b->setAutoRaise(true);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("?"), RU("Подсказка"));
    SpeedButton22 = button("SpeedButton22", QString(), RU("протокол поверки"));
    SpeedButton22->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    // Nine rows plus 26 for the header: 206 pixels, which puts Grid2 at y 222.
    const int gridHeight = kRowHeight * 9 + 26;
    Grid->setGeometry(8, 8, gridWidth, gridHeight);
    const int grid2Top = 8 + gridHeight + 8;
    Grid2->setGeometry(8, grid2Top, grid2Width, kRowHeight * grid2Rows + 4);
    // Both buttons are aligned to the grid's right edge at Grid2's top, beside the narrower
    // summary grid.
    SpeedButton1->setGeometry(gridWidth - 60, grid2Top, 25, 25);
    SpeedButton22->setGeometry(gridWidth - 28, grid2Top, 30, 25);
    // For Y the height is 222 + 80 + 16 = 318; for X it is 298.
    setFixedSize(gridWidth + 16, grid2Top + kRowHeight * grid2Rows + 16);
    // Removes the minimise and maximise buttons and keeps close; the fixed-size hint applies on
    // Windows.
    setWindowFlags((windowFlags() & ~(Qt::WindowMinMaxButtonsHint)) | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    connect(SpeedButton1, &QToolButton::clicked, this, &VerificationWindow::SpeedButton1Click);
    connect(SpeedButton22, &QToolButton::clicked, this, &VerificationWindow::SpeedButton22Click);
}

// Row 0 always returns the captions, whatever Grid holds. Row r from 1 on reads Grid's row r − 1,
// so gridText(2, 1) is Grid's first data row, column 2; a missing item gives an empty string.
std::string VerificationWindow::gridText(int column, int row) const {
    if (row == 0) return verificationGridCaptions(method_).at(static_cast<size_t>(column));
    const QTableWidgetItem* item = Grid->item(row - 1, column);
    return item ? fromQString(item->text()) : std::string();
}

std::string VerificationWindow::grid2Text(int column, int row) const {
    const QTableWidgetItem* item = Grid2->item(row, column);
    return item ? fromQString(item->text()) : std::string();
}

// The count includes the caption row that gridText serves as row 0.
int VerificationWindow::gridRowCount() const { return Grid->rowCount() + 1; }

void VerificationWindow::showEvent(QShowEvent* event) {
    ToolWindow::showEvent(event);
    if (event->spontaneous()) return;
    // FormShow: a new protocol for this showing; the statistics once the window is up.
    excelStarted_ = false;
    noticeShown_ = false;
    peakTableChanged();
}

void VerificationWindow::hideEvent(QHideEvent* event) {
    // Nothing to end: a protocol is a saved file that the desktop shows.
    ToolWindow::hideEvent(event);
}

void VerificationWindow::watchTableWindow(QWidget* table) {
    tableWindow_ = table;
    // From here on, the table window's Show and Hide events lead to a recompute; table must not be
    // null.
    table->installEventFilter(this);
}

bool VerificationWindow::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on, so watching never swallows it.
    if (watched == tableWindow_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) peakTableChanged();
    return ToolWindow::eventFilter(watched, event);
}

void VerificationWindow::peakTableChanged() {
    // Several calls before the event loop runs collapse into one Compute. The timer checks
    // visibility again because the window may have been hidden meanwhile.
    if (computePending_ || !isVisible()) return;
    computePending_ = true;
    QTimer::singleShot(0, this, [this] {
        computePending_ = false;
        if (isVisible()) Compute();
    });
}

void VerificationWindow::notice(const std::string& text) {
    if (noticeShown_) return;
    noticeShown_ = true;
    services_.dialogs.info(text);
}

void VerificationWindow::Compute() {
    guarded(services_.dialogs, [&] {
        // Without a source callback, a default-constructed VerificationSource is used.
        const VerificationSource source = services_.source ? services_.source() : VerificationSource{};
        if (!source.available) {
            // With no source, the table and names are cleared and both grids are emptied by
            // filling zero rows. The method's message becomes the problem and is noticed once.
            table_ = {};
            names_.clear();
            problem_ = method_ == VerificationMethod::X
                           ? RU("Нет таблицы пиков: постройте ее клавишей Enter.")
                           : RU("Нет суммарной таблицы: откройте несколько хроматограмм и постройте ее клавишей Enter.");
            fill(table_, 0);
            notice(problem_);
            return;
        }
        table_ = method_ == VerificationMethod::X ? ComputeVerificationX(source.rows) : ComputeVerificationY(source.rows);
        names_ = source.names;
        // Too few rows still fill the grid, but the message is kept so SpeedButton22 refuses to
        // write.
        problem_ = table_.TooFew ? tooFewMessage(method_) : std::string();
        fill(table_, static_cast<int>(table_.Grid.size()));
        if (!problem_.empty()) notice(problem_);
        Grid2->setFocus();
    });
}

// Grid gets rows rows. A row's missing cells are left empty, and Grid2's row r takes table.Grid2[r
// − 1], blank when that entry does not exist. Each Grid2 entry needs at least four cells.
void VerificationWindow::fill(const VerificationTable& table, int rows) {
    Grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const auto& cells = table.Grid[static_cast<size_t>(r)];
        for (int c = 0; c < Grid->columnCount(); ++c)
            Grid->setItem(r, c, readOnly(static_cast<size_t>(c) < cells.size() ? cells[static_cast<size_t>(c)] : ""));
    }
    for (int r = 1; r < Grid2->rowCount(); ++r)
        for (int c = 1; c < 5; ++c) {
            const size_t i = static_cast<size_t>(r - 1);
            Grid2->item(r, c)->setText(i < table.Grid2.size() ? toQString(table.Grid2[i][static_cast<size_t>(c - 1)])
                                                                : QString());
        }
    Grid2->viewport()->update();
}

void VerificationWindow::SpeedButton1Click() {
    if (services_.showHelpPage)
        services_.showHelpPage(method_ == VerificationMethod::X ? help_page::VerificationX : help_page::VerificationY);
}

void VerificationWindow::SpeedButton22Click() {
    guarded(services_.dialogs, [&] {
        // While a problem is known, its message is shown instead of writing.
        if (!problem_.empty()) {
            services_.dialogs.info(problem_);
            return;
        }
        const std::filesystem::path result = verificationResultPath(services_.start, method_);
        // excelStarted_ is set only after a successful write and cleared on each show. Later
        // clicks in the same showing only open the existing file, or report it missing.
        if (excelStarted_) {
            // Written since the window was shown: only shown again.
            if (!std::filesystem::is_regular_file(result)) {
                services_.dialogs.info(RU("Нет файла ") + verificationResultName(method_));
                return;
            }
            showWrittenFile(services_.shell, services_.dialogs, result);
            return;
        }
        // An empty message means the protocol was written, dated from services_.clock. Any other
        // message is shown, and the next click tries to write again.
        const std::string message = WriteVerificationProtocol(services_.start, method_,
                                                              dateText(services_.clock.now()), names_, table_);
        if (!message.empty()) {
            services_.dialogs.info(message);
            return;
        }
        excelStarted_ = true;
        showWrittenFile(services_.shell, services_.dialogs, result);
    });
}

}  // namespace vk7
