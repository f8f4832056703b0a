/*
 * Drives the processing program's main window through real Qt widgets: most tests use a fixture
 * that writes a start folder and then builds the windows with start(), and two tests build the
 * windows themselves with CreateProgramWindows. ScriptedDialogs answers the file dialogs with
 * prepared paths, records every message, and can run a callback while a dialog is open. FixedClock
 * and RecordingPrinter supply the time and the printer. Tests act through menu actions, button
 * clicks, synthetic key and mouse events and direct handler calls. They then check the shared
 * state from st(), the widgets' geometry and visibility, and the bytes of the files on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include "chromfile/chromatogram_file.h"
#include "chromfile/forms/pasp.h"
#include "chromfile/forms/trparam.h"
#include "chromfile/processing_settings.h"
#include "common/clock.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "platform/recording_printer.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/up_down.h"
#include "platform/scripted_dialogs.h"
#include "modelling/forms/model7.h"
#include "processing/forms/grgraph.h"
#include "processing/forms/helpert.h"
#include "processing/forms/picmod.h"
#include "processing/forms/komment.h"
#include "processing/forms/pictures.h"
#include "processing/forms/grad_tab.h"
#include "processing/forms/program_windows.h"
#include "processing/forms/spisok.h"
#include "processing/forms/table.h"
#include "results/forms/base7.h"
#include "results/forms/poverx.h"
#include "results/forms/povery7.h"
#include "results/forms/sredy7.h"
#include "results/forms/ustexl7.h"
#include "results/forms/usthtm7.h"
#include "results/forms/vibsum7.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;

// A start folder with vk7.dat, treat.dat naming a last file that no longer exists, the help
// pages of the installation, and chromatograms in DATA/ written by the fixture helper.
class MainWindow : public ::testing::Test, public test::ProgramWindows {
protected:
    // Every file the program reads at start must exist before start() at the end, because the
    // windows are built from them there.
    void SetUp() override {
        // The seventh line of vk7.dat is the value the first test expects in Vk7Rate.
        dir.write("vk7.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n21.533\r\n");
        ProcessingSettings s;
        // The last data folder names a "gone" subfolder that is never created, so the first open
        // dialog has to fall back to DATA.
        s.DataDir = textFromPath(dir.path() / "gone") + "/";
        s.FileName = "h9a.hrm";
        // Two decimals is the starting value that the decimal places panel test counts up and down
        // from.
        s.Decimals = 2;
        fs::create_directories(dir.path() / "space");
        // treat.dat is written in the program's own format, so the settings read back equal these
        // fields.
        writeLines(dir.path() / "space" / "treat.dat", formatTreatDat(s));
        dir.write("space/grad.grd", "#\r\n");  // the empty archive of an installation
        fs::create_directories(dir.path() / "help");
        // These are real help pages from the installation, so the help window can report that a
        // page was found.
        for (const char* page : {"t0.htm", "t1.htm", "t2.htm", "t3.htm", "t9.htm"})
            fs::copy_file(fs::path(VK7_SOURCE_DIR) / "install" / "help" / page, dir.path() / "help" / page);
        // start() creates the form and the other windows and must come last.
        start();
    }
    // finish() runs after each test, even one that already closed the form itself.
    void TearDown() override { finish(); }

    // Writes a ramp of the given number of samples with the comment converted to CP1251, which is
    // the encoding the file holds and that previewComment returns. It puts the file under DATA and
    // returns its path.
    fs::path chromatogram(const std::string& name, const std::string& commentUtf8, int samples = 1500) {
        test::ChromatogramFixture f;
        f.samples = test::ChromatogramFixture::ramp(samples);
        f.comment = toCp1251(commentUtf8);
        return f.write(dir.path() / "DATA" / name);
    }

    // A key typed on the keyboard: delivered to the focused control of the main window.
    void type(int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // With nothing focused, the key goes to the main window itself, just as it would for a
        // window with no active control.
        QWidget* target = form->focusWidget() ? form->focusWidget() : form.get();
        // A press and then a release are sent, so handlers that act on either event see a complete
        // keystroke.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }

    // Shorthand for the table of tool windows that the form owns.
    const TForm1::Windows& w() { return form->windows(); }
};

TEST_F(MainWindow, StartsWithItsWindowsCaptionsAndShortToolStrip) {
    EXPECT_EQ(form->windowTitle(), toQString(RU("Велетрон-7. Обработка.")));
    EXPECT_EQ(st().ProgramMode, 0);
    EXPECT_EQ(st().Vk7Rate, 21.533);
    EXPECT_EQ(st().Settings.Decimals, 2);

    // The eighteen tool windows, each with its caption, on top of the main window.
    const TForm1::Windows& ws = w();
    // The help window Form10 is left out of this table because its caption follows the page shown.
    const std::pair<QWidget*, std::string> captions[] = {
        {ws.Form2, RU("Паспорт хроматограммы")},
        {ws.Form3, RU("Параметры обработки")},
        {ws.Form4, RU("Таблица пиков")},
        {ws.Form5, RU("Изображения")},
        {ws.Form6, RU("Архив градуировок")},
        {ws.Form7, RU("Список")},
        {ws.Form8, RU("Моделирование пиков")},
        {ws.Form9, RU("Градуировочные графики для актуальных компонентов")},
        {ws.Form11, RU("Поверка по методу Х")},
        {ws.Form12, RU("Поверка по методу Y")},
        {ws.Form13, RU("Сводные данные по результатам анализов")},
        {ws.Form14, RU("Моделирование хроматограмм")},
        {ws.Form15, RU("Комментарий")},
        {ws.Form16, RU("Протоколы HTML")},
        {ws.Form17, RU("Обследуемые среды , ПДК или нормы")},
        {ws.Form18, RU("Выборочные суммы")},
        {ws.Form19, RU("Протоколы Excel")},
    };
    // Each tool window must be a hidden Qt::Tool child of the form, so showing it later keeps it
    // above the main window.
    for (const auto& [window, caption] : captions) {
        ASSERT_NE(window, nullptr) << toUtf8(caption);
        EXPECT_EQ(window->windowTitle(), toQString(caption));
        EXPECT_EQ(window->parentWidget(), form.get()) << toUtf8(caption);
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool)) << toUtf8(caption);
        EXPECT_FALSE(window->isVisible()) << toUtf8(caption);
    }
    // Form10 exists from the start even though it is not in the caption table.
    ASSERT_NE(ws.Form10, nullptr);
    // Shown, a tool window is kept above the main window by the window system.
    ws.Form2->show();
    // A native window handle exists only once the widget has been shown, so the transient parent
    // can be checked only after show().
    ASSERT_NE(ws.Form2->windowHandle(), nullptr);
    EXPECT_EQ(ws.Form2->windowHandle()->transientParent(), form->windowHandle());

    // The strip before the first chromatogram: 57 high, the plot area 8 below it.
    EXPECT_EQ(form->Panel2->height(), 57);
    // With no chromatogram the strip is 57 pixels high and the plot starts 8 below it. With Panel2
    // at y = 0, for example, Panel1 starts at 65.
    EXPECT_EQ(form->Panel1->y(), form->Panel2->y() + 57 + 8);
    // The plot takes the client height less the strip and 16 pixels of margin, which is the 8
    // above plus 8 below.
    EXPECT_EQ(form->Panel1->height(), form->Client->height() - 57 - 16);
    // Both panels span the window width less 23 pixels.
    EXPECT_EQ(form->Panel2->width(), form->width() - 23);
    EXPECT_EQ(form->Panel1->width(), form->width() - 23);
    EXPECT_FALSE(form->Panel3->isVisible());
    EXPECT_FALSE(form->Panel4->isVisible());
    EXPECT_TRUE(form->Panel9->isVisible());
    EXPECT_TRUE(form->Image1->isVisible());
    EXPECT_FALSE(form->Panel12->isVisible());
    // The comment box and its two buttons are disabled because there is no file whose comment they
    // could change.
    EXPECT_FALSE(form->Edit2->isEnabled());
    EXPECT_FALSE(form->SpeedButton3->isEnabled());
    EXPECT_FALSE(form->SpeedButton4->isEnabled());
    EXPECT_EQ(form->Edit2->toolTip(), toQString(RU("После корректировки нажмите Enter")));
    EXPECT_EQ(form->SpeedButton1->toolTip(), toQString(RU("Открыть файл (F3)")));
    EXPECT_EQ(form->SpeedButton28->text(), toQString(RU("Х")));
    EXPECT_TRUE(form->Label1->text().isEmpty());
    // The "Дополнительно" menu stays disabled until a chromatogram is open.
    EXPECT_FALSE(form->Extra1->menuAction()->isEnabled());
    EXPECT_FALSE(form->Excel2->isEnabled());
}

TEST_F(MainWindow, MenuCaptionsAndShortcuts) {
    // One row of the menu table holds the action, its expected caption and its expected shortcut.
    // An empty sequence means the item has no shortcut.
    struct Item {
        QAction* action;
        const std::string& caption;
        QKeySequence shortcut;
    };
    const Item items[] = {
        {form->File1->menuAction(), RU("Файл"), {}},
        {form->OpenOne1, RU("Открыть один"), QKeySequence(Qt::Key_F3)},
        {form->OpenSeveral1, RU("Открыть несколько"), QKeySequence(Qt::Key_F4)},
        {form->N12, RU("Изображения"), QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {form->N14, RU("Таблица TXT"), QKeySequence(Qt::CTRL | Qt::Key_A)},
        {form->Word1, RU("Протокол Word"), QKeySequence(Qt::CTRL | Qt::Key_W)},
        {form->Excel3, RU("Протокол Excel"), QKeySequence(Qt::CTRL | Qt::Key_E)},
        {form->Html1, RU("Протокол HTML"), QKeySequence(Qt::CTRL | Qt::Key_H)},
        {form->Excel2, RU("Экспорт в Excel"), QKeySequence(Qt::CTRL | Qt::Key_C)},
        {form->Extra1->menuAction(), RU("Дополнительно"), {}},
        {form->N13, RU("Инвертировать (-)"), {}},
        {form->Average1, RU("Усреднение"), QKeySequence(Qt::CTRL | Qt::Key_K)},
        {form->Normalise1, RU("Нормализация"), QKeySequence(Qt::CTRL | Qt::Key_N)},
        {form->Formula1, "C'=a*C/b", {}},
        {form->NormalConditions1, RU("Нормальные условия"), QKeySequence(Qt::CTRL | Qt::Key_T)},
        {form->N10, RU("Поверка Х"), QKeySequence(Qt::CTRL | Qt::Key_X)},
        {form->Y1, RU("Поверка Y"), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {form->Calibrations1->menuAction(), RU("Градуировки"), {}},
        {form->Archive1, RU("Архив"), QKeySequence(Qt::CTRL | Qt::Key_S)},
        {form->N19, RU("Графики"), QKeySequence(Qt::CTRL | Qt::Key_G)},
        {form->Bases1, RU("Базы"), QKeySequence(Qt::CTRL | Qt::Key_B)},
        {form->Settings1->menuAction(), RU("Настройки"), {}},
        {form->Parameters1, RU("Параметры обработки"), QKeySequence(Qt::CTRL | Qt::Key_R)},
        {form->N21, RU("Принтер"), {}},
        {form->Decimals1, RU("Знаков после запятой"), {}},
        {form->HtmlSettings1, RU("Протоколирование в HTML"), {}},
        {form->ExcelSettings1, RU("Протоколирование в Excel"), {}},
        {form->N7, RU("Модели"), QKeySequence(Qt::CTRL | Qt::Key_M)},
        {form->N6, RU("Помощь"), QKeySequence(Qt::Key_F1)},
    };
    // Each caption is compared after the RU text is converted to a QString, and the shortcut check
    // carries the caption so that a failure names the item.
    for (const Item& i : items) {
        EXPECT_EQ(i.action->text(), toQString(i.caption));
        EXPECT_EQ(i.action->shortcut(), i.shortcut) << toUtf8(i.caption);
    }
    // The menu bar holds the menus and the three plain items in the order of the menu.
    QStringList bar;
    // The menus and the plain items are collected as the menu bar's texts, in order.
    for (QAction* a : form->menuBar()->actions()) bar << a->text();
    EXPECT_EQ(bar, (QStringList{toQString(RU("Файл")), toQString(RU("Дополнительно")), toQString(RU("Градуировки")), toQString(RU("Базы")),
                                toQString(RU("Настройки")), toQString(RU("Модели")), toQString(RU("Помощь"))}));
    // F1 is only the label of "Помощь": as a key it belongs to the window.
    EXPECT_EQ(form->N6->shortcutContext(), Qt::WidgetShortcut);

    // Menu items that only show a window.
    form->Archive1->trigger();
    EXPECT_TRUE(w().Form6->isVisible());
    form->Parameters1->trigger();
    // The casts compare through QWidget, the base that isVisible() comes from.
    EXPECT_TRUE(static_cast<QWidget*>(w().Form3)->isVisible());
    form->N19->trigger();  // the calibration graphs need a chromatogram
    // With nothing open, "Графики" leaves the graphs window hidden.
    EXPECT_FALSE(static_cast<QWidget*>(w().Form9)->isVisible());
}

TEST_F(MainWindow, OpensOneChromatogramAndShowsItsComment) {
    const fs::path good = chromatogram("h1a.hrm", "Бензол, проба 3");
    // 24 bytes of 0x01 are too short to be a chromatogram, so the preview must come out empty.
    const fs::path truncated = dir.write("DATA/h2a.hrm", std::string(24, '\x01'));
    // A text file with the chromatogram extension, which must not be shown as a comment either.
    const fs::path text = dir.write("DATA/notes.hrm", "comment 1\r\ncomment 2\r\n");
    std::vector<QString> previews;
    bool previewShown = false;
    // Runs while the open dialog is up. It records whether the comment window shows beside the
    // dialog, and what it shows for each selection, including a folder.
    dialogs.setWhileFileDialogOpen([&](const FileDialogRequest& r) {
        previewShown = w().Form15->isVisible();
        for (const fs::path& f : {good, truncated, text, dir.path() / "DATA"}) {
            r.onSelectionChanged(f);
            previews.push_back(w().Form15->Label1->text());
        }
    });
    // openOne scripts the dialog to return this path and then runs the open command.
    openOne(good);

    ASSERT_EQ(dialogs.shown().size(), 1u);
    const FileDialogRequest& r = dialogs.shown()[0].file;
    EXPECT_EQ(r.title, RU("Хроматограммы"));
    EXPECT_EQ(r.filter, "hrm |*.hrm;");
    // The initial folder equals DATA even though the setting pointed to a missing folder.
    EXPECT_EQ(r.initialDir, dir.path() / "DATA");  // the last folder is gone: the data folder, any case
    // The proposed name is the last file from treat.dat, even though it lies in the missing
    // folder.
    EXPECT_EQ(r.proposedName, "h9a.hrm");
    EXPECT_TRUE(previewShown);
    // Only the real chromatogram gives a comment. The short file, the text file and the folder all
    // clear the label.
    EXPECT_EQ(previews, (std::vector<QString>{QString::fromUtf8("Бензол, проба 3"), QString(), QString(), QString()}));
    // The comment window is hidden again once the dialog has closed.
    EXPECT_FALSE(w().Form15->isVisible());

    // ProgramMode 1 is the mode with a chromatogram shown.
    EXPECT_EQ(st().ProgramMode, 1);
    // The data folder becomes the folder of the opened file, with a trailing slash.
    EXPECT_EQ(st().Settings.DataDir, textFromPath(dir.path() / "DATA") + "/");
    EXPECT_EQ(st().Settings.FileName, "h1a.hrm");
    // The window caption is the data folder followed by the file name.
    EXPECT_EQ(form->windowTitle(), toQString(st().Settings.DataDir + "h1a.hrm"));
    EXPECT_EQ(form->Edit2->text(), QString::fromUtf8("Бензол, проба 3"));
    EXPECT_FALSE(form->Edit2->isEnabled());
    // The ruler readouts of the plot.
    EXPECT_TRUE(form->Label1->text().endsWith(QString::fromUtf8(" м")));
    EXPECT_FALSE(form->Label2->text().isEmpty());
    EXPECT_GT(st().Chrom.PointCount(), 200);

    // The main window as it is with a chromatogram.
    EXPECT_EQ(form->Panel2->height(), 89);
    EXPECT_EQ(form->Panel1->y(), form->Panel2->y() + 89 + 8);
    EXPECT_EQ(form->Panel1->height(), form->Client->height() - 89 - 16);
    // The comment box leaves 70 pixels at the right, and the two buttons sit 54 and 31 pixels from
    // the strip's right edge.
    EXPECT_EQ(form->Edit2->width(), form->Panel2->width() - 70);
    EXPECT_EQ(form->SpeedButton3->x(), form->Panel2->width() - 54);
    EXPECT_EQ(form->SpeedButton4->x(), form->Panel2->width() - 31);
    // Panel4 is kept 8 pixels in from the strip's right edge whatever its width.
    EXPECT_EQ(form->Panel4->x(), form->Panel2->width() - form->Panel4->width() - 8);
    EXPECT_TRUE(form->Panel3->isVisible());
    EXPECT_TRUE(form->Panel4->isVisible());
    EXPECT_FALSE(form->Panel9->isVisible());
    EXPECT_FALSE(form->Image1->isVisible());
    EXPECT_TRUE(form->SpeedButton3->isEnabled());
    EXPECT_TRUE(form->SpeedButton13->isEnabled());
    EXPECT_FALSE(form->SpeedButton27->isVisible());
    EXPECT_TRUE(form->Extra1->menuAction()->isEnabled());
    EXPECT_TRUE(form->N13->isEnabled());
    // These commands stay disabled with a single file open.
    for (QAction* a : {form->Average1, form->Normalise1, form->NormalConditions1, form->Formula1, form->N10, form->Y1})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(form->Excel2->isEnabled());

    // Resizing keeps the rules, down to the smallest window.
    form->resize(500, 200);
    // Processing the events lets the resize and its layout take effect before the sizes are read.
    QApplication::processEvents();
    EXPECT_EQ(form->width(), 720);
    EXPECT_EQ(form->Panel2->width(), 720 - 23);
    EXPECT_EQ(form->Panel1->height(), form->Client->height() - 89 - 16);

    // The next dialog starts in the folder of this file and proposes its name.
    dialogs.expectOpenOne(std::nullopt);
    form->OpenChromatogramDialog();
    // The path now carries a trailing slash because it is built from the stored data folder.
    EXPECT_EQ(dialogs.shown().back().file.initialDir, dir.path() / "DATA/");
    EXPECT_EQ(dialogs.shown().back().file.proposedName, "h1a.hrm");
    // A cancelled dialog leaves the stored file name unchanged.
    EXPECT_EQ(st().Settings.FileName, "h1a.hrm");  // Cancel changes nothing
}

TEST_F(MainWindow, OpensSeveralWithTheListAndStepsThroughIt) {
    const fs::path a = chromatogram("h1a.hrm", "first");
    const fs::path b = chromatogram("h2a.hrm", "second");
    const fs::path c = chromatogram("h3a.hrm", "third");
    // The scripted dialog returns the three paths in this order.
    dialogs.expectOpenSeveral({a, b, c});
    form->OpenSeveralChromatograms();

    EXPECT_EQ(dialogs.shown()[0].type, ScriptedDialogs::Shown::OpenSeveral);
    EXPECT_EQ(dialogs.shown()[0].file.title, RU("Хроматограммы"));
    // List mode opens the first file of the list, which is index 0, and shows the list window.
    EXPECT_TRUE(st().ListMode);
    EXPECT_EQ(st().ListCount(), 3);
    EXPECT_EQ(st().ListIndex, 0);
    EXPECT_EQ(st().Settings.FileName, "h1a.hrm");
    EXPECT_EQ(form->Edit2->text(), "first");
    TForm7* list = w().Form7;
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->names(), (std::vector<std::string>{"h1a.hrm", "h2a.hrm", "h3a.hrm"}));
    EXPECT_EQ(list->Grid->currentRow(), 0);

    // The list index counts from 0, so 2 is the third file. The list's grid row follows the index.
    EXPECT_TRUE(form->OpenListFile(2));
    EXPECT_EQ(st().ListIndex, 2);
    EXPECT_EQ(list->Grid->currentRow(), 2);
    EXPECT_EQ(form->Edit2->text(), "third");
    EXPECT_TRUE(st().ListMode);

    // "?" of the list shows page 2; the main window's "?" chooses the list's page too.
    list->SpeedButton20->click();
    EXPECT_EQ(st().HelpPage, 2);
    EXPECT_TRUE(w().Form10->isVisible());

    // Opening one file ends the several-files mode.
    openOne(b);
    EXPECT_FALSE(st().ListMode);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(form->Edit2->text(), "second");
}

TEST_F(MainWindow, FailedOpenAfterAGoodOneLeavesEverythingAsItWas) {
    const fs::path a = chromatogram("h1a.hrm", "good one");
    const fs::path b = chromatogram("h2a.hrm", "good two");
    dialogs.expectOpenSeveral({a, b});
    form->OpenSeveralChromatograms();
    // These snapshots are taken after the list opened its first file, "good one".
    const ProcessingSettings settings = st().Settings;
    const QString caption = form->windowTitle();
    const int points = st().Chrom.PointCount();

    // Thirty zero bytes are refused with a message that the file is not a chromatogram.
    const fs::path truncated = dir.write("DATA/h5a.hrm", std::string(30, '\0'));
    // The bytes are kept so the test can show later that nothing was written to the failed file.
    const std::string truncatedBytes = readFileBytes(truncated);
    openOne(truncated);
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_NE(dialogs.messageTexts()[0].find(RU("не является хроматограммой")), std::string::npos);

    // The file is never created, so opening it gives an Error message.
    openOne(dir.path() / "DATA" / "h6a.hrm");  // vanished meanwhile
    ASSERT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_EQ(dialogs.shown().back().message.kind, MessageKind::Error);

    // Several files none of which can be read: each is told, and the list stays the old one.
    dialogs.expectOpenSeveral({truncated, dir.path() / "DATA" / "h6a.hrm"});
    form->OpenSeveralChromatograms();
    EXPECT_EQ(dialogs.messageTexts().size(), 4u);

    // None of the failures changed the settings, the mode, the list, the caption, the points or
    // the comment.
    EXPECT_EQ(st().Settings, settings);
    EXPECT_EQ(st().ProgramMode, 1);
    EXPECT_TRUE(st().ListMode);
    EXPECT_EQ(st().ListCount(), 2);
    EXPECT_TRUE(w().Form7->isVisible());
    EXPECT_EQ(w().Form7->names(), (std::vector<std::string>{"h1a.hrm", "h2a.hrm"}));
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(st().Chrom.PointCount(), points);
    EXPECT_EQ(st().Chrom.CommentText, "good one");

    // The comment edited now goes into the file that is open, never into the one that failed.
    form->SpeedButton3->click();
    form->Edit2->setText("edited");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(previewComment(a), "edited");
    EXPECT_EQ(readFileBytes(truncated), truncatedBytes);
}

TEST_F(MainWindow, RefusesNamesItCannotKeepAndTooManyFiles) {
    // The name is "h1a-" plus 30 letters plus ".hrm", which is 38 characters, so it is refused
    // with a message about 32.
    const fs::path longName = chromatogram("h1a-" + std::string(30, 'x') + ".hrm", "long");
    openOne(longName);
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_NE(dialogs.messageTexts()[0].find(RU("длиннее 32")), std::string::npos);
    // The mode stays at 0, because nothing was opened.
    EXPECT_EQ(st().ProgramMode, 0);

    // 256 copies of one path are one more than allowed. The message names 255, and the name from
    // treat.dat stays.
    std::vector<fs::path> many(256, chromatogram("h1a.hrm", "x"));
    dialogs.expectOpenSeveral(many);
    form->OpenSeveralChromatograms();
    ASSERT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_NE(dialogs.messageTexts()[1].find("255"), std::string::npos);
    EXPECT_FALSE(st().ListMode);
    EXPECT_EQ(st().ProgramMode, 0);
    EXPECT_EQ(st().Settings.FileName, "h9a.hrm");
}

TEST_F(MainWindow, EscapeHidesToolWindowsAndEndsEditing) {
    QWidget* passport = w().Form2;
    QWidget* parameters = w().Form3;
    QWidget* pictures = w().Form5;
    for (QWidget* t : {passport, parameters, pictures}) t->show();
    // Escape hides every visible tool window. With no chromatogram the mode stays 0.
    type(Qt::Key_Escape, "\x1b");
    for (QWidget* t : {passport, parameters, pictures}) EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(st().ProgramMode, 0);

    openOne(chromatogram("h1a.hrm", "x"));
    // The modes are set directly so that Escape's way back can be checked: mode 2 returns to 1,
    // the click mode returns to 0, and Panel10 and the passport are hidden.
    st().ProgramMode = 2;
    st().ClickMode = 1;
    form->Panel10->show();
    passport->show();
    type(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(st().ProgramMode, 1);
    EXPECT_EQ(st().ClickMode, 0);
    EXPECT_FALSE(form->Panel10->isVisible());
    EXPECT_FALSE(passport->isVisible());

    // Escape leaves mode 4 unchanged.
    st().ProgramMode = 4;
    type(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(st().ProgramMode, 4);
}

TEST_F(MainWindow, LetterKeysReachCommandsOnlyOutsideEditBoxes) {
    QWidget* passport = w().Form2;
    // Without a chromatogram the T key runs no command.
    type(Qt::Key_T, "t");  // no chromatogram: no command
    EXPECT_FALSE(passport->isVisible());

    openOne(chromatogram("h1a.hrm", "x"));
    form->setFocus();
    // The command follows the key code and not the text. The Cyrillic letters on the T key, in
    // either case, open the passport as T does.
    type(Qt::Key_T, QString::fromUtf8("Е"));  // Russian layout, upper case
    EXPECT_TRUE(passport->isVisible());
    passport->hide();
    type(Qt::Key_T, QString::fromUtf8("е"));
    EXPECT_TRUE(passport->isVisible());
    passport->hide();

    const bool temperature = st().Settings.ShowTemperature;
    // U toggles the temperature line. The Cyrillic letter on the same key toggles it back.
    type(Qt::Key_U, "u");
    EXPECT_NE(st().Settings.ShowTemperature, temperature);
    type(Qt::Key_U, QString::fromUtf8("Г"));
    EXPECT_EQ(st().Settings.ShowTemperature, temperature);
    // The F key with Cyrillic text arms fragment selection.
    type(Qt::Key_F, QString::fromUtf8("а"));
    EXPECT_TRUE(st().View.FragmentArmed);

    // Ctrl+S is the menu's "Архив", never the letter S.
    type(Qt::Key_S, "\x13", Qt::ControlModifier);

    // Typed into the comment box, the letters are text.
    form->SpeedButton3->click();
    ASSERT_EQ(form->focusWidget(), form->Edit2);
    form->Edit2->setText("ab");
    form->Edit2->setCursorPosition(2);
    type(Qt::Key_T, "T");
    type(Qt::Key_U, "u");
    EXPECT_EQ(form->Edit2->text(), "abTu");
    EXPECT_FALSE(passport->isVisible());
    EXPECT_EQ(st().Settings.ShowTemperature, temperature);

    // Typed into the export box as well.
    form->Panel11->show();
    form->Edit7->setFocus();
    type(Qt::Key_T, "t");
    EXPECT_EQ(form->Edit7->text(), "t");
    EXPECT_FALSE(passport->isVisible());
}

TEST_F(MainWindow, HelpButtonMenuAndF1) {
    // With no chromatogram, the main window's "?" chooses page 1.
    form->SpeedButton20->click();  // no chromatogram: page 1
    EXPECT_EQ(st().HelpPage, 1);
    w().Form10->hide();
    openOne(chromatogram("h1a.hrm", "x"));
    // With a chromatogram shown, the "?" chooses page 3.
    form->SpeedButton20->click();  // a chromatogram shown: page 3
    EXPECT_EQ(st().HelpPage, 3);
    w().Form10->hide();
    form->setFocus();
    // F1 reopens the page chosen last without changing it.
    type(Qt::Key_F1, QString());  // the page chosen last
    EXPECT_EQ(st().HelpPage, 3);
    EXPECT_TRUE(w().Form10->isVisible());
    // The page is found because SetUp copied the help pages into the start folder.
    EXPECT_TRUE(w().Form10->WebBrowser1()->pageFound());
    // "Помощь" opens page 0, the contents, and F1 then stays on page 0.
    form->N6->trigger();  // "Помощь": the contents
    EXPECT_EQ(st().HelpPage, 0);
    // Activating the window and giving it focus makes type() deliver F1 to the main window again.
    form->activateWindow();
    form->setFocus();
    type(Qt::Key_F1, QString());
    EXPECT_EQ(st().HelpPage, 0);
}

TEST_F(MainWindow, ArchiveHelpIsTheLastPageForF1) {
    form->Archive1->trigger();  // "Архив": the calibration archive window
    ASSERT_TRUE(w().Form6->isVisible());
    // The archive window's "?" chooses page 9 and titles the help window after the archive.
    w().Form6->SpeedButton20->click();
    EXPECT_EQ(st().HelpPage, 9);
    EXPECT_EQ(w().Form10->windowTitle(), QString::fromUtf8("Архив градуировок"));
    w().Form10->hide();
    w().Form6->hide();
    form->activateWindow();
    form->setFocus();
    // F1 reopens page 9 even though the archive window is hidden.
    type(Qt::Key_F1, QString());
    EXPECT_EQ(st().HelpPage, 9);
    EXPECT_TRUE(w().Form10->isVisible());
}

TEST_F(MainWindow, CommentEditAndDateInsert) {
    const fs::path file = chromatogram("h1a.hrm", "old");
    openOne(file);

    // The edit button enables the comment box and moves focus into it.
    form->SpeedButton3->click();
    EXPECT_TRUE(form->Edit2->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->Edit2);
    form->Edit2->setText(QString::fromUtf8("Толуол 5 мкл"));
    // Enter writes the comment into the file in CP1251 and into the state, then disables the box.
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(previewComment(file), toCp1251("Толуол 5 мкл"));
    EXPECT_EQ(st().Chrom.CommentText, toCp1251("Толуол 5 мкл"));
    EXPECT_FALSE(form->Edit2->isEnabled());
    EXPECT_EQ(st().ProgramMode, 1);  // Enter saved the comment, it did not build a peak table

    // The date button puts the clock's date and time and a space in front of the comment, both in
    // the file and in the box.
    form->SpeedButton4->click();
    EXPECT_EQ(previewComment(file), toCp1251("05.03.2024 09:07 Толуол 5 мкл"));
    EXPECT_EQ(form->Edit2->text(), QString::fromUtf8("05.03.2024 09:07 Толуол 5 мкл"));

    // A 120-character comment: the 17-character date prefix plus the first 111 characters gives
    // 128, the longest comment stored.
    const std::string long120(120, 'c');
    const fs::path second = chromatogram("h2a.hrm", long120);
    openOne(second);
    form->SpeedButton4->click();
    const std::string dated = previewComment(second);
    EXPECT_EQ(dated.size(), 128u);
    EXPECT_EQ(dated, "05.03.2024 09:07 " + long120.substr(0, 111));
    // The length field in the file agrees with the cut comment.
    EXPECT_EQ(readChromatogramWords(second).commentLength(), 128);
}

// The comment box shows what the file holds: a dated comment that could not be written (the
// file gone since it was opened) is not shown; a typed one stays in the open box for another try.
TEST_F(MainWindow, AFailedCommentSaveShowsTheCommentTheFileHolds) {
    const fs::path file = chromatogram("h1a.hrm", "old");
    openOne(file);
    // Clearing the recorded dialogs makes the counts below start from zero.
    dialogs.clear();
    // The file is moved away, so writing the comment fails.
    fs::rename(file, dir.path() / "DATA" / "moved.hrm");

    // The failed date insert shows an Error, and the box and state keep "old".
    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);  // "Вставить текущую дату"
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].message.kind, MessageKind::Error);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("old"));
    EXPECT_EQ(st().Chrom.CommentText, "old");

    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);  // "Редактировать комментарий"
    ASSERT_EQ(form->focusWidget(), form->Edit2);
    form->Edit2->setText(QStringLiteral("new"));
    // The failed Enter adds a second message and keeps "new" in the box, which stays enabled for
    // another try. The state still holds "old".
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("new"));
    EXPECT_TRUE(form->Edit2->isEnabled());
    EXPECT_EQ(st().Chrom.CommentText, "old");

    // Back in place, the same Enter writes it.
    fs::rename(dir.path() / "DATA" / "moved.hrm", file);
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(previewComment(file), "new");
    EXPECT_FALSE(form->Edit2->isEnabled());
}

// The windows are built without showing them and with no chromatogram open, while treat.dat names
// a real file.
TEST(MainWindowNoFile, CommentButtonsNeverWriteTheLastFileOfTheSettings) {
    test::TempDir dir;
    test::ChromatogramFixture f;
    f.samples = test::ChromatogramFixture::ramp(600);
    f.comment = "untouched";
    const fs::path last = f.write(dir.path() / "data" / "h1a.hrm");
    ProcessingSettings s;
    s.DataDir = textFromPath(dir.path() / "data") + "/";
    s.FileName = "h1a.hrm";
    fs::create_directories(dir.path() / "space");
    writeLines(dir.path() / "space" / "treat.dat", formatTreatDat(s));
    dir.write("vk7.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n25\r\n");
    ScriptedDialogs dialogs;
    // The clock is fixed at a default LocalDateTime.
    FixedClock clock{LocalDateTime{}};
    RecordingPrinter printer;
    // The windows get the start folder and the scripted dialogs, clock and printer as services.
    auto form = CreateProgramWindows(StartFolder(dir.path()), {dialogs, clock, printer});
    const std::string before = readFileBytes(last);
    // The handlers are called directly. None of them may write the file named in the settings, and
    // none may raise an unplanned dialog.
    form->SpeedButton4Click();
    form->SpeedButton3Click();
    form->Edit2Enter();
    EXPECT_FALSE(form->Edit2->isEnabled());
    EXPECT_EQ(readFileBytes(last), before);
    EXPECT_TRUE(dialogs.unexpected().empty());
}

TEST_F(MainWindow, DecimalPlacesPanelStaysWithinZeroToFiveAndIsSaved) {
    // The panel opens showing the stored value of 2.
    form->Decimals1->trigger();
    EXPECT_TRUE(form->Panel12->isVisible());
    EXPECT_EQ(form->Label7->text(), "2");
    EXPECT_EQ(form->UpDown1->position(), 2);
    // Five steps up from 2 stop at 5.
    for (int i = 0; i < 5; ++i) form->UpDown1->upButton()->click();
    EXPECT_EQ(st().Settings.Decimals, 5);
    EXPECT_EQ(form->Label7->text(), "5");
    // Seven steps down from 5 stop at 0. The state and the label follow each step.
    for (int i = 0; i < 7; ++i) form->UpDown1->downButton()->click();
    EXPECT_EQ(st().Settings.Decimals, 0);
    EXPECT_EQ(form->Label7->text(), "0");
    // One step up leaves 1. The "Х" button then hides the panel.
    form->UpDown1->upButton()->click();
    form->SpeedButton28->click();
    EXPECT_FALSE(form->Panel12->isVisible());

    openOne(chromatogram("h1a.hrm", "x"));
    // Closing writes treat.dat as 18 lines. Index 17 holds the decimals, and indexes 0 and 1 hold
    // the folder and name of the open file.
    form->close();
    const std::vector<std::string> treat = readLines(dir.path() / "space" / "treat.dat");
    ASSERT_EQ(treat.size(), 18u);
    EXPECT_EQ(treat[17], "1");
    EXPECT_EQ(treat[0], textFromPath(dir.path() / "DATA") + "/");
    EXPECT_EQ(treat[1], "h1a.hrm");
}

TEST_F(MainWindow, DoubleClickPutsThePointUnderTheRulerOnTheZeroLine) {
    // 3000 samples give enough points that the ruler lies inside the data.
    openOne(chromatogram("h1a.hrm", "x", 3000));
    ASSERT_GT(st().Chrom.PointCount(), 120);
    // The window starts at 0 s: the ruler's pixels from the plot's left edge, in points.
    const long i = 1 + roundHalfEven((st().View.RulerX - st().View.PlotLeft) * st().View.PointsPerPixel);
    const QPointF at(st().View.RulerX, 20);
    // A left double-click at the ruler's x, 20 pixels down inside the paint box.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, form->PaintBox1->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->PaintBox1, &dbl);
    // The zero offset becomes minus the value at that point. It is nonzero, so the change can be
    // seen.
    EXPECT_EQ(st().View.ZeroOffset, -st().Chrom.Points[static_cast<int>(i)]);
    EXPECT_NE(st().View.ZeroOffset, 0);
}

}  // namespace
}  // namespace vk7

namespace vk7 {
namespace {

TEST(MainWindowStart, StartNoticesComeWithTheWindowAndStartUpStillRuns) {
    // The folder is empty: neither settings file exists.
    test::TempDir dir;  // neither vk7.dat nor treat.dat
    ScriptedDialogs dialogs;
    FixedClock clock{LocalDateTime{}};
    RecordingPrinter printer;
    auto form = CreateProgramWindows(StartFolder(dir.path()), {dialogs, clock, printer});
    // The notices about the missing files wait until the window is shown, so none appear while the
    // windows are being created.
    EXPECT_TRUE(dialogs.messageTexts().empty());
    form->show();
    // Processing the events lets the notices queued by show() appear.
    QApplication::processEvents();
    const std::vector<std::string> texts = dialogs.messageTexts();
    // One notice for each missing file, vk7.dat first and then treat.dat.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("vk7.dat"), std::string::npos);
    EXPECT_NE(texts[1].find("treat.dat"), std::string::npos);
    // Start-up still completes, with a rate of 0 and default settings.
    EXPECT_EQ(form->state().Vk7Rate, 0);
    EXPECT_EQ(form->state().Settings, ProcessingSettings{});
    // Closing writes the settings, creating the space folder.
    form->close();
    EXPECT_EQ(readLines(dir.path() / "space" / "treat.dat"), formatTreatDat(ProcessingSettings{}));
    EXPECT_TRUE(dialogs.unexpected().empty());
}

}  // namespace
}  // namespace vk7
