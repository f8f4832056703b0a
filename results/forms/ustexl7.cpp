// Excel protocol settings window (TForm19) "Протоколы Excel".
#include "results/forms/ustexl7.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

#include "common/cp1251.h"
#include "common/number_text.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/text_fit.h"

namespace vk7 {

// Builds the widgets at fixed positions, then widens the window by however much the captions'
// column had to grow. Both text fields save on each edit, so the window has no explicit save step.
TForm19::TForm19(ProcessingState& state, Dialogs& dialogs, std::function<void(HelpPage)> showHelpPage, QWidget* owner)
    : ToolWindow(QStringLiteral("Form19"), toQString(RU("Протоколы Excel")), owner), state_(state), dialogs_(dialogs),
      showHelpPage_(std::move(showHelpPage)) {
    // Every label is 20 pixels tall; the caller gives its position and width.
    auto label = [this](const char* name, const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 20);
        return l;
    };
    // All buttons sit at y 8 and are 25 pixels tall. The one placed at x 8 (the blank button) is
    // 60 wide; any other is 25.
    auto button = [this](const char* name, const QString& text, const std::string& hint, int x) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(toQString(hint));
        b->setGeometry(x, 8, x == 8 ? 60 : 25, 25);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", toQString(RU("Бланк")), RU("Выбор готового бланка"), 8);
    SpeedButton2 = button("SpeedButton2", QStringLiteral("?"), RU("Подсказка"), 250);
    Label1 = label("Label1", QString(), 76, 10, 170);
    Label2 = label("Label2", toQString(RU("Оператор")), 8, 44, 70);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setToolTip(toQString(RU("Подпись под протоколом")));
    Edit2->setMaxLength(static_cast<int>(kMaxOperatorChars));
    Edit2->setGeometry(80, 42, 195, 23);
    Label3 = label("Label3", toQString(RU("Номер")), 8, 76, 70);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new QIntValidator(0, 65535, Edit1));
    Edit1->setGeometry(80, 74, 80, 23);
    // The captions' column as laid out, or as wide as this font needs; the window as much wider.
    const int grow = fitColumn({SpeedButton1, Label2, Label3}, {Label1, SpeedButton2, Edit2, Edit1});
    // The width is 283 plus the growth, so a grow of 12 gives 295; the height is always 106.
    setFixedSize(283 + grow, 106);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm19::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm19::SpeedButton2Click);
    // textEdited fires only for typing, not for setText. So filling the fields in showEvent or
    // protocolNumberChanged writes nothing back.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { save(); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { save(); });
}

void TForm19::showEvent(QShowEvent* event) {
    ToolWindow::showEvent(event);
    // A spontaneous show, such as a restore by the window system, keeps the fields as they are.
    // Only a show asked for by the program rereads the settings.
    if (event->spontaneous()) return;
    guarded(dialogs_, [&] {
        settings_ = LoadExcelProtocolSettings(state_.Start, false);
        Label1->setText(toQString(settings_.BlankName));
        Edit2->setText(toQString(settings_.Operator));
        Edit1->setText(toQString(intText(settings_.Number)));
    });
}

// Both fields are read into settings_ and the whole record is written. A keystroke in either field
// therefore also stores the other field and the blank name as they stand.
void TForm19::save() {
    guarded(dialogs_, [&] {
        // Digits only (the validator); an emptied field keeps 0 until a number is typed.
        settings_.Number = static_cast<int>(parseLenientInt(fromQString(Edit1->text())));
        settings_.Operator = cutText(fromQString(Edit2->text()), kMaxOperatorChars);
        SaveExcelProtocolSettings(state_.Start, settings_);
    });
}

// Keeps settings_ in step without saving it. The field is updated only while visible, because the
// next show reloads it from the file.
void TForm19::protocolNumberChanged(int number) {
    settings_.Number = number;
    if (isVisible()) Edit1->setText(toQString(intText(number)));
}

// The dialog opens in the doc folder with the current blank proposed. A non-empty Refusal from
// chooseExcelBlank is shown and leaves the blank unchanged; otherwise the name is stored, shown
// and saved.
void TForm19::SpeedButton1Click() {
    guarded(dialogs_, [&] {
        FileDialogRequest request;
        request.title = RU("Выбор бланка");
        request.filter = "*.xlsx |*.xlsx";
        request.initialDir = state_.Start.folder("doc");
        request.proposedName = settings_.BlankName;
        const std::optional<fs::path> chosen = dialogs_.openOne(request);
        if (!chosen) return;
        const BlankChoice choice = chooseExcelBlank(state_.Start, *chosen);
        if (!choice.Refusal.empty()) {
            dialogs_.info(choice.Refusal);
            return;
        }
        settings_.BlankName = choice.Name;
        Label1->setText(toQString(choice.Name));
        save();
    });
}

// Without a help callback the button does nothing.
void TForm19::SpeedButton2Click() {
    if (showHelpPage_) showHelpPage_(help_page::ExcelProtocolSettings);
}

}  // namespace vk7
