// Passport window (TForm2) "Паспорт хроматограммы".
#include "chromfile/forms/pasp.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "chromfile/dictionaries.h"
#include "common/cp1251.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_text.h"

namespace vk7 {
namespace {

// Smallest row height of the grid in pixels.
constexpr int kRowHeight = 17;

QToolButton* speedButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumHeight(26);
    return b;
}

}  // namespace

// Builds the toolbar and the two-column grid, wires the signals, then reads the captions and
// dictionaries and fills the grid.
TForm2::TForm2(ProcessingState& state, Dialogs& dialogs, Hooks hooks, QWidget* owner)
    : ToolWindow(QStringLiteral("Form2"), toQString(RU("Паспорт хроматограммы")), owner),
      state_(state),
      dialogs_(dialogs),
      hooks_(std::move(hooks)) {

    Panel1 = new QWidget(this);
    SpeedButton2 = speedButton(Panel1, toQString(RU("Сделать образцовым")),
                               toQString(RU("Записать паспорт как образец \\results\\paspo.txt")));
    SpeedButton3 = speedButton(Panel1, toQString(RU("Переписать по образцовому")),
                               toQString(RU("Взять паспорт из образца \\results\\paspo.txt")));
    SpeedButton12 = speedButton(Panel1, QString(), toQString(RU("Записать паспорт в файл хроматограммы")));
    SpeedButton12->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton1 = speedButton(Panel1, "?", toQString(RU("Помощь")));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(SpeedButton12);
    panelLayout->addWidget(SpeedButton2);
    panelLayout->addWidget(SpeedButton3);
    panelLayout->addStretch();
    panelLayout->addWidget(SpeedButton1);

    // One row per passport field: column 0 holds the caption, column 1 the value.
    Grid = new QTableWidget(kPassportRows, 2, this);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    // The rows are 17 pixels tall, or taller when the font needs more than 13 pixels.
    Grid->verticalHeader()->setDefaultSectionSize(std::max(kRowHeight, Grid->fontMetrics().height() + 4));
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setWordWrap(false);
    Grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::DoubleClicked);
    Grid->setColumnWidth(0, 230);
    Grid->setColumnWidth(1, 330);
    Grid->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < kPassportRows; ++row)
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only the value cells of typed rows can be edited in place; the other rows get their
            // value from the picker.
            if (column == 1 && passportRowTyped(row)) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            Grid->setItem(row, column, item);
        }

    // A child of the viewport, so the rectangle from visualItemRect places it exactly over the
    // cell.
    ComboBox1 = new QComboBox(Grid->viewport());
    ComboBox1->setMaxVisibleItems(20);
    ComboBox1->hide();
    // Lets eventFilter catch Escape while the picker has focus.
    ComboBox1->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Panel1);
    layout->addWidget(Grid);
    // Tall enough for every row plus the frame above and below, so the grid needs no scrolling.
    const int gridHeight = Grid->verticalHeader()->defaultSectionSize() * kPassportRows + 2 * Grid->frameWidth();
    Grid->setMinimumHeight(gridHeight);
    resize(580, gridHeight + Panel1->sizeHint().height() + 8);

    connect(Grid, &QTableWidget::cellPressed, this, &TForm2::GridClick);
    // A double click counts as a change even when nothing is typed afterwards.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { passportChanged_ = true; });
    // cellChanged also fires for text set by code; GridSetEditText skips those through filling_.
    connect(Grid, &QTableWidget::cellChanged, this, &TForm2::GridSetEditText);
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &TForm2::ComboBox1Change);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm2::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm2::SpeedButton3Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &TForm2::SpeedButton12Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm2::SpeedButton1Click);

    // FormCreate: the captions and the dictionaries, read once; what is missing is told the
    // first time the window is shown.
    sources_ = readPassportSources(state_.Start);
    // Notices wait for the first show so that they are not raised while the main window is still
    // being built.
    noticesPending_ = !sources_.Notices.empty();
    FillPassportGrid();
}

// A chromatogram counts as open whenever the program mode is not ModeNone.
bool TForm2::chromatogramOpen() const { return state_.ProgramMode != ModeNone; }

// With nothing open the grid shows only the captions, its values left empty; either way the
// changed flag is cleared.
void TForm2::FillPassportGrid() {
    if (chromatogramOpen()) {
        grid_ = vk7::FillPassportGrid(state_.Chrom, state_.Markup.PeakCount(), sources_);
    } else {
        grid_ = PassportGrid{};
        grid_.Captions = sources_.Captions;
    }
    passportChanged_ = false;
    showGrid();
}

void TForm2::CommentWritten(const std::string& before) {
    if (!chromatogramOpen()) return;
    std::string& cell = grid_.Cells[size_t(prow::Comment)];
    // A different cell means a comment was typed into the row, and the typed text wins.
    if (cell != before) return;
    cell = state_.Chrom.CommentText;
    // filling_ keeps this setText from reaching GridSetEditText and marking the passport changed.
    filling_ = true;
    Grid->item(prow::Comment, 1)->setText(toQString(cell));
    filling_ = false;
}

// Copies grid_ into the widget items, closing the picker first so that it never covers a value it
// does not match.
void TForm2::showGrid() {
    hidePicker();
    filling_ = true;
    for (int row = 0; row < kPassportRows; ++row) {
        Grid->item(row, 0)->setText(toQString(grid_.Captions[size_t(row)]));
        Grid->item(row, 1)->setText(toQString(grid_.Cells[size_t(row)]));
    }
    filling_ = false;
    // The captions' column as laid out, or as wide as this font needs for the longest
    // caption; the window as much wider, so that the values keep their room.
    int widest = 0;
    for (int row = 0; row < kPassportRows; ++row)
        widest = std::max(widest, Grid->sizeHintForIndex(Grid->model()->index(row, 0)).width());
    // With the longest caption 240 wide, grid lines shown and the column at 230, grow is 11: the
    // column becomes 241 and the window 11 wider; the column never shrinks.
    const int grow = widest + (Grid->showGrid() ? 1 : 0) - Grid->columnWidth(0);  // the grid line takes a pixel
    if (grow > 0) {
        Grid->setColumnWidth(0, Grid->columnWidth(0) + grow);
        resize(width() + grow, height());
    }
    // Writing and both template buttons need an open chromatogram; help stays enabled.
    const bool open = chromatogramOpen();
    SpeedButton12->setEnabled(open);
    SpeedButton2->setEnabled(open);
    SpeedButton3->setEnabled(open);
}

// pickerRow_ -1 marks that no row owns the picker.
void TForm2::hidePicker() {
    ComboBox1->hide();
    pickerRow_ = -1;
}

// Any press marks the passport changed; the picker opens only over column 1 of a dictionary row
// while a chromatogram is open.
void TForm2::GridClick(int row, int column) {
    passportChanged_ = true;
    const auto dictionary = passportRowDictionary(row);
    if (column != 1 || !dictionary || !chromatogramOpen()) {
        hidePicker();
        return;
    }
    ComboBox1->clear();
    // The entries are reloaded on every click, so the list always matches the row's dictionary.
    for (const std::string& e : sources_.pickerEntries(*dictionary)) ComboBox1->addItem(toQString(e));
    const int index = grid_.indexOfRow(row);
    // The row's index counts from 1 while the combo counts from 0; an index outside 1 to count
    // leaves nothing selected.
    ComboBox1->setCurrentIndex(index >= 1 && index <= ComboBox1->count() ? index - 1 : -1);
    ComboBox1->setGeometry(Grid->visualItemRect(Grid->item(row, 1)));
    pickerRow_ = row;
    ComboBox1->show();
    ComboBox1->setFocus();
}

void TForm2::ComboBox1Change(int index) {
    // Read before hidePicker resets pickerRow_ to -1.
    const int row = pickerRow_;
    hidePicker();
    // Nothing is chosen when the picker had no row or no entry was activated.
    if (row < 0 || index < 0) return;
    choosePassportEntry(grid_, row, index, sources_);
    passportChanged_ = true;
    filling_ = true;
    Grid->item(row, 1)->setText(toQString(grid_.Cells[size_t(row)]));
    filling_ = false;
    Grid->setFocus();
}

// Only typed value cells are copied back into grid_; dictionary rows change through
// choosePassportEntry.
void TForm2::GridSetEditText(int row, int column) {
    if (filling_ || column != 1 || !passportRowTyped(row)) return;
    grid_.Cells[size_t(row)] = fromQString(Grid->item(row, 1)->text());
    passportChanged_ = true;
}

// Writes grid_ into the open file; a refusal is shown and leaves the edits and the changed flag in
// place.
bool TForm2::rewrite() {
    if (!chromatogramOpen()) return false;
    const fs::path file = state_.openFilePath();
    const PassportRewriteResult r = vk7::RewriteChromatogramPassport(file, grid_, state_.Chrom, &state_.Chrom.Identity);
    if (!r.Written) {
        dialogs_.warning(r.Refusal);
        return false;
    }
    passportChanged_ = false;
    // Once written, the file holds the template's values, so there is nothing left to restore on a
    // decline.
    beforeTemplate_.reset();
    ++rewrites_;
    // Shortened samples or a new rate need the whole chromatogram read again through the hook;
    // otherwise the file is read once more only to copy its header values into memory.
    if (r.SamplesShortened || r.RateChanged) {
        if (hooks_.chromatogramChanged) hooks_.chromatogramChanged(true);
    } else {
        // The header values in memory follow the file; the points stay as they were read.
        ReadRequest request;
        request.AveragingMs = state_.Settings.AveragingMs;
        request.Vk7Rate = state_.Vk7Rate;
        request.TemperatureEntry = [this](int n) { return sources_.entry(DictTemp, n); };
        const ReadResult fresh = ReadChromatogram(file, request);
        refreshHeaderValues(state_.Chrom, fresh.Chrom);
        if (hooks_.chromatogramChanged) hooks_.chromatogramChanged(false);
    }
    // Refills the grid from the refreshed chromatogram, which also clears the changed flag.
    FillPassportGrid();
    return true;
}

bool TForm2::RewriteChromatogramPassport() { return rewrite(); }

// Does nothing when no chromatogram is open.
void TForm2::WritePassportText() {
    if (!chromatogramOpen()) return;
    vk7::WritePassportText(state_.Start, state_.Chrom, state_.Markup.PeakCount(), sources_);
}

void TForm2::SpeedButton12Click() {
    guarded(dialogs_, [this] { rewrite(); });
}

void TForm2::SpeedButton2Click() {
    guarded(dialogs_, [this] {
        if (!chromatogramOpen()) return;
        // An empty refusal means the template was written.
        const std::string refusal = WritePassportTemplate(state_.Start, grid_);
        if (!refusal.empty()) dialogs_.warning(refusal);
    });
}

void TForm2::SpeedButton3Click() {
    guarded(dialogs_, [this] {
        if (!chromatogramOpen()) return;
        const OpenChromatogram& c = state_.Chrom;
        // Snapshot of the values the template may replace, taken before it is applied.
        const FileValues before{c.DetectorIndex, c.GasIndex,         c.ColumnIndex,        c.TemperatureIndex,
                                c.SmIndex,       c.UnitCode,         c.SignalMultiplier,   c.PassportFieldTexts,
                                c.Temperature};
        const std::string refusal = ApplyPassportTemplate(state_.Start, state_.Chrom, sources_);
        // Kept only after a successful apply and only if none is held, so repeated applies still
        // restore the values from the file.
        if (refusal.empty() && !beforeTemplate_) beforeTemplate_ = before;
        if (!refusal.empty()) {
            dialogs_.warning(refusal);
            return;
        }
        FillPassportGrid();
        passportChanged_ = true;
        if (hooks_.chromatogramChanged) hooks_.chromatogramChanged(false);
    });
}

// Does nothing when the main window gave no help hook.
void TForm2::SpeedButton1Click() {
    if (hooks_.showHelpPage) hooks_.showHelpPage(help_page::Passport);
}

// Returns true at once when nothing changed or nothing is open; on a decline it puts back any
// snapshot and refills the grid from memory.
bool TForm2::askAndWrite() {
    if (!passportChanged_ || !chromatogramOpen()) return true;
    if (!dialogs_.confirm(RU("Сохранить хроматограмму с новым паспортом?"))) {
        // Let go: a template applied goes too, and the grid shows the file's values again, so
        // that nothing (a protocol takes the grid and the header values) reads declined values.
        if (beforeTemplate_) {
            OpenChromatogram& c = state_.Chrom;
            const FileValues& v = *beforeTemplate_;
            c.DetectorIndex = v.DetectorIndex;
            c.GasIndex = v.GasIndex;
            c.ColumnIndex = v.ColumnIndex;
            c.TemperatureIndex = v.TemperatureIndex;
            c.SmIndex = v.SmIndex;
            c.UnitCode = v.UnitCode;
            c.SignalMultiplier = v.SignalMultiplier;
            c.PassportFieldTexts = v.PassportFieldTexts;
            c.Temperature = v.Temperature;
            beforeTemplate_.reset();
            if (hooks_.chromatogramChanged) hooks_.chromatogramChanged(false);
        }
        FillPassportGrid();
        return true;
    }
    bool written = false;
    // written stays false unless rewrite finishes and returns true inside guarded.
    guarded(dialogs_, [&] { written = rewrite(); });
    return written;
}

// Called from hideEvent after the window is already hidden.
void TForm2::askOnHide() {
    if (askAndWrite()) return;
    // The edits stay: the window comes back with them for a correction.
    keepEditsOnShow_ = true;
    // Deferred to the event loop so that the window is shown again only after the current hide is
    // done; keepEditsOnShow_ makes that show skip the refill.
    QTimer::singleShot(0, this, [this] { show(); });
}

bool TForm2::askToSaveChanges() {
    if (askAndWrite()) return true;
    // The edits stay, in front for a correction; a hidden window shows them, not the file's.
    if (isHidden()) keepEditsOnShow_ = true;
    showInFront();
    return false;
}

void TForm2::showEvent(QShowEvent* event) {
    ToolWindow::showEvent(event);
    // Shows the system sends, such as restoring the main window, neither raise notices nor refill
    // the grid.
    if (event->spontaneous()) return;
    if (noticesPending_) {
        noticesPending_ = false;
        // Each notice is raised once, on the first show the program makes.
        for (const std::string& notice : sources_.Notices) dialogs_.info(notice);
    }
    if (keepEditsOnShow_) {
        keepEditsOnShow_ = false;
        return;
    }
    // Every other show reloads the grid from the open chromatogram.
    FillPassportGrid();
}

void TForm2::hideEvent(QHideEvent* event) {
    ToolWindow::hideEvent(event);
    // The picker is closed on every hide.
    hidePicker();
    // Hidden by the program or the user, not merely with its main window.
    if (!event->spontaneous() && isHidden()) askOnHide();
}

// Escape closes the picker when it is up; otherwise it hides the window, which asks about unsaved
// changes.
void TForm2::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (ComboBox1->isVisible()) hidePicker();
        else hide();
        event->accept();
        return;
    }
    ToolWindow::keyPressEvent(event);
}

// Escape in the picker closes only the picker and returns focus to the grid, so it never goes on
// to hide the window.
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hidePicker();
        Grid->setFocus();
        return true;
    }
    return ToolWindow::eventFilter(watched, event);
}

}  // namespace vk7
