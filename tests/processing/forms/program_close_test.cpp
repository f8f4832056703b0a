// Closing the processing program with typed edits in its windows: each window holding edits
// asks as it does on hiding (the windows close with the program without hiding first), once,
// and a save that fails keeps the program open with the edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "chromfile/chromatogram_file.h"
#include "chromfile/forms/pasp.h"
#include "modelling/forms/model7.h"
#include "processing/forms/grad_tab.h"
#include "platform/qt/qt_text.h"
#include "processing/forms/vk7tu1.h"
#include "results/forms/sredy7.h"
#include "results/forms/usthtm7.h"
#include "tests/support/program_fixture.h"
#include "tests/support/typing.h"

namespace vk7 {
namespace {

namespace fs = std::filesystem;

class ProgramClose : public ::testing::Test, public test::ProgramFixture {
protected:
    void SetUp() override {
        for (const char* name : {"mod.dat", "test.mod", "rsv.dat", "regim.dat", "prot.dat", "regn.txt", "detect", "gas",
                                 "kolon", "temp", "sm"})
            installBlank("space", name);
        dir.write("space/komp.dat", RU("Воздух рабочей зоны\r\n-------------\r\n") + padRight(RU("Бензол"), 24) +
                                        "     0.100\r\n");
    }
    void TearDown() override {
        form.reset();
        EXPECT_TRUE(dialogs.unexpected().empty()) << dialogs.unexpected().front();
    }

    // "Модели" (Ctrl+M), the table (S), a height of 40 mV typed for the first peak.
    void editModel() {
        ASSERT_TRUE(test::activate(form.get()));
        test::typeKeyIn(form.get(), Qt::Key_M, Qt::ControlModifier);
        TForm14* models = form->windows().Form14;
        ASSERT_TRUE(models->isVisible());
        ASSERT_TRUE(test::activate(models));
        test::typeTextIn(models, QStringLiteral("s"));
        ASSERT_FALSE(models->plotShown());
        test::typeIntoCell(models->Grid, 0, 4, QStringLiteral("40"));
        ASSERT_TRUE(models->model().ModelModified);
    }
    // "Архив" (Ctrl+S), the name "Y2" typed for the first component.
    void editArchive() {
        ASSERT_TRUE(test::activate(form.get()));
        test::typeKeyIn(form.get(), Qt::Key_S, Qt::ControlModifier);
        TForm6* archive = form->windows().Form6;
        ASSERT_TRUE(archive->isVisible());
        test::typeIntoCell(archive->Grid1, 0, 3, QStringLiteral("Y2"));
        ASSERT_TRUE(archive->hasUnsavedChanges());
    }
    // The chromatogram opened, the passport shown with T, 77 typed into row 5.
    void editPassport() {
        openOne(dir.path() / "DATA" / "h1a.hrm");
        ASSERT_TRUE(test::activate(form.get()));
        test::typeTextIn(form.get(), QStringLiteral("t"));
        TForm2* passport = form->windows().Form2;
        ASSERT_TRUE(passport->isVisible());
        test::typeIntoCell(passport->Grid, 5, 1, QStringLiteral("77"));
        ASSERT_TRUE(passport->PassportChanged());
    }
    // The chromatogram opened, "Редактировать комментарий" clicked, a comment typed without Enter.
    void editComment() {
        openOne(dir.path() / "DATA" / "h1a.hrm");
        ASSERT_TRUE(test::activate(form.get()));
        QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), form->Edit2);
        form->Edit2->selectAll();
        test::typeTextIn(form.get(), QStringLiteral("typed"));
        ASSERT_EQ(form->Edit2->text(), QStringLiteral("typed"));
    }
    // "Протоколирование в HTML", "Среда", a norm of 0.25 typed for the first substance.
    void editNorms() {
        form->HtmlSettings1->trigger();
        QTest::mouseClick(form->windows().Form16->SpeedButton3, Qt::LeftButton);
        TForm17* norms = form->windows().Form17;
        ASSERT_TRUE(norms->isVisible());
        test::typeIntoCell(norms->StringGrid1, 1, 1, QStringLiteral("0.25"));
        ASSERT_TRUE(norms->changed());
    }
};

// Each window holding edits asks once. OK saves, Cancel lets the edits go: when the program then
// ends (its remaining windows are closed as the end of the event loop closes them) nothing
// asks again, and nothing declined is saved after all. A save that fails keeps the program.
TEST_F(ProgramClose, EachWindowWithEditsAsksOnceAndAFailedSaveKeepsTheProgramOpen) {
    enum class Outcome { Saved, Declined, SaveFails };
    struct Window {
        const char* name;
        std::function<void()> edit;
        fs::path file;
        std::string question;
        std::function<bool(const std::string& after)> holdsEdit;
        std::function<bool()> stillChanged;
    };
    const fs::path chromatogramFile = dir.path() / "DATA" / "h1a.hrm";
    auto contains = [](const std::string& text) {
        return [text](const std::string& after) { return after.find(text) != std::string::npos; };
    };
    const Window model{"model", [this] { editModel(); }, dir.path() / "space" / "test.mod",
                       RU("Модель test.mod изменена. Сохранить ее?"), contains(" 4.00000000000000E+0001"),
                       [this] { return form->windows().Form14->model().ModelModified; }};
    const Window norms{"norms", [this] { editNorms(); }, dir.path() / "space" / "komp.dat",
                       RU("Таблица изменена. Сохранить ее?"), contains(padRight(RU("Бензол"), 24) + "     0.250"),
                       [this] { return form->windows().Form17->changed(); }};
    const Window archive{"calibration archive", [this] { editArchive(); }, dir.path() / "space" / "grad.grd",
                         RU("Файл градуировок изменен. Сохранить его?"), contains("Y2"),
                         [this] { return form->windows().Form6->hasUnsavedChanges(); }};
    const Window passport{"passport", [this] { editPassport(); }, chromatogramFile,
                          RU("Сохранить хроматограмму с новым паспортом?"),
                          [&](const std::string&) { return readChromatogramWords(chromatogramFile).words[hw::Field5] == 77; },
                          [this] { return form->windows().Form2->PassportChanged(); }};
    const Window comment{"comment", [this] { editComment(); }, chromatogramFile, RU("Комментарий изменен. Сохранить его?"),
                         [&](const std::string&) { return previewComment(chromatogramFile) == "typed"; },
                         [this] { return form->Edit2->isEnabled() && form->Edit2->text() == QStringLiteral("typed"); }};
    const struct {
        const Window& window;
        Outcome outcome;
    } cases[] = {
        {model, Outcome::Saved},      {model, Outcome::Declined},      {model, Outcome::SaveFails},
        {norms, Outcome::Saved},      {norms, Outcome::Declined},      {norms, Outcome::SaveFails},
        {archive, Outcome::Saved},    {archive, Outcome::Declined},    {archive, Outcome::SaveFails},
        {passport, Outcome::Saved},   {passport, Outcome::Declined},   {passport, Outcome::SaveFails},
        {comment, Outcome::Saved},    {comment, Outcome::Declined},    {comment, Outcome::SaveFails},
    };
    std::vector<std::pair<fs::path, std::string>> installed;
    for (const fs::path& f : {model.file, norms.file, archive.file, chromatogramFile}) installed.emplace_back(f, readFileBytes(f));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window.name) + (c.outcome == Outcome::Saved      ? ", saved"
                                                   : c.outcome == Outcome::Declined ? ", declined"
                                                                                    : ", the save fails"));
        // A program started afresh on the installed files.
        form.reset();
        ASSERT_TRUE(dialogs.unexpected().empty()) << dialogs.unexpected().front();
        for (const auto& [file, bytes] : installed) dir.write(fs::relative(file, dir.path()).string(), bytes);
        start();
        c.window.edit();
        dialogs.clear();
        const std::string before = readFileBytes(c.window.file);
        if (c.outcome == Outcome::SaveFails) {
            // A folder in the file's place: the file cannot be written.
            fs::remove(c.window.file);
            fs::create_directory(c.window.file);
        }

        dialogs.expectMessage(c.outcome == Outcome::Declined ? Answer::Cancel : Answer::Ok);
        if (&c.window == &model && c.outcome != Outcome::Declined) dialogs.expectSaveAs(model.file);
        // Saved over the model's own file: the program asks before replacing it.
        if (&c.window == &model && c.outcome == Outcome::Saved) dialogs.expectMessage(Answer::Ok);
        form->close();
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
        ASSERT_FALSE(dialogs.messageTexts().empty());
        EXPECT_EQ(dialogs.messageTexts().front(), c.window.question);

        if (c.outcome == Outcome::SaveFails) {
            // A folder in a chromatogram's place is a file changed on disk: refused with a
            // warning before anything is written; the other files fail in their write.
            const bool chromatogram = &c.window == &passport || &c.window == &comment;
            EXPECT_EQ(dialogs.shown().back().message.kind, chromatogram ? MessageKind::Warning : MessageKind::Error);
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(c.window.stillChanged());
            // The next close asks again; declined, the program closes.
            fs::remove(c.window.file);
            dir.write(fs::relative(c.window.file, dir.path()).string(), before);
            dialogs.expectMessage(Answer::Cancel);
            form->close();
            EXPECT_EQ(dialogs.messageTexts().back(), c.window.question);
        }
        EXPECT_FALSE(form->isVisible());
        const size_t asked = dialogs.messageTexts().size();
        // The end of the event loop closes the windows still shown: nobody asks again.
        QApplication::closeAllWindows();
        EXPECT_EQ(dialogs.messageTexts().size(), asked);
        EXPECT_FALSE(c.window.stillChanged());
        const std::string after = readFileBytes(c.window.file);
        if (c.outcome == Outcome::Saved)
            EXPECT_TRUE(c.window.holdsEdit(after));
        else
            EXPECT_EQ(after, before);
        EXPECT_EQ(readLines(dir.path() / "space" / "mod.dat"), std::vector<std::string>{"test.mod"});
    }
}

}  // namespace
}  // namespace vk7
