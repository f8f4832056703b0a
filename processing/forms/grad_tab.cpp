// TForm6 "Архив градуировок": the calibration archive window.
#include "processing/forms/grad_tab.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/cp1251.h"
#include "common/number_text.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_fit.h"
#include "processing/calibration_files.h"

namespace vk7 {
namespace {

// The dictionary file for each attribute row, indexed by Grid2 row. Rows 0 to 3 and row 10 have
// one; the empty entries are rows without a dictionary. There are eleven entries, one per caption
// line.
const char* const kDictionaryFiles[] = {"detect", "gas", "kolon", "temp", "", "", "", "", "", "", "sm"};

// A flat tool button with a fixed least size; the caller places it in a layout.
QToolButton* speedButton(QWidget* parent, const QString& caption, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setMinimumSize(28, 26);
    return b;
}

// A grid with no row header, a fixed row height and single selection.
QTableWidget* stringGrid(QWidget* parent, int rows, int columns) {
    auto* g = new QTableWidget(rows, columns, parent);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setWordWrap(false);
    return g;
}

// A cell of a grid, created when missing; the text shown without the padding blanks.
void setCell(QTableWidget* grid, int row, int column, std::string_view text, bool number, bool editable) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(toQString(number ? trimBlanks(text) : text));
    item->setTextAlignment(number ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    // The flags are reset on every call, so a cell that was editable becomes read-only when asked.
    item->setFlags(flags);
}

std::string cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell never created reads as empty text.
    return item ? fromQString(item->text()) : std::string();
}

}  // namespace

// Builds the widgets and layouts, connects the buttons and grids to their handlers, then fills the
// attribute column. The archive name is passed by non-const reference and is assigned when another
// archive is chosen.
TForm6::TForm6(const StartFolder& start, std::string& archiveName, Dialogs& dialogs,
               std::function<void(HelpPage)> showHelpPage, QWidget* parent)
    : QWidget(parent, Qt::Tool),
      start_(start),
      archiveName_(archiveName),
      dialogs_(dialogs),
      showHelpPage_(std::move(showHelpPage)) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(toQString(RU("Архив градуировок")));

    Panel1 = new QWidget(this);
    SpeedButton20 = speedButton(Panel1, "?", QString());
    SpeedButton1 = speedButton(Panel1, QString(), toQString(RU("Другой файл")));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton12 = speedButton(Panel1, QString(), toQString(RU("Сохранить файл")));
    SpeedButton12->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton11 = speedButton(Panel1, "D", toQString(RU("Удалить таблицу")));
    auto* panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(2, 2, 2, 2);
    panel1Layout->addWidget(SpeedButton20);
    panel1Layout->addWidget(SpeedButton1);
    panel1Layout->addWidget(SpeedButton12);
    panel1Layout->addWidget(SpeedButton11);
    panel1Layout->addStretch();

    // Two columns: the table name and its status mark.
    Grid3 = stringGrid(this, 0, 2);
    Grid3->horizontalHeader()->hide();
    Grid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid3->setColumnWidth(1, 40);
    Grid3->horizontalHeader()->setStretchLastSection(false);
    Grid3->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);  // the names take the rest
    // On a screen too narrow for the whole window the list of tables gives way first, down to
    // two thirds of its width (its names then show whole on hover), so that the attributes
    // keep room for their values.
    Grid3->setFixedHeight(300);
    Grid3->setMinimumWidth(160);
    Grid3->setMaximumWidth(240);
    Grid3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Five columns: time, area, concentration, substance and status. refreshRow and
    // showResponseFactors write them in this order.
    Grid1 = stringGrid(this, 0, 5);
    Grid1->setHorizontalHeaderLabels({toQString(RU("t,мин")), toQString(RU("S,мВ.с")), toQString(RU("C,1/мл")), toQString(RU("Вещество")),
                                      toQString(RU("Статус"))});
    Grid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    // The columns as laid out, or as wide as this font needs for their headings; the grid as
    // much wider.
    const int grid1Widths[] = {55, 100, 85, 140, 70};
    // The sum of what the columns grew beyond their laid-out widths; it is added to the grid's
    // fixed width so that no column is hidden. E.g. if column 3's heading needs 160 px, grid1Grow
    // is 20 and the grid is 495 px wide.
    int grid1Grow = 0;
    for (int c = 0; c < 5; ++c) {
        const int width = std::max(grid1Widths[c], headingWidth(Grid1->horizontalHeader(),
                                                                Grid1->model()->headerData(c, Qt::Horizontal).toString()));
        grid1Grow += width - grid1Widths[c];
        Grid1->setColumnWidth(c, width);
    }
    Grid1->setFixedSize(475 + grid1Grow, 300);

    // One row per attribute, with a fixed count: captions in column 0, values in column 1.
    Grid2 = stringGrid(this, kCalAttributeCount, 2);
    Grid2->horizontalHeader()->hide();
    Grid2->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::DoubleClicked);
    // The captions' column as wide as the captions; the values' column takes the rest of the
    // grid, so that it never lies out of sight. The grid is as wide as the values need where
    // the screen has room (widenAttributesToTheirTexts) and narrower, down to a short value,
    // where it has not; a value cut there shows whole on hover.
    Grid2->setColumnWidth(0, 205);
    Grid2->horizontalHeader()->setMinimumSectionSize(40);
    Grid2->setColumnWidth(1, 40);  // the least the stretched column keeps
    Grid2->horizontalHeader()->setStretchLastSection(true);
    Grid2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid2->setFixedHeight(300);
    Grid2->setMinimumWidth(263);
    Grid2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The picker is a child of the grid's viewport, so a cell rectangle from visualItemRect can
    // serve as its geometry directly.
    ComboBox1 = new QComboBox(Grid2->viewport());
    ComboBox1->hide();

    Panel4 = new QWidget(this);
    SpeedButton3 = speedButton(Panel4, "M", toQString(RU("\"Выравнивание\" по стандарту")));
    SpeedButton4 = speedButton(Panel4, "S*", toQString(RU("Коэффициент для площади")));
    SpeedButton5 = speedButton(Panel4, "C*", toQString(RU("Коэффициент для концентрации")));
    SpeedButton6 = speedButton(Panel4, "K", toQString(RU("Значения коэффициентов")));
    SpeedButton7 = speedButton(Panel4, "R", toQString(RU("Пропорциональный пересчет")));
    SpeedButton2 = speedButton(Panel4, "I", toQString(RU("Добавить строку")));
    SpeedButton8 = speedButton(Panel4, "-", toQString(RU("Выключение строки")));
    SpeedButton9 = speedButton(Panel4, "+", toQString(RU("Включение строки")));
    SpeedButton10 = speedButton(Panel4, "D", toQString(RU("Удаление строки")));
    StaticText5 = new QLabel(toQString(RU("Введите:")), Panel4);
    StaticText5->setToolTip(toQString(RU("значение коэффициента")));
    Edit1 = new QLineEdit(Panel4);
    Edit1->setFixedWidth(110);
    auto* panel4Layout = new QHBoxLayout(Panel4);
    panel4Layout->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton2,
                           SpeedButton8, SpeedButton9, SpeedButton10})
        panel4Layout->addWidget(b);
    panel4Layout->addSpacing(12);
    panel4Layout->addWidget(StaticText5);
    panel4Layout->addWidget(Edit1);
    panel4Layout->addStretch();
    // The value prompt stays hidden until askForValue shows it.
    StaticText5->hide();
    Edit1->hide();

    // The return button is shown only in the response-factor view, in place of Panel4.
    SpeedButton13 = speedButton(this, toQString(RU("Возврат")), QString());
    SpeedButton13->setAutoRaise(false);
    SpeedButton13->hide();

    auto column = [this](const std::string& caption, QWidget* grid) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(toQString(caption), this));
        box->addWidget(grid);
        return box;
    };
    auto* middle = column(RU("Выбранная таблица"), Grid1);
    auto* operations = new QHBoxLayout;
    operations->addWidget(Panel4);
    operations->addWidget(SpeedButton13);
    operations->addStretch();
    middle->addLayout(operations);
    auto* left = column(RU("Таблицы файла"), Grid3);
    left->addStretch();
    auto* right = column(RU("Атрибуты"), Grid2);
    right->addStretch();
    auto* grids = new QHBoxLayout;
    grids->addLayout(left);
    grids->addLayout(middle);
    grids->addLayout(right, 1);  // a wider window widens the attributes
    auto* main = new QVBoxLayout(this);
    // The window cannot shrink below its layout's minimum, which grows when
    // widenAttributesToTheirTexts raises Grid2's minimum width.
    main->setSizeConstraint(QLayout::SetMinimumSize);
    main->addWidget(Panel1);
    main->addLayout(grids);

    connect(SpeedButton20, &QToolButton::clicked, this, &TForm6::SpeedButton20Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm6::SpeedButton1Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &TForm6::SpeedButton12Click);
    connect(SpeedButton11, &QToolButton::clicked, this, &TForm6::SpeedButton11Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm6::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm6::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm6::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm6::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TForm6::SpeedButton7Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm6::SpeedButton2Click);
    connect(SpeedButton8, &QToolButton::clicked, this, &TForm6::SpeedButton8Click);
    connect(SpeedButton9, &QToolButton::clicked, this, &TForm6::SpeedButton9Click);
    connect(SpeedButton10, &QToolButton::clicked, this, &TForm6::SpeedButton10Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &TForm6::SpeedButton13Click);
    connect(Grid3, &QTableWidget::cellClicked, this, [this](int row, int) { Grid3Click(row); });
    connect(Grid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Grid1DblClick(row); });
    // cellChanged also fires on the program's own setText calls; the handlers return early while
    // filling_ is set.
    connect(Grid1, &QTableWidget::cellChanged, this, &TForm6::Grid1SetEditText);
    connect(Grid2, &QTableWidget::cellClicked, this, &TForm6::Grid2Click);
    connect(Grid2, &QTableWidget::cellChanged, this, &TForm6::Grid2SetEditText);
    // activated fires only on a user's choice, not on the setCurrentIndex call in Grid2Click.
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &TForm6::ComboBox1Change);
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm6::Edit1Enter);

    // FormCreate: the attribute captions.
    filling_ = true;
    // The items are created up front, so Grid2Click's visualItemRect always has an item to
    // measure.
    for (int r = 0; r < kCalAttributeCount; ++r) {
        setCell(Grid2, r, 0, "", false, false);
        setCell(Grid2, r, 1, "", false, false);
    }
    filling_ = false;
    // A missing regn.txt is told when the window is shown, not while the program starts.
    try {
        // captions_ stays empty when this throws, which is how FormShow knows to try again.
        loadCaptions();
    } catch (const std::exception&) {
    }
    updateButtons();
}

// ---------------------------------------------------------------- state

bool TForm6::hasUnsavedChanges() const { return loaded_ && archive_.hasChanges(); }

// Returns false only when the user wants to save and the save fails; the edits then stay in the
// window. Declining drops the edits, so a later show reads the file again.
bool TForm6::askToSaveChanges() {
    if (!hasUnsavedChanges()) return true;
    if (!dialogs_.confirm(RU("Файл градуировок изменен. Сохранить его?"))) {
        dropArchive();
        return true;
    }
    // The window is hidden or read again afterwards: once written, the edits are dropped.
    if (!guarded(dialogs_, [this] { saveCalibrationArchive(start_, archiveName_, archive_); })) return false;
    dropArchive();
    return true;
}

CalibrationTable* TForm6::table() {
    // Null when no archive is loaded or the index is out of range; callers treat null as nothing
    // to act on.
    if (currentTable_ < 0 || currentTable_ >= archive_.tableCount()) return nullptr;
    return &archive_.table(currentTable_);
}

int TForm6::selectedRow() const {
    const int r = Grid1->currentRow();
    // -1 when no row is current or the grid has no rows.
    return r >= 0 && r < Grid1->rowCount() ? r : -1;
}

// The picker, the value prompt and the response view are closed before reading, since each refers
// to rows of the old archive.
void TForm6::loadArchive() {
    hidePicker();
    cancelValue();
    leaveResponseFactors();
    CalibrationArchive archive;
    try {
        // A failed read empties the window before rethrowing, so no stale archive stays marked as
        // loaded.
        archive = loadCalibrationArchive(start_, archiveName_);
    } catch (...) {
        dropArchive();
        throw;
    }
    try {
        dictionaries_ = readCalibrationDictionaries(start_);
    } catch (...) {
        // When a dictionary is missing, the archive is still shown with empty dictionaries and the
        // error is rethrown for the caller to report.
        dictionaries_ = {};
        installArchive(std::move(archive));
        throw;
    }
    installArchive(std::move(archive));
}

// currentTable_ is set before the redraws because table() depends on it. The list, the rows, the
// attributes and the buttons are then redrawn in that order.
void TForm6::installArchive(CalibrationArchive archive) {
    archive_ = std::move(archive);
    loaded_ = true;
    currentTable_ = archive_.initialTable();
    showTableList();
    showCalibrationRows();
    showCalibrationPassport();
    updateButtons();
}

// The counterpart of installArchive: currentTable_ of -1 makes table() null, so the grids show
// empty.
void TForm6::dropArchive() {
    archive_ = CalibrationArchive();
    loaded_ = false;
    currentTable_ = -1;
    showTableList();
    showCalibrationRows();
    showCalibrationPassport();
    updateButtons();
}

void TForm6::save() {
    if (!loaded_) return;
    saveCalibrationArchive(start_, archiveName_, archive_);
    // Reloads after writing, so the window shows the archive as read back from the file.
    loadArchive();
}

// ---------------------------------------------------------------- display

void TForm6::showTableList() {
    // filling_ keeps cellChanged from treating these writes as edits.
    filling_ = true;
    Grid3->setRowCount(archive_.tableCount());
    for (int t = 0; t < archive_.tableCount(); ++t) {
        const CalibrationTable& tab = archive_.table(t);
        setCell(Grid3, t, 0, tab.name(dictionaries_), false, false);
        // A deleted mark takes precedence over the active one.
        setCell(Grid3, t, 1, tab.deleted() ? std::string("Del") : tab.active() ? RU("Акт") : std::string(), false, false);
    }
    if (currentTable_ >= 0) Grid3->setCurrentCell(currentTable_, 0);
    filling_ = false;
}

void TForm6::showCalibrationRows() {
    // A newly shown table starts with row 0 as its standard row.
    if (CalibrationTable* t = table()) t->setStandardRow(0);
    refreshRows();
    if (Grid1->rowCount() > 0) Grid1->setCurrentCell(0, 0);
}

void TForm6::refreshRows() {
    // In the response view the rows are drawn by showResponseFactors instead, so changes to the
    // table show there too.
    if (responseView_) {
        showResponseFactors();
        return;
    }
    filling_ = true;
    CalibrationTable* t = table();
    Grid1->setRowCount(t ? t->rowCount() : 0);
    for (int r = 0; r < Grid1->rowCount(); ++r) refreshRow(r);
    filling_ = false;
}

void TForm6::refreshRow(int r) {
    CalibrationTable* t = table();
    if (!t || r < 0 || r >= t->rowCount()) return;
    // filling_ is saved and restored, so a call from inside refreshRows does not clear the flag
    // early.
    const bool saved = filling_;
    filling_ = true;
    const CalibrationRow& row = t->row(r);
    setCell(Grid1, r, 0, row.timeText(), true, true);
    setCell(Grid1, r, 1, row.areaText(), true, true);
    setCell(Grid1, r, 2, row.concText(), true, true);
    setCell(Grid1, r, 3, row.name(), false, true);
    // The status column is read-only.
    setCell(Grid1, r, 4, t->statusText(r), false, false);
    filling_ = saved;
}

void TForm6::showCalibrationPassport() {
    filling_ = true;
    CalibrationTable* t = table();
    for (int r = 0; r < kCalAttributeCount; ++r) {
        const bool editable = t && t->headerEditable();
        // Rows 4 to 9 are shown as numbers, right-aligned without padding. The values are editable
        // only when the table's header is.
        setCell(Grid2, r, 1, t ? t->attributeText(r, dictionaries_) : std::string(), r >= 4 && r <= 9, editable);
    }
    filling_ = false;
}

void TForm6::showResponseFactors() {
    CalibrationTable* t = table();
    filling_ = true;
    // Column 1 becomes K, padded with leading blanks, and column 2 is emptied;
    // leaveResponseFactors restores both headings.
    Grid1->horizontalHeaderItem(1)->setText(QStringLiteral("           K"));
    Grid1->horizontalHeaderItem(2)->setText(QString());
    Grid1->setRowCount(t ? t->rowCount() : 0);
    if (t) {
        // One optional factor per row, indexed by row; a row without a factor shows a dash.
        auto k = t->ResponseFactors();
        for (int r = 0; r < t->rowCount(); ++r) {
            const CalibrationRow& row = t->row(r);
            const size_t i = static_cast<size_t>(r);
            setCell(Grid1, r, 0, row.timeText(), true, false);
            // Fixed text 16 wide with 5 decimals; setCell trims the padding for display.
            setCell(Grid1, r, 1, k[i] ? fixedText(*k[i], 16, 5) : std::string("-"), true, false);
            setCell(Grid1, r, 2, "", true, false);
            setCell(Grid1, r, 3, row.name(), false, false);
            setCell(Grid1, r, 4, t->statusText(r), false, false);
        }
    }
    filling_ = false;
}

// Restores the headings and the panels but not the rows; callers redraw the rows afterwards.
void TForm6::leaveResponseFactors() {
    if (!responseView_) return;
    responseView_ = false;
    Grid1->horizontalHeaderItem(1)->setText(toQString(RU("S,мВ.с")));
    Grid1->horizontalHeaderItem(2)->setText(toQString(RU("C,1/мл")));
    SpeedButton13->hide();
    Panel4->show();
}

// Only the mode is set here; the row-based modes set valueRow_ after this call.
void TForm6::askForValue(EditMode mode) {
    editMode_ = mode;
    StaticText5->show();
    Edit1->clear();
    Edit1->show();
    Edit1->setFocus();
}

// Also restores the default prompt hint, which SpeedButton7Click changes.
void TForm6::cancelValue() {
    editMode_ = EditMode::None;
    valueRow_ = -1;
    StaticText5->setToolTip(toQString(RU("значение коэффициента")));
    StaticText5->hide();
    Edit1->hide();
}

void TForm6::updateButtons() {
    CalibrationTable* t = table();
    // The row tools need at least one row, saving needs a loaded archive, and deleting a table or
    // adding a row needs a table.
    const bool rows = t && t->rowCount() > 0;
    SpeedButton12->setEnabled(loaded_);
    SpeedButton11->setEnabled(t != nullptr);
    SpeedButton2->setEnabled(t != nullptr);
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton7, SpeedButton8,
                           SpeedButton9, SpeedButton10})
        b->setEnabled(rows);
}

void TForm6::hidePicker() {
    pickerRow_ = -1;
    ComboBox1->hide();
}

void TForm6::reportRowEdit(RowEdit e) {
    if (e == RowEdit::DoesNotFit)
        dialogs_.info(RU("Время не помещается в столбец архива: не более 99999 с (1666.65 мин)"));
    else if (e == RowEdit::NameEndsInDash)
        dialogs_.info(RU("Название вещества не может оканчиваться знаком «-»: так отмечаются выключенные строки"));
}

// row indexes kDictionaryFiles, so it must be one of the attribute rows; the dictionary's name
// goes into the message.
void TForm6::reportAttributeEdit(AttributeEdit e, int row) {
    if (e == AttributeEdit::NotInDictionary)
        dialogs_.info(RU("В словаре ") + kDictionaryFiles[row] + RU(" нет такой строки. Выберите значение из списка"));
    else if (e == AttributeEdit::DoesNotFit && isDictionaryAttribute(row))
        dialogs_.info(RU("Номер строки словаря ") + kDictionaryFiles[row] +
                      RU(" не помещается в заголовок таблицы"));
    else if (e == AttributeEdit::DoesNotFit)
        dialogs_.info(RU("Число не помещается в 4 знака заголовка таблицы"));
}

// ---------------------------------------------------------------- window events

void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system; only a show by the program reloads the
    // archive.
    if (!event->spontaneous()) guarded(dialogs_, [this] { FormShow(); });
}

void TForm6::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window hidden by the program rather than closed by the user asks here; not when it
    // only disappears with its main window (isHidden() is false then), which asks itself.
    if (!event->spontaneous() && isHidden()) askToSaveChanges();
}

void TForm6::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the window open with its edits when saving failed.
    if (askToSaveChanges()) event->accept();
    else event->ignore();
}

void TForm6::loadCaptions() {
    captions_ = readCalibrationAttributeCaptions(start_);
    filling_ = true;
    // captions_ must hold at least kCalAttributeCount entries; readCalibrationAttributeCaptions
    // gives eleven.
    for (int r = 0; r < kCalAttributeCount; ++r) setCell(Grid2, r, 0, captions_[static_cast<size_t>(r)], false, false);
    filling_ = false;
    Grid2->resizeColumnToContents(0);
    // 56 px is the least room left for the values, plus both sides of the frame;
    // widenAttributesToTheirTexts uses the same least.
    Grid2->setMinimumWidth(Grid2->columnWidth(0) + 56 + 2 * Grid2->frameWidth());
}

// Widens the window (never narrows it) so that the attributes of every table of the archive
// show whole; the window placement keeps it within the screen.
void TForm6::widenAttributesToTheirTexts() {
    const QFontMetrics fm = Grid2->fontMetrics();
    // What a cell adds around its text, as the grid measures a cell (the first caption's).
    const QModelIndex caption = Grid2->model()->index(0, 0);
    const int margins = Grid2->sizeHintForIndex(caption).width() - fm.horizontalAdvance(caption.data().toString());
    // 180 px is the floor for the values column, whatever the texts.
    int values = 180;
    for (int t = 0; t < archive_.tableCount(); ++t)
        for (int r = 0; r < kCalAttributeCount; ++r)
            values = std::max(values, fm.horizontalAdvance(toQString(archive_.table(t).attributeText(r, dictionaries_))) +
                                          std::max(margins, 12));
    // E.g. captions 205 px wide, the widest value 300 px and a frame of 1 px give a wanted width
    // of 507 px.
    const int wanted = Grid2->columnWidth(0) + values + 2 * Grid2->frameWidth();
    // Wide enough for the attributes and the whole list of tables; the window placement keeps
    // the window within the screen.
    const int target = width() + std::max(0, wanted - Grid2->width()) + Grid3->maximumWidth() - Grid3->width();
    // Where the screen is too narrow for that, the attributes keep the room the screen has
    // beside the other two grids with the list of tables at its least (the window's margins and
    // frame counted too), and the list of tables gives way.
    const int least = Grid2->columnWidth(0) + 56 + 2 * Grid2->frameWidth();
    // 50 px is allowed for the window's margins and frame, and Grid1 keeps its fixed width. E.g. a
    // 1280 px screen, Grid3's minimum of 160 and Grid1 at 495 leave 575 px for the attributes.
    const int room = screen()->availableGeometry().width() - 50 - Grid3->minimumWidth() - Grid1->width();
    // Never below least, even on a screen narrower than that.
    Grid2->setMinimumWidth(std::max(least, std::min(wanted, room)));
    // Only widens: a window that is already wider stays as it is.
    if (width() < target) resize(target, height());
}

void TForm6::FormShow() {
    setWindowTitle(toQString(RU("Архив градуировок. Файл ") + archiveName_));
    // The captions are tried again on each show until regn.txt has been read once.
    if (captions_.empty()) {
        try {
            loadCaptions();
        } catch (const std::exception&) {
            dialogs_.info(RU("Нет файла \\space\\regn.txt: подписи атрибутов таблиц не показаны."));
        }
    }
    // Changes that a failed save left in the window are shown again, not read over.
    if (!hasUnsavedChanges()) loadArchive();
    widenAttributesToTheirTexts();
}

// ---------------------------------------------------------------- table list and attributes

void TForm6::Grid3Click(int row) {
    // A click outside the table rows is ignored; there are none when no archive is loaded.
    if (row < 0 || row >= archive_.tableCount()) return;
    hidePicker();
    cancelValue();
    leaveResponseFactors();
    currentTable_ = row;
    Grid3->setCurrentCell(row, 0);
    showCalibrationRows();
    showCalibrationPassport();
    updateButtons();
}

void TForm6::SpeedButton11Click() {
    if (!table()) return;
    // Only the list is redrawn; the rows and attributes of the marked table stay shown.
    archive_.markTableDeleted(currentTable_);
    showTableList();
}

void TForm6::Grid2Click(int row, int column) {
    hidePicker();
    CalibrationTable* t = table();
    // Only the values column of a dictionary attribute opens the picker, and only when the table's
    // header is editable.
    if (column != 1 || !isDictionaryAttribute(row) || !t || !t->headerEditable()) return;
    guarded(dialogs_, [&] {
        // The dictionary is read again on each click, so entries added to the file since the last
        // read show. A missing file is reported through guarded, and the picker stays hidden.
        std::vector<std::string> entries = readPassportDictionary(start_, kDictionaryFiles[row]);
        dictionaryForAttribute(dictionaries_, row) = entries;
        ComboBox1->clear();
        for (const auto& e : entries) ComboBox1->addItem(toQString(e));
        const int index = t->attributeIndex(row);
        // attributeIndex is 1-based; 0, or an index beyond the list, shows no choice. E.g. index 3
        // selects the third entry, which is combo index 2.
        ComboBox1->setCurrentIndex(index >= 1 && index <= static_cast<int>(entries.size()) ? index - 1 : -1);
        QTableWidgetItem* item = Grid2->item(row, 1);
        ComboBox1->setGeometry(Grid2->visualItemRect(item));
        pickerRow_ = row;
        ComboBox1->show();
        ComboBox1->setFocus();
    });
}

void TForm6::ComboBox1Change(int index) {
    // The row is taken before hidePicker resets pickerRow_.
    const int row = pickerRow_;
    CalibrationTable* t = table();
    hidePicker();
    if (row < 0 || !t || index < 0) return;
    // The combo index is turned back into the 1-based entry number.
    reportAttributeEdit(t->chooseAttributeEntry(row, index + 1), row);
    showCalibrationPassport();
    showTableList();
}

void TForm6::Grid2SetEditText(int row, int column) {
    if (filling_ || column != 1) return;
    CalibrationTable* t = table();
    if (!t) return;
    // The text is read before the dictionary reload, which may redraw the grid.
    const std::string text = cellText(Grid2, row, column);
    guarded(dialogs_, [&] {
        if (isDictionaryAttribute(row)) {
            try {
                dictionaryForAttribute(dictionaries_, row) =
                    readPassportDictionary(start_, kDictionaryFiles[row]);
            } catch (...) {
                // When the dictionary is missing, the typed text is replaced by the stored value
                // before the error is shown.
                showCalibrationPassport();
                throw;
            }
        }
        // The attributes are redrawn whatever the outcome, so a refused value reverts in its cell.
        reportAttributeEdit(t->setAttributeText(row, text, dictionaries_), row);
        showCalibrationPassport();
        showTableList();
    });
}

// ---------------------------------------------------------------- component rows

void TForm6::Grid1SetEditText(int row, int column) {
    // The response view is read-only, and writes made while filling are not edits.
    if (filling_ || responseView_) return;
    CalibrationTable* t = table();
    if (!t || row < 0 || row >= t->rowCount()) return;
    const std::string text = cellText(Grid1, row, column);
    RowEdit e = RowEdit::Unchanged;
    switch (column) {
        case 0: e = t->setTimeText(row, text); break;
        case 1: e = t->setAreaText(row, text); break;
        case 2: e = t->setConcText(row, text); break;
        case 3: e = t->setNameText(row, text); break;
        default: break;
    }
    // The row is then redrawn, so a refused value reverts and an accepted one shows in the table's
    // own format.
    reportRowEdit(e);
    refreshRow(row);
}

void TForm6::Grid1DblClick(int row) {
    CalibrationTable* t = table();
    if (!t || row < 0 || row >= t->rowCount()) return;
    // The double-clicked row becomes the standard row, and all rows are redrawn, not just this
    // one.
    t->setStandardRow(row);
    refreshRows();
}

void TForm6::SpeedButton8Click() {
    const int r = selectedRow();
    if (r < 0) return;
    // table() is not null here, because a selected row exists only while a table is shown.
    table()->switchOff(r);
    refreshRow(r);
}

void TForm6::SpeedButton9Click() {
    const int r = selectedRow();
    if (r < 0) return;
    table()->switchOn(r);
    refreshRow(r);
}

void TForm6::SpeedButton10Click() {
    const int r = selectedRow();
    if (r < 0) return;
    table()->markRowDeleted(r);
    refreshRow(r);
}

void TForm6::SpeedButton2Click() {
    CalibrationTable* t = table();
    if (!t) return;
    // The buttons are updated because the first added row enables the row tools.
    t->addRow();
    refreshRows();
    updateButtons();
}

void TForm6::SpeedButton3Click() {
    CalibrationTable* t = table();
    if (!t || t->rowCount() == 0) return;
    t->alignToStandard();
    refreshRows();
}

// A factor for one row: the value typed into Edit1 is applied to this row when Enter is pressed.
void TForm6::SpeedButton4Click() {
    const int r = selectedRow();
    if (r < 0) return;
    askForValue(EditMode::AreaFactor);
    valueRow_ = r;
}

void TForm6::SpeedButton5Click() {
    const int r = selectedRow();
    if (r < 0) return;
    askForValue(EditMode::ConcFactor);
    valueRow_ = r;
}

void TForm6::SpeedButton7Click() {
    if (!table() || table()->rowCount() == 0) return;
    askForValue(EditMode::TotalConc);
    // cancelValue restores the hint changed here.
    StaticText5->setToolTip(toQString(RU("суммарную концентрацию")));
}

void TForm6::Edit1Enter() {
    CalibrationTable* t = table();
    if (!t || editMode_ == EditMode::None) return;
    // A zero value is ignored, and the prompt stays open for another entry.
    const double x = parseLenient(fromQString(Edit1->text()));
    if (x == 0) return;
    switch (editMode_) {
        case EditMode::AreaFactor: t->scaleArea(valueRow_, x); break;
        case EditMode::ConcFactor: t->scaleConc(valueRow_, x); break;
        case EditMode::TotalConc:
            totalConcentration_ = x;
            // False when the areas sum to zero, which is reported to the user.
            if (!t->ProportionalRecount(totalConcentration_))
                dialogs_.info(RU("Сумма площадей равна 0: пересчет невозможен"));
            break;
        case EditMode::None: break;
    }
    cancelValue();
    refreshRows();
}

void TForm6::SpeedButton6Click() {
    if (!table() || table()->rowCount() == 0) return;
    hidePicker();
    cancelValue();
    // The flag is set before drawing, so refreshRows called after later edits keeps this view.
    responseView_ = true;
    Panel4->hide();
    SpeedButton13->show();
    showResponseFactors();
}

void TForm6::SpeedButton13Click() {
    leaveResponseFactors();
    // The rows are redrawn from scratch, with row 0 as the standard row again.
    showCalibrationRows();
    showCalibrationPassport();
}

// ---------------------------------------------------------------- files

void TForm6::SpeedButton12Click() {
    guarded(dialogs_, [this] { save(); });
}

void TForm6::SpeedButton1Click() {
    guarded(dialogs_, [this] {
        // When the user declines to save here, the unsaved changes are discarded once another
        // archive is installed.
        if (hasUnsavedChanges() && dialogs_.confirm(RU("Файл изменен. Сохранить его?"))) save();
        hidePicker();
        cancelValue();
        FileDialogRequest request;
        request.title = RU("Файлы градуировок");
        request.filter = "*.grd |*.grd";
        request.initialDir = start_.folder("space");
        request.proposedName = archiveName_ + ".grd";
        std::optional<fs::path> chosen = dialogs_.openOne(request);
        if (!chosen) return;
        ChosenArchive choice = archiveNameFromChosenFile(start_, *chosen);
        if (choice.outcome == ChosenArchive::NotInSpaceFolder) {
            dialogs_.info(RU("Файл градуировок должен находиться в папке space"));
            return;
        }
        if (choice.outcome == ChosenArchive::BadNameLength) {
            dialogs_.info(RU("Имя файла градуировок должно содержать от 1 до 16 знаков"));
            return;
        }
        // Read first: the setting changes only once the chosen archive has been read.
        CalibrationArchive archive = loadCalibrationArchive(start_, choice.name);
        archiveName_ = choice.name;
        setWindowTitle(toQString(RU("Архив градуировок. Файл ") + archiveName_));
        leaveResponseFactors();
        // installArchive does not read the dictionaries again; those read earlier stay in use.
        installArchive(std::move(archive));
    });
}

void TForm6::AppendCalibrationTable(const std::string& key, const std::vector<PeakRowForCalibration>& rows) {
    guarded(dialogs_, [&] {
        // The check for rows comes before any question, so an append with no rows gives the user
        // only one message.
        if (calibrationTableFromPeakRows(key, rows).empty()) {
            dialogs_.info(RU("Нет строк с пустым статусом: очистите статус у пиков стандарта и введите их концентрации"));
            return;
        }
        // Only an open window is asked to save first and reloaded afterwards, so that the appended
        // table shows in it.
        const bool open = isVisible();
        if (open && !askToSaveChanges()) return;
        // The append goes to the file directly, not through archive_; its NoRows outcome cannot
        // occur after the check above.
        AppendOutcome outcome = vk7::AppendCalibrationTable(start_, archiveName_, key, rows);
        if (outcome == AppendOutcome::TimeDoesNotFit)
            dialogs_.info(RU("Время удерживания пика не помещается в столбец архива (не более 99999 с)"));
        if (open) loadArchive();
    });
}

void TForm6::SpeedButton20Click() {
    if (showHelpPage_) showHelpPage_(help_page::CalibrationArchive);
}

}  // namespace vk7
