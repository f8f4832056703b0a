// What a chemist typed and what a list of files holds are never lost without a word: the list
// of several files stays on a file whose edit cannot be saved and skips, with a word, a file
// it cannot read; a comment typed into the box without Enter is asked for before a reading
// would drop it. Everything through the keys and the mouse, as in the running program.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QRect>
#include <QTableWidget>
#include <QToolButton>

#include "chromfile/chromatogram_file.h"
#include "chromfile/forms/pasp.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "platform/qt/qt_text.h"
#include "processing/forms/spisok.h"
#include "processing/forms/table.h"
#include "processing/forms/vk7tu1.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_fixture.h"
#include "tests/support/typing.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::PointGenerator;

const std::string kPassportQuestion = RU("Сохранить хроматограмму с новым паспортом?");
const std::string kCommentQuestion = RU("Комментарий изменен. Сохранить его?");

class TypedEdits : public ::testing::Test, public test::ProgramFixture {
protected:
    void SetUp() override {
        for (const char* name : {"regn.txt", "detect", "gas", "kolon", "temp", "sm"}) installBlank("space", name);
        first = dir.path() / "DATA" / "h1a.hrm";
        second = chromatogram("h2a.hrm", PointGenerator(1000, 300).gaussian(200, 4000, 8), "second");
        third = chromatogram("h3a.hrm", PointGenerator(1000, 300).gaussian(500, 6000, 8).gaussian(800, 3000, 8), "third");
        start();
    }
    void TearDown() override { finish(); }

    TForm2* passport() { return form->windows().Form2; }
    TForm7* list() { return form->windows().Form7; }

    // F4 in the main window, the files chosen in the dialog.
    void openSeveralByKey(const std::vector<fs::path>& files) {
        ASSERT_TRUE(test::activate(form.get()));
        dialogs.expectOpenSeveral(files);
        test::typeKeyIn(form.get(), Qt::Key_F4);
    }
    // T in the main window, then a click on the value of `row`, the text typed and Enter.
    void typeIntoPassport(int row, const QString& text) {
        ASSERT_TRUE(test::activate(form.get()));
        test::typeTextIn(form.get(), QStringLiteral("t"));
        ASSERT_TRUE(passport()->isVisible());
        test::typeIntoCell(passport()->Grid, row, 1, text);
        ASSERT_TRUE(passport()->PassportChanged());
    }
    // Enter typed in the main window.
    void enter() {
        ASSERT_TRUE(test::activate(form.get()));
        test::typeKeyIn(form.get(), Qt::Key_Return);
    }
    // "Редактировать комментарий" clicked and a comment typed into the box, without Enter.
    void typeComment(const QString& text) {
        ASSERT_TRUE(test::activate(form.get()));
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), form->Edit2);
        form->Edit2->selectAll();
        test::typeTextIn(form.get(), text);
        ASSERT_EQ(form->Edit2->text(), text);
    }
    std::string passportCell(int row) { return fromQString(passport()->Grid->item(row, 1)->text()); }

    fs::path first, second, third;
};

// A passport edit whose save fails keeps the list on its file: the edit stays for a correction,
// nothing of the list is lost, and the next Enter asks again and goes on.
TEST_F(TypedEdits, AFailedSaveKeepsTheListOnItsFileWithTheEdit) {
    openSeveralByKey({first, second, third});
    ASSERT_TRUE(st().ListMode);
    ASSERT_EQ(st().Settings.FileName, "h1a.hrm");
    typeIntoPassport(5, QStringLiteral("77"));
    const std::string before = readFileBytes(first);

    // OK, but the file cannot be written while the question is answered.
    std::optional<FileSizeLimit> full;
    dialogs.setWhileNextMessageOpen([&](const MessageRequest&) { full.emplace(1000); });
    dialogs.expectMessage(Answer::Ok);
    enter();
    full.reset();
    ASSERT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_EQ(dialogs.messageTexts()[0], kPassportQuestion);
    EXPECT_EQ(dialogs.shown().back().message.kind, MessageKind::Error);
    EXPECT_EQ(readFileBytes(first), before);
    // The list stays where it was, on this file, with the edit.
    EXPECT_TRUE(st().ListMode);
    EXPECT_EQ(st().ListIndex, 0);
    EXPECT_EQ(st().Settings.FileName, "h1a.hrm");
    EXPECT_NE(st().ProgramMode, ModePeakTable);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(list()->Grid->currentRow(), 0);
    EXPECT_FALSE(table->isVisible());
    EXPECT_FALSE(fs::exists(dir.path() / "results" / "tabsum.txt"));
    EXPECT_TRUE(passport()->isVisible());
    EXPECT_EQ(passportCell(5), "77");
    EXPECT_TRUE(passport()->PassportChanged());

    // With room again the same Enter asks, writes and steps on; the list ends in the summary
    // of all three files.
    dialogs.expectMessage(Answer::Ok);
    enter();
    EXPECT_EQ(dialogs.messageTexts().back(), kPassportQuestion);
    EXPECT_EQ(readChromatogramWords(first).words[hw::Field5], 77);
    EXPECT_EQ(st().Settings.FileName, "h2a.hrm");
    EXPECT_EQ(list()->Grid->currentRow(), 1);
    enter();
    EXPECT_EQ(st().Settings.FileName, "h3a.hrm");
    enter();
    ASSERT_TRUE(table->isVisible());
    EXPECT_EQ(table->windowTitle(), toQString(RU("Суммарная таблица h1a.hrm h2a.hrm h3a.hrm ")));
    EXPECT_EQ(table->rowCount(), 6);
    EXPECT_EQ(readLines(dir.path() / "results" / "tabsum.txt").size(), 10u);
    EXPECT_EQ(dialogs.messageTexts().size(), 3u);
}

// A file of the list that cannot be read (not a chromatogram, or gone since it was chosen) is
// told and skipped, first or later in the list; the summary holds the others and names them.
// The list window lies below the main window's tool strip.
TEST_F(TypedEdits, FilesThatCannotBeReadAreToldAndSkipped) {
    const fs::path shortFile = dir.write("DATA/h0a.hrm", std::string(30, '\0'));
    const fs::path gone = chromatogram("h2b.hrm", PointGenerator(1000, 300).gaussian(200, 4000, 8), "gone");
    openSeveralByKey({shortFile, first, gone, third});
    ASSERT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_NE(dialogs.messageTexts()[0].find(RU("h0a.hrm не является хроматограммой")), std::string::npos);
    EXPECT_TRUE(st().ListMode);
    EXPECT_EQ(st().ListIndex, 1);
    EXPECT_EQ(st().Settings.FileName, "h1a.hrm");
    EXPECT_EQ(list()->names(), (std::vector<std::string>{"h0a.hrm", "h1a.hrm", "h2b.hrm", "h3a.hrm"}));
    EXPECT_EQ(list()->Grid->currentRow(), 1);
    // The list hides neither the menus nor the open buttons nor the readouts of the main window.
    for (QWidget* part : {static_cast<QWidget*>(form->menuBar()), static_cast<QWidget*>(form->Panel8),
                          static_cast<QWidget*>(form->Panel4)})
        EXPECT_FALSE(list()->frameGeometry().intersects(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())))
            << part->objectName().toStdString();

    fs::remove(gone);
    enter();
    ASSERT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_EQ(dialogs.shown().back().message.kind, MessageKind::Error);
    EXPECT_NE(dialogs.messageTexts()[1].find("h2b.hrm"), std::string::npos);
    EXPECT_FALSE(table->isVisible());
    EXPECT_EQ(st().ListIndex, 3);
    EXPECT_EQ(st().Settings.FileName, "h3a.hrm");
    EXPECT_EQ(list()->Grid->currentRow(), 3);

    enter();
    ASSERT_TRUE(table->isVisible());
    EXPECT_EQ(table->windowTitle(), toQString(RU("Суммарная таблица h1a.hrm h3a.hrm ")));
    EXPECT_EQ(table->rowCount(), 5);
    const auto sum = readLines(dir.path() / "results" / "tabsum.txt");
    ASSERT_EQ(sum.size(), 9u);
    EXPECT_EQ(sum[0], RU("Суммарная таблица h1a.hrm h3a.hrm "));
    EXPECT_EQ(dialogs.messageTexts().size(), 2u);
}

// A comment typed into the box without Enter is asked for before anything reads a
// chromatogram into the box again or puts the date before the saved comment: OK saves it as
// Enter does, Cancel lets it go and leaves the file as it was.
TEST_F(TypedEdits, ACommentTypedWithoutEnterIsAskedForBeforeItIsDropped) {
    enum class Leave { F3, F4, Overlay, ReadAgain, NextFileOfList, Date };
    const struct {
        const char* name;
        Leave leave;
    } leaves[] = {
        {"F3", Leave::F3},
        {"F4", Leave::F4},
        {"overlay", Leave::Overlay},
        {"read again", Leave::ReadAgain},
        {"next file of the list", Leave::NextFileOfList},
        {"date", Leave::Date},
    };
    const std::string installed = readFileBytes(first);
    for (const auto& l : leaves)
        for (const Answer answer : {Answer::Ok, Answer::Cancel}) {
            SCOPED_TRACE(std::string(l.name) + (answer == Answer::Ok ? ", OK" : ", Cancel"));
            dir.write("DATA/h1a.hrm", installed);
            if (l.leave == Leave::NextFileOfList)
                openSeveralByKey({first, second});
            else
                openOne(first);
            dialogs.clear();
            typeComment(QStringLiteral("typed"));

            switch (l.leave) {
                case Leave::F3:
                    dialogs.expectOpenOne(second);
                    dialogs.expectMessage(answer);
                    test::typeKeyIn(form.get(), Qt::Key_F3);
                    break;
                case Leave::F4:
                    dialogs.expectOpenSeveral({second, third});
                    dialogs.expectMessage(answer);
                    test::typeKeyIn(form.get(), Qt::Key_F4);
                    break;
                case Leave::Overlay:
                    dialogs.expectOpenOne(second);
                    dialogs.expectMessage(answer);
                    QTest::mouseClick(form->SpeedButton14, Qt::LeftButton);
                    break;
                case Leave::ReadAgain:
                    dialogs.expectMessage(answer);
                    form->ReloadChromatogram();
                    break;
                case Leave::NextFileOfList:
                    dialogs.expectMessage(answer);
                    QTest::mouseClick(form->SpeedButton19, Qt::LeftButton);  // "Таблица пиков (Enter)"
                    break;
                case Leave::Date:
                    dialogs.expectMessage(answer);
                    QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
                    break;
            }
            EXPECT_EQ(dialogs.pendingAnswers(), 0u);
            EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{kCommentQuestion});
            const std::string kept = answer == Answer::Ok ? "typed" : "10.12.2025 14:05 first";
            EXPECT_EQ(previewComment(first), l.leave == Leave::Date ? "05.03.2024 09:07 " + kept : kept);
            // (The peak table of a list's file saves its markup into it.)
            if (answer == Answer::Cancel && l.leave != Leave::Date && l.leave != Leave::NextFileOfList)
                EXPECT_EQ(readFileBytes(first), installed);
            EXPECT_FALSE(form->Edit2->isEnabled());
            EXPECT_EQ(fromQString(form->Edit2->text()), st().Chrom.CommentText);
        }
}

// A comment saved from the box, and a passport edit of another row: both reach the file, and
// the passport (which protocols take) shows the comment saved. The passport's save keeps the
// comment the file holds, whichever way the comment was saved before it.
TEST_F(TypedEdits, ACommentSavedFromTheBoxIsKeptByALaterPassportSave) {
    enum class Save { QuestionAtF3, Enter, Date };
    const std::string installed = readFileBytes(first);
    for (const Save save : {Save::QuestionAtF3, Save::Enter, Save::Date}) {
        SCOPED_TRACE(int(save));
        dir.write("DATA/h1a.hrm", installed);
        openOne(first);
        typeIntoPassport(5, QStringLiteral("77"));
        dialogs.clear();
        const std::string written = save == Save::Date ? "05.03.2024 09:07 10.12.2025 14:05 first" : "typed";
        if (save == Save::QuestionAtF3) {
            typeComment(QStringLiteral("typed"));
            dialogs.expectOpenOne(second);
            dialogs.expectMessage(Answer::Ok);
            dialogs.expectMessage(Answer::Ok);
            test::typeKeyIn(form.get(), Qt::Key_F3);
            EXPECT_EQ(dialogs.messageTexts(), (std::vector<std::string>{kCommentQuestion, kPassportQuestion}));
        } else {
            if (save == Save::Enter) {
                typeComment(QStringLiteral("typed"));
                test::typeKeyIn(form.get(), Qt::Key_Return);
            } else {
                QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
            }
            EXPECT_EQ(previewComment(first), written);
            EXPECT_EQ(passportCell(prow::Comment), written);
            EXPECT_EQ(passportCell(5), "77");
            QTest::mouseClick(passport()->SpeedButton12, Qt::LeftButton);  // the passport's save
            EXPECT_TRUE(dialogs.messageTexts().empty());
        }
        const ChromatogramWords f = readChromatogramWords(first);
        EXPECT_EQ(ReadComment(f), written);
        EXPECT_EQ(f.words[hw::Field5], 77);
    }
}

// A typed comment that cannot be saved keeps the open file and the text in the open box.
TEST_F(TypedEdits, ACommentThatCannotBeSavedKeepsTheFileAndTheText) {
    openOne(first);
    typeComment(QStringLiteral("typed"));
    const std::string before = readFileBytes(first);
    std::optional<FileSizeLimit> full;
    dialogs.clear();
    dialogs.setWhileNextMessageOpen([&](const MessageRequest&) { full.emplace(1000); });
    dialogs.expectOpenOne(second);
    dialogs.expectMessage(Answer::Ok);
    test::typeKeyIn(form.get(), Qt::Key_F3);
    full.reset();
    ASSERT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_EQ(dialogs.messageTexts()[0], kCommentQuestion);
    EXPECT_EQ(dialogs.shown().back().message.kind, MessageKind::Error);
    EXPECT_EQ(readFileBytes(first), before);
    EXPECT_EQ(st().Settings.FileName, "h1a.hrm");
    EXPECT_TRUE(form->Edit2->isEnabled());
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("typed"));
    EXPECT_EQ(form->focusWidget(), form->Edit2);

    // Enter in the box then saves it.
    ASSERT_TRUE(test::activate(form.get()));
    test::typeKeyIn(form.get(), Qt::Key_Return);
    EXPECT_EQ(previewComment(first), "typed");
    EXPECT_FALSE(form->Edit2->isEnabled());
}

}  // namespace
}  // namespace vk7
