/*
 * Tests the Qt platform layer: byte-string and QString conversion, file dialog setup, the guard
 * that turns a thrown failure into one message box, and the scripted dialog double. Text goes
 * between Windows-1251 byte strings and QString through toQString and fromQString.
 * configureFileDialog sets up a QFileDialog from a FileDialogRequest. guarded runs an action
 * against a Dialogs object and reports what it throws. ScriptedDialogs records every message it
 * shows, so the tests read back texts, kinds and unexpected calls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeView>

#include "common/cp1251.h"
#include "chromfile/chromatogram_file.h"
#include "chromfile/passport.h"
#include "common/errors.h"
#include "common/files.h"
#include "platform/qt/event_guard.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_text.h"
#include "platform/scripted_dialogs.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace vk7 {
namespace {

using test::ChromatogramFixture;

TEST(QtText, EveryByteSurvivesTheWidget) {
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(fromQString(toQString(all)), all);
    EXPECT_EQ(toQString(RU("Паспорт")), QString::fromUtf8("Паспорт"));
    EXPECT_EQ(fromQString(QString::fromUtf8("日本")), "??");
}

// nameFilters turns "label |patterns;" into Qt's "label (patterns)" form. The space before the bar
// and a trailing ';' are dropped, and a ';' between patterns becomes a space, so "grd|*.grd;*.bak"
// gives "grd (*.grd *.bak)".
TEST(QtDialogs, FilterTexts) {
    EXPECT_EQ(nameFilters("hrm |*.hrm;"), QStringList{"hrm (*.hrm)"});
    EXPECT_EQ(nameFilters("grd|*.grd;*.bak"), QStringList{"grd (*.grd *.bak)"});
}

// The "*.hrm" filter must match "H4A.HRM" as well and leave out notes.txt; the request's callback
// receives each selected path.
TEST(QtDialogs, FileDialogListsChromatogramsInAnyCaseAndReportsTheSelection) {
    test::TempDir dir;
    dir.write("H4A.HRM", "x");
    dir.write("h5a.hrm", "x");
    dir.write("notes.txt", "x");
    std::vector<fs::path> selected;
    FileDialogRequest r{RU("Хроматограммы"), "hrm |*.hrm;", dir.path(), "", [&](const fs::path& f) { selected.push_back(f); }, {}};
    QFileDialog dialog;
    configureFileDialog(dialog, r, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    // The folder is listed from a thread of the dialog's model.
    ASSERT_TRUE(test::waitUntil([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, "the two chromatograms listed"));
    QStringList names;
    for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        names << view->model()->index(i, 0, view->rootIndex()).data().toString();
    // The model's row order is not what is under test, so the names are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"H4A.HRM", "h5a.hrm"}));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Хроматограммы"));
    dialog.selectFile("h5a.hrm");
    // Only the parent folder of the last reported path is checked, so it does not matter which of
    // the two files row 1 is.
    view->setCurrentIndex(view->model()->index(1, 0, view->rootIndex()));
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back().parent_path(), dir.path());
}

// A save dialog returns the chosen name whether the file exists or not: the program asks before
// replacing it, once, in a box of its own.
TEST(QtDialogs, SaveDialogLeavesTheQuestionBeforeReplacingToTheProgram) {
    QFileDialog dialog;
    configureFileDialog(dialog, {RU("Сохранение модели"), "*.mod |*.mod", {}, "", {}, {}}, QFileDialog::AnyFile,
                        QFileDialog::AcceptSave);
    // With this option the dialog never asks before replacing a file itself.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(EventGuard, ShowsOneErrorNamingTheFile) {
    ScriptedDialogs dialogs;
    // guarded returns false when the action throws, and shows exactly one message that names the
    // path and uses the Russian verb for the write.
    bool ok = guarded(dialogs, [] { throw IoError("write", "/tmp/x/h1a.hrm", "No space left on device"); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_NE(dialogs.messageTexts()[0].find("/tmp/x/h1a.hrm"), std::string::npos);
    EXPECT_NE(dialogs.messageTexts()[0].find(RU("записать")), std::string::npos);
    EXPECT_EQ(dialogs.shown()[0].message.kind, MessageKind::Error);
    // An action that does not throw returns true and adds no message, so the count stays at 1.
    EXPECT_TRUE(guarded(dialogs, [] {}));
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);
}

TEST(EventGuard, AFolderIsNamedAFolder) {
    struct Case {
        const char* operation;
        const char* text;
    };
    // The noun follows the operation: "create" names a file, while "create folder" and "list" name
    // a folder. errorText yields Windows-1251, so the expected UTF-8 literal goes through
    // toCp1251.
    for (const Case c : {Case{"create", "Не удалось создать файл\n\\data\\k1\n(File exists)"},
                         Case{"create folder", "Не удалось создать папку\n\\data\\k1\n(File exists)"},
                         Case{"list", "Не удалось прочитать папку\n\\data\\k1\n(File exists)"}})
        EXPECT_EQ(errorText(IoError(c.operation, "\\data\\k1", "File exists")), toCp1251(c.text)) << c.operation;
}

// Every failure that can reach a box, as the engine throws it, and the box's text: in
// Russian, the file named as the programs name it (below the start folder), one text for
// one cause, whatever the process locale.
TEST(EventGuard, EveryThrownFailureGetsItsRussianTextNamingTheFileAsTheProgramDoes) {
    test::TempDir dir;
    const fs::path start = dir.path();
    const fs::path data = start / "data";
    // Thirty zero bytes: the reader refuses this file as too short.
    dir.write("data/h2a.hrm", std::string(30, '\0'));  // too short for a chromatogram
    ChromatogramFixture recording;
    recording.samples = ChromatogramFixture::ramp(3000);
    recording.write(data / "h1a.hrm");
    const fs::path readOnly = dir.write("data/h5a.hrm", "x");
    // Read-only permissions make writeChromatogramWords fail on h5a.hrm.
    fs::permissions(readOnly, fs::perms(0444));
    // Returns the exception an action throws. If the action throws nothing, it records a failure
    // and returns null, and ASSERT_TRUE(c.failure) then stops that case.
    auto thrown = [](const std::function<void()>& action) -> std::exception_ptr {
        try {
            action();
        } catch (...) {
            return std::current_exception();
        }
        ADD_FAILURE() << "nothing thrown";
        return nullptr;
    };
    ReadRequest request;
    request.AveragingMs = 200;
    OpenChromatogram open = ReadChromatogram(data / "h1a.hrm", request).Chrom;
    // The file is cut after it was read, so the Identity kept in `open` no longer matches the
    // disk, and SaveComment refuses to write.
    fs::resize_file(data / "h1a.hrm", 100);

    struct Case {
        const char* cause;
        std::exception_ptr failure;
        const char* shownName;  // the file or folder as the box names it
        std::string text;
        MessageKind kind;
    };
    // Some failures come from real engine calls; others are built from IoError or ConversionError
    // with a system reason from an errno value.
    const Case cases[] = {
        {"not a chromatogram", thrown([&] { ReadChromatogram(data / "h2a.hrm", request); }), "\\data\\h2a.hrm",
         RU("Файл \\data\\h2a.hrm не является хроматограммой:\nфайл слишком короткий."), MessageKind::Warning},
        // The same cause met by a passport save into a file that became too short meanwhile.
        {"not a chromatogram, at a save",
         thrown([&] { RewriteChromatogramPassport(data / "h2a.hrm", PassportGrid{}, open); }), "\\data\\h2a.hrm",
         RU("Файл \\data\\h2a.hrm не является хроматограммой:\nфайл слишком короткий."), MessageKind::Warning},
        {"changed since it was read", thrown([&] { SaveComment(data / "h1a.hrm", "x", &open.Identity); }),
         "\\data\\h1a.hrm",
         RU("Файл \\data\\h1a.hrm изменился на диске после того, как был прочитан: в него ничего не записано.\n"
            "Прочитайте файл снова, чтобы увидеть, что он содержит теперь."),
         MessageKind::Warning},
        {"read-only file", thrown([&] { writeChromatogramWords(readOnly, std::vector<int16_t>(21)); }), "\\data\\h5a.hrm",
         RU("Не удалось записать файл\n\\data\\h5a.hrm\n(файл только для чтения)"), MessageKind::Error},
        {"folder without write permission",
         std::make_exception_ptr(IoError("createTemporary", pathForMessage(data), systemReason(EACCES))), "\\data",
         RU("Не удалось создать временный файл в папке\n\\data\n(нет прав доступа)"), MessageKind::Error},
        {"missing file", thrown([&] { readFileBytes(data / "none.txt"); }), "\\data\\none.txt",
         RU("Не удалось открыть файл\n\\data\\none.txt\n(нет такого файла или папки)"), MessageKind::Error},
        {"full disk", std::make_exception_ptr(IoError("write", pathForMessage(data / "h1a.hrm"), systemReason(ENOSPC))),
         "\\data\\h1a.hrm", RU("Не удалось записать файл\n\\data\\h1a.hrm\n(нет места на диске)"),
         MessageKind::Error},
        {"no free number", std::make_exception_ptr(IoError("number", pathForMessage(start / "results"), "свободных номеров не осталось")),
         "\\results", RU("Нет свободного номера для нового файла в папке\n\\results\n(свободных номеров не осталось)"),
         MessageKind::Error},
        {"file replaced", std::make_exception_ptr(IoError("replace", pathForMessage(start / "space/pics"), systemReason(EIO))),
         "\\space\\pics", RU("Не удалось заменить файл\n\\space\\pics\n(ошибка ввода-вывода)"), MessageKind::Error},
        {"a cell out of the sheet", std::make_exception_ptr(ConversionError("70000", RU("номер строки листа"))), "",
         RU("'70000' не является числом (номер строки листа)"), MessageKind::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        ASSERT_TRUE(c.failure);
        // A fresh ScriptedDialogs per case keeps the count at one box per failure. The start
        // folder makes paths show relative to it with backslashes: start/data/h2a.hrm reads
        // "\data\h2a.hrm".
        ScriptedDialogs dialogs;
        dialogs.setStartFolder(start);
        EXPECT_FALSE(guarded(dialogs, [&] { std::rethrow_exception(c.failure); }));
        ASSERT_EQ(dialogs.shown().size(), 1u);
        const std::string text = dialogs.messageTexts()[0];
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(dialogs.shown()[0].message.kind, c.kind);
        // Nothing of it but the names is in Latin letters.
        std::string words = text;
        // The first occurrence of the shown name is cut out. The empty name of the ConversionError
        // case skips the erase, and its digits pass the letter check.
        if (const size_t at = words.find(c.shownName); *c.shownName && at != std::string::npos)
            words.erase(at, std::string(c.shownName).size());
        for (char ch : words) EXPECT_FALSE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) << text;
    }
    // A file outside the start folder keeps the machine's path.
    ScriptedDialogs dialogs;
    // /elsewhere lies outside the start folder, so the path is shown as given. An empty reason
    // adds no parenthesised line.
    dialogs.setStartFolder(data);
    guarded(dialogs, [] { throw IoError("write", "/elsewhere/h1a.hrm", ""); });
    EXPECT_EQ(dialogs.messageTexts().at(0), RU("Не удалось записать файл\n/elsewhere/h1a.hrm"));
}

TEST(ScriptedDialogs, AnswersFromTheQueueAndRecordsTheUnexpected) {
    ScriptedDialogs d;
    // Answers are taken from the queue in order: Ok makes the first confirm true, and the queued
    // path answers openOne.
    d.expectMessage(Answer::Ok);
    d.expectOpenOne(fs::path("/a/h1a.hrm"));
    EXPECT_TRUE(d.confirm("q1"));
    EXPECT_EQ(d.openOne({"t", "hrm |*.hrm;", {}, {}, {}, {}}), fs::path("/a/h1a.hrm"));
    EXPECT_TRUE(d.unexpected().empty());
    // A confirm with an empty queue returns false and is recorded as unexpected. info needs no
    // queue entry and is not recorded.
    EXPECT_FALSE(d.confirm("q2"));  // nothing queued
    d.info("plain notice");          // acknowledged without a queue entry
    EXPECT_EQ(d.unexpected().size(), 1u);
    // messageTexts keeps every shown text in order, answered or not.
    EXPECT_EQ(d.messageTexts(), (std::vector<std::string>{"q1", "q2", "plain notice"}));
}

}  // namespace
}  // namespace vk7
