// Processing parameters window (TForm3) "Параметры обработки".
#include "chromfile/forms/trparam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include "chromfile/methodology.h"
#include "common/cp1251.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_fit.h"

namespace vk7 {

namespace fs = std::filesystem;

namespace {

// Height of each grid row in pixels. The grid's height, the panel's top and the combo box placed
// over a list row are all computed from it, so changing it moves all of them together.
constexpr int kRowHeight = 17;

// Value cells report every change of their text while they are edited.
class ValueDelegate : public QStyledItemDelegate {
public:
    // Keeps the callback that gets the row and the new text each time a value cell is typed in;
    // the form passes one that forwards to GridSetEditText.
    ValueDelegate(std::function<void(int, const std::string&)> typed, QObject* parent)
        : QStyledItemDelegate(parent), typed_(std::move(typed)) {}
    // Creates the default editor and, when it is a line edit, connects its textEdited signal so
    // each keystroke reaches the settings at once instead of only when the edit ends. Rows 6 and 9
    // are limited to 32 characters. The callback is copied into a local and captured by value, so
    // the connection does not refer to the delegate's member.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int row = index.row();
            if (row == 6 || row == 9) line->setMaxLength(32);
            auto typed = typed_;
            QObject::connect(line, &QLineEdit::textEdited, line, [typed, row](const QString& t) { typed(row, fromQString(t)); });
        }
        return editor;
    }

private:
    std::function<void(int, const std::string&)> typed_;
};

// A row is a list row when parameterChoices offers choices for it. Such rows are picked through
// ComboBox1 and are never made editable in the grid.
bool isListRow(int row) { return !parameterChoices(row).empty(); }

}  // namespace

// Builds one item for every cell before anything fills the grid, because FillParameterGrid,
// GridSelectCell and GridSetEditText call Grid->item(r, c) without checking for null.
TForm3::TForm3(ProcessingState& state, Dialogs& dialogs, QWidget* owner)
    : ToolWindow(QStringLiteral("Form3"), toQString(RU("Параметры обработки")), owner), state_(state), dialogs_(dialogs) {
    resize(470, 300);

    Grid = new QTableWidget(kParameterRows, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(4, 4, 462, kParameterRows * kRowHeight + 4);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setColumnWidth(0, 300);
    Grid->setColumnWidth(1, 158);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate is parented to the grid, so the grid owns and deletes it.
    Grid->setItemDelegateForColumn(1, new ValueDelegate([this](int row, const std::string& t) { GridSetEditText(row, t); }, Grid));
    // The window filters the grid's key presses, so Enter and Escape are handled in eventFilter
    // before the grid's own key handling sees them.
    Grid->installEventFilter(this);
    for (int r = 0; r < kParameterRows; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only column 1 is editable, and not on list rows, which use the combo box, nor on row
            // 11, where a click opens the methodology dialog instead.
            if (c == 1 && !isListRow(r) && r != 11) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            Grid->setItem(r, c, item);
        }

    // One floating combo box serves every list row; GridSelectCell refills it and moves it over
    // the clicked value cell.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setToolTip(toQString(RU("Выберите")));
    ComboBox1->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // The panel starts 10 pixels below the grid's bottom edge: the grid's top of 4, plus its
    // height, which has 4 pixels added to the rows.
    Panel1->setGeometry(4, kParameterRows * kRowHeight + 14, 462, 64);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(toQString(RU("Другой файл градуировок")));
    SpeedButton1->setGeometry(6, 6, 180, 24);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(toQString(RU("Активный файл градуировок")));
    Label1->setGeometry(192, 8, 130, 20);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(toQString(RU("Сохранить методику")));
    SpeedButton2->setGeometry(6, 34, 180, 24);
    CheckBox1 = new QCheckBox(toQString(RU("Дополн. фильтр")), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(192, 36, 150, 20);
    SpeedButton20 = new QToolButton(Panel1);
    SpeedButton20->setObjectName(QStringLiteral("SpeedButton20"));
    SpeedButton20->setText(QStringLiteral("?"));
    SpeedButton20->setGeometry(420, 20, 30, 24);
    // The buttons as laid out, or as wide as this font needs for the longer caption, the
    // file's name and the check box moved along; the panel and the window as much wider.
    const int buttons = std::max({180, widthForText(SpeedButton1), widthForText(SpeedButton2)});
    // Example: if the longer caption needs 210 pixels, the shift is 30 and the label and the check
    // box each move 30 pixels right; captions that fit in 180 give a shift of 0 and keep the
    // designed layout.
    const int shift = buttons - 180;
    SpeedButton1->resize(buttons, SpeedButton1->height());
    SpeedButton2->resize(buttons, SpeedButton2->height());
    Label1->move(Label1->x() + shift, Label1->y());
    CheckBox1->setGeometry(CheckBox1->x() + shift, CheckBox1->y(), std::max(150, widthForText(CheckBox1)),
                           std::max(20, CheckBox1->sizeHint().height()));
    // The help button keeps x 420 unless the label or the moved check box reaches past it; then it
    // goes 8 pixels beyond the rightmost of the two.
    SpeedButton20->move(std::max(420, std::max(Label1->geometry().right(), CheckBox1->geometry().right()) + 8),
                        SpeedButton20->y());
    // The panel keeps 12 pixels after the help button and is never narrower than its designed 462.
    // The window adds 8 pixels to that width and ends 6 pixels below the panel.
    const int panelWidth = std::max(462, SpeedButton20->geometry().right() + 12);
    Panel1->resize(panelWidth, Panel1->height());
    resize(panelWidth + 8, Panel1->geometry().bottom() + 6);

    // A click first selects the cell, which may open the combo box, and on row 11 then opens the
    // methodology chooser straight away.
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        GridSelectCell(row, column);
        if (row == 11) chooseMethodology();
    });
    // Enter in a value cell ends its edit: the grid shows the values as they now stand.
    connect(Grid->itemDelegateForColumn(1), &QAbstractItemDelegate::closeEditor, this, &TForm3::FillParameterGrid,
            Qt::QueuedConnection);
    // activated is emitted only for a choice made by the user, not for the setCurrentText in
    // GridSelectCell, so filling the combo changes no setting.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &TForm3::ComboBox1Change);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm3::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm3::SpeedButton2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm3::CheckBox1Click);
    connect(SpeedButton20, &QToolButton::clicked, this, &TForm3::SpeedButton20Click);
    // The grid shows the current settings from the start.
    FillParameterGrid();
}

// Gives an empty string for a cell that has no item.
std::string TForm3::cellText(int row, int column) const {
    const QTableWidgetItem* item = Grid->item(row, column);
    return item ? fromQString(item->text()) : std::string();
}

// filling_ is raised while the texts are written, so GridSelectCell and GridSetEditText return at
// once if called during the refill. shownRow9_ keeps row 9's text as shown; each later typed value
// is passed to SetTypedParameter together with it.
void TForm3::FillParameterGrid() {
    filling_ = true;
    // The rows are indexed up to kParameterRows - 1 and at 9 without checks, so parameterGridRows
    // must give at least that many.
    const std::vector<ParameterRow> rows = parameterGridRows(state_.Settings);
    for (int r = 0; r < kParameterRows; ++r) {
        Grid->item(r, 0)->setText(toQString(rows[static_cast<size_t>(r)].Caption));
        Grid->item(r, 1)->setText(toQString(rows[static_cast<size_t>(r)].Value));
    }
    shownRow9_ = rows[9].Value;
    Label1->setText(toQString(state_.Settings.CalibrationArchiveName));
    CheckBox1->setChecked(state_.AdditionalFilter);
    filling_ = false;
}

// Counts open dialogs of this window. Opening a dialog takes the focus from the window, which
// calls FormDeactivate; while the count is above zero that call returns without reloading. The
// count is raised before guarded runs the action and lowered after it.
template <class F>
void TForm3::inOwnDialog(F&& action) {
    ++ownDialogs_;
    guarded(dialogs_, action);
    --ownDialogs_;
}

// A click on any row but 9 marks the parameters as changed, so the chromatogram is reread when the
// window loses focus; a click on row 9 alone does not. The combo is hidden first, so a click
// elsewhere closes one left open over another row.
void TForm3::GridSelectCell(int row, int column) {
    if (filling_ || row < 0) return;
    if (row != 9) parametersChanged_ = true;
    comboRow_ = -1;
    ComboBox1->hide();
    if (isListRow(row)) {
        comboRow_ = row;
        ComboBox1->clear();
        for (const std::string& choice : parameterChoices(row)) ComboBox1->addItem(toQString(choice));
        ComboBox1->setCurrentText(Grid->item(row, 1)->text());
        const QRect cell = Grid->visualItemRect(Grid->item(row, 1));
        // The combo is a child of the window, not of the grid, so the grid's position is added.
        // Its top comes from row times row height, e.g. row 3 gives Grid->y() + 51, and it is 6
        // pixels taller than a row.
        ComboBox1->setGeometry(Grid->x() + cell.x(), Grid->y() + row * kRowHeight, cell.width(), kRowHeight + 6);
        ComboBox1->show();
        ComboBox1->raise();
    }
    (void)column;
}

// The methodology chosen in the open or the save dialog; none on Cancel or a refused name
// (told).
std::optional<std::string> TForm3::chosenMethodology(bool save) {
    // The dialog lists *.trp files and starts in the start folder's space folder.
    FileDialogRequest request;
    request.title = save ? RU("Сохранение методики обработки") : RU("Методики обработки");
    request.filter = "*.trp |*.trp";
    request.initialDir = state_.Start.folder("space");
    const std::optional<fs::path> chosen = save ? dialogs_.saveAs(request) : dialogs_.openOne(request);
    if (!chosen) return std::nullopt;
    // methodologyNameOf turns the chosen path into a methodology name or into a refusal text,
    // which the user is shown.
    const MethodologyChoice choice = methodologyNameOf(state_.Start, *chosen);
    if (!choice.ok()) {
        dialogs_.info(choice.Refusal);
        return std::nullopt;
    }
    return choice.Name;
}

// The methodology is loaded into a copy of the settings, so a load that returns a message leaves
// the current settings untouched. Only an empty message stores the copy and refills the grid. The
// cursor then goes back to the first value cell.
void TForm3::chooseMethodology() {
    inOwnDialog([&] {
        const std::optional<std::string> name = chosenMethodology(false);
        if (!name) return;
        ProcessingSettings settings = state_.Settings;
        settings.MethodologyName = *name;
        const std::string message = LoadMethodology(state_.Start, settings);
        if (!message.empty()) {
            dialogs_.info(message);
            return;
        }
        state_.Settings = settings;
        FillParameterGrid();
        Grid->setCurrentCell(0, 1);
    });
}

// Each keystroke goes straight into the settings. Only row 11's value is written again, taken from
// the settings just changed; the other cells, including the one being edited, are left as they
// are.
void TForm3::GridSetEditText(int row, const std::string& text) {
    if (filling_) return;
    SetTypedParameter(state_.Settings, row, text, shownRow9_);
    // A value reached with the keyboard counts as a click on its cell.
    if (rowAsksReread(row)) parametersChanged_ = true;
    Grid->item(11, 1)->setText(toQString(parameterGridRows(state_.Settings)[11].Value));
}

// An activation with no list row open, comboRow_ being -1, is ignored. index is a position in
// parameterChoices(row), because the combo was filled from that list in its order. Afterwards the
// combo is closed and the grid is refilled from the settings.
void TForm3::ComboBox1Change(int index) {
    if (comboRow_ < 0) return;
    SetParameterChoice(state_.Settings, comboRow_, index);
    ComboBox1->hide();
    comboRow_ = -1;
    FillParameterGrid();
}

// The archive switch runs through hooks_ inside inOwnDialog, so losing the focus meanwhile reloads
// nothing. The parameters count as changed only if the archive name differs afterwards, so a
// switch that keeps the name triggers no reread.
void TForm3::SpeedButton1Click() {
    inOwnDialog([&] {
        const std::string before = state_.Settings.CalibrationArchiveName;
        if (hooks_.switchArchive) hooks_.switchArchive();
        if (state_.Settings.CalibrationArchiveName != before) parametersChanged_ = true;
        Label1->setText(toQString(state_.Settings.CalibrationArchiveName));
    });
}

// If the chosen file exists and the overwrite question is not answered Ok, the methodology name
// becomes "?" and nothing is saved. Otherwise a copy carrying the new name is saved, and the name
// enters the live settings only after SaveMethodology returns.
void TForm3::SpeedButton2Click() {
    inOwnDialog([&] {
        const std::optional<std::string> name = chosenMethodology(true);
        if (!name) return;
        if (fs::exists(methodologyPath(state_.Start, *name)) &&
            dialogs_.message({MessageKind::Warning, MessageButtons::OkCancel, {}, OverwriteMethodologyQuestion(*name)}) !=
                Answer::Ok) {
            state_.Settings.MethodologyName.assign(1, '?');
            FillParameterGrid();
            return;
        }
        ProcessingSettings settings = state_.Settings;
        settings.MethodologyName = *name;
        SaveMethodology(state_.Start, settings);
        state_.Settings.MethodologyName = *name;
        FillParameterGrid();
        Grid->setCurrentCell(0, 1);
    });
}

// clicked is emitted only on user clicks, so the setChecked in FillParameterGrid does not come
// here.
void TForm3::CheckBox1Click() {
    state_.AdditionalFilter = CheckBox1->isChecked();
    parametersChanged_ = true;
}

// Does nothing when no help hook is set.
void TForm3::SpeedButton20Click() {
    if (hooks_.showHelpPage) hooks_.showHelpPage(help_page::ProcessingParameters);
}

// Reloads the chromatogram when the window loses focus or is hidden, but only in ModeShown, only
// after a change, and not while one of its own dialogs is open. The flag is cleared before the
// hook runs, so if the reload takes the focus away again, the second call finds nothing changed.
void TForm3::FormDeactivate() {
    if (ownDialogs_ > 0) return;
    if (state_.ProgramMode != ModeShown || !parametersChanged_) return;
    FillParameterGrid();
    parametersChanged_ = false;
    if (hooks_.reloadChromatogram) hooks_.reloadChromatogram();
}

bool TForm3::event(QEvent* e) {
    // A window that is no longer visible does not act on WindowDeactivate; a hide made by the
    // program is handled in hideEvent.
    if (e->type() == QEvent::WindowDeactivate && isVisible()) FormDeactivate();
    return ToolWindow::event(e);
}

void TForm3::showEvent(QShowEvent* e) {
    ToolWindow::showEvent(e);
    // The grid is refilled on every show, so settings changed while the window was hidden appear.
    FillParameterGrid();
}

// A hide made by the program, such as hide() on Escape, applies changes as a deactivation does. A
// spontaneous hide, coming from the window system, does not. The floating combo is closed in both
// cases.
void TForm3::hideEvent(QHideEvent* e) {
    ToolWindow::hideEvent(e);
    ComboBox1->hide();
    if (!e->spontaneous()) FormDeactivate();
}

void TForm3::keyPressEvent(QKeyEvent* e) {
    // Covers Escape when the window itself has the keyboard focus; eventFilter does the same when
    // the grid has it.
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    ToolWindow::keyPressEvent(e);
}

// Enter in the grid is consumed and shows the values again; Escape hides the window.
bool TForm3::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Grid && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Returning true keeps Enter from the grid's own key handling.
            FillParameterGrid();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return ToolWindow::eventFilter(watched, e);
}

}  // namespace vk7
