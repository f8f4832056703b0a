// The passport, the picture viewer and "Таблица TXT" reached from the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <cmath>
#include <cstdlib>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

#include "chromfile/forms/pasp.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "platform/gif_palette.h"
#include "platform/recording_printer.h"
#include "platform/qt/gif_image.h"
#include "platform/qt/qt_text.h"
#include "platform/scripted_dialogs.h"
#include "processing/forms/pictures.h"
#include "processing/forms/program_windows.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/program_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typing.h"

namespace vk7 {
namespace {

// Returns the value column of a passport grid row, converted from the cell's QString.
std::string cell(const TForm2* f, int row) { return fromQString(f->Grid->item(row, 1)->text()); }

class MainWindowPassport : public ::testing::Test, public test::ProgramWindows {
protected:
    void SetUp() override {
        // The installation's space files give the passport its captions and picker lists.
        // treat.dat comes along too, so the program starts with the installed settings.
        const fs::path install = fs::path(VK7_SOURCE_DIR) / "install";
        for (const char* name : {"regn.txt", "detect", "gas", "kolon", "temp", "sm", "treat.dat"})
            dir.write(std::string("space/") + name, readFileBytes(install / "space" / name));
        dir.write("space/grad.grd", "#\r\n");  // the empty archive of an installation
        dir.write("vk7.dat", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n21.533\r\n");
        // start() runs after all files are written, so the program finds them when it starts.
        start();
    }
    void TearDown() override { finish(); }

    // Two minutes at 25 points per second, with a peak at one minute when asked for.
    fs::path chromatogram(const std::string& name, int detector, const std::string& comment, bool peak = false) {
        // Exactly 3000 samples are written. They are flat at 50, or with a peak 200 +
        // 9000·exp(−((i − 1500)/60)²) centred on sample 1500, which gives 9200 at the top and
        // about 3511 at i = 1560.
        test::ChromatogramFixture f;
        // The detector word chooses the first passport row. The tests expect 2 to show ПИД and 3
        // to show ЭЗД.
        f.header[hw::Detector] = static_cast<int16_t>(detector);
        for (int i = 0; i < 3000; ++i)
            f.samples.push_back(static_cast<int16_t>(peak ? 200 + 9000 * std::exp(-std::pow((i - 1500) / 60.0, 2)) : 50));
        f.comment = comment;
        return f.write(dir / "data" / name);
    }
    TForm2* passport() { return form->windows().Form2; }
    // T typed in the main window, as a user shows the passport.
    void showPassportByKey() {
        // The main window must be active for the typed T to reach its key handler. Without that
        // the passport would never appear and the next assertion would fail.
        ASSERT_TRUE(test::activate(form.get()));
        test::typeTextIn(form.get(), QStringLiteral("t"));
        ASSERT_TRUE(passport()->isVisible());
    }
};

TEST_F(MainWindowPassport, KeyTShowsThePassportOfTheOpenChromatogramAndAReadRefillsIt) {
    openOne(chromatogram("h1a.hrm", 2, "one"));
    test::typeTextIn(form.get(), QStringLiteral("t"));
    ASSERT_TRUE(passport()->isVisible());
    EXPECT_EQ(cell(passport(), 0), RU("ПИД"));
    EXPECT_EQ(cell(passport(), 14), "one");
    // Another file opened while the window is open: the grid is the new file's at once. A
    // click counts as a change, so the question comes first.
    passport()->GridClick(5, 1);
    dialogs.expectOpenOne(chromatogram("h2a.hrm", 3, "two"));
    // Cancel answers the save question. The new file is read anyway, as the next checks show.
    dialogs.expectMessage(Answer::Cancel);
    form->OpenChromatogramDialog();
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Сохранить хроматограмму с новым паспортом?")});
    EXPECT_EQ(cell(passport(), 0), RU("ЭЗД"));
    EXPECT_EQ(cell(passport(), 14), "two");
    // Reading the new file into the grid clears the changed flag.
    EXPECT_FALSE(passport()->PassportChanged());
}

// A value typed into the passport grid is asked for, as on hiding the window, before anything
// reads a chromatogram into the grid again and before the program closes: OK writes it into
// the open file, Cancel leaves the file as it was; either way the program goes on.
TEST_F(MainWindowPassport, TypedValuesAreAskedForBeforeAnotherReadAndAtClose) {
    // Four ways of leaving times two answers gives the eight cases below. Each one checks the same
    // question and then its own outcome.
    enum class Leave { F3, F4, Reread, Close };
    const struct {
        const char* name;
        Leave leave;
        Answer answer;
    } cases[] = {
        {"F3, OK", Leave::F3, Answer::Ok},
        {"F3, Cancel", Leave::F3, Answer::Cancel},
        {"F4, OK", Leave::F4, Answer::Ok},
        {"F4, Cancel", Leave::F4, Answer::Cancel},
        {"read again, OK", Leave::Reread, Answer::Ok},
        {"read again, Cancel", Leave::Reread, Answer::Cancel},
        {"close, OK", Leave::Close, Answer::Ok},
        {"close, Cancel", Leave::Close, Answer::Cancel},
    };
    // The second file is written once and never changed. The first is rewritten on every pass, so
    // an OK case that stored 77 cannot leak into the next case.
    const fs::path second = chromatogram("h2a.hrm", 3, "two");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path first = chromatogram("h1a.hrm", 2, "one");
        const std::string before = readFileBytes(first);
        // A Close case hides the main window, so it is shown again before the next case opens the
        // file.
        form->show();
        openOne(first);
        // Clearing the dialog record makes the message checks below see only this case's question.
        dialogs.clear();
        showPassportByKey();
        test::typeIntoCell(passport()->Grid, 5, 1, "77");
        ASSERT_EQ(cell(passport(), 5), "77");
        // Typing happened in the passport, so the main window is activated again for F3 or F4 to
        // reach it.
        ASSERT_TRUE(test::activate(form.get()));

        switch (c.leave) {
            case Leave::F3:
                dialogs.expectOpenOne(second);
                dialogs.expectMessage(c.answer);
                test::typeKeyIn(form.get(), Qt::Key_F3);
                break;
            case Leave::F4:
                dialogs.expectOpenSeveral({second});
                dialogs.expectMessage(c.answer);
                test::typeKeyIn(form.get(), Qt::Key_F4);
                break;
            case Leave::Reread:
                dialogs.expectMessage(c.answer);
                form->ReloadChromatogram();
                break;
            case Leave::Close:
                dialogs.expectMessage(c.answer);
                form->close();
                break;
        }
        // Each scripted answer, both the open dialog and the question, must have been used.
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
        EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Сохранить хроматограмму с новым паспортом?")});
        if (c.answer == Answer::Ok)
            EXPECT_EQ(readChromatogramWords(first).words[hw::Field5], 77);
        else
            EXPECT_EQ(readFileBytes(first), before);
        switch (c.leave) {
            case Leave::F3:
            case Leave::F4:
                EXPECT_EQ(form->state().Settings.FileName, "h2a.hrm");
                EXPECT_EQ(cell(passport(), 0), RU("ЭЗД"));
                break;
            case Leave::Reread:
                // The passport pads the field to four characters. It shows 77 after a write and 0,
                // the fixture's default, after Cancel.
                EXPECT_EQ(cell(passport(), 5), c.answer == Answer::Ok ? "  77" : "   0");
                break;
            case Leave::Close:
                EXPECT_FALSE(form->isVisible());
                break;
        }
        // Whichever path was taken and whatever the answer, the flag ends cleared.
        EXPECT_FALSE(passport()->PassportChanged());
    }
}

// A value the passport cannot take keeps the open file and the program: the refusal is told,
// the passport shows the typed value for a correction, and only Cancel lets it go.
TEST_F(MainWindowPassport, ARefusedValueKeepsTheFileOpenAndTheProgramRunning) {
    const fs::path first = chromatogram("h1a.hrm", 2, "one");
    const fs::path second = chromatogram("h2a.hrm", 3, "two");
    const std::string before = readFileBytes(first);
    openOne(first);
    showPassportByKey();
    test::typeIntoCell(passport()->Grid, 13, 1, "abc");  // R must be a number above 0
    ASSERT_TRUE(test::activate(form.get()));

    dialogs.expectOpenOne(second);
    // OK tries to write, and "abc" is refused. So the refusal is the second message and the open
    // file stays h1a.hrm.
    dialogs.expectMessage(Answer::Ok);
    test::typeKeyIn(form.get(), Qt::Key_F3);
    ASSERT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_NE(dialogs.messageTexts()[1].find(RU("нужно число больше 0")), std::string::npos);
    EXPECT_EQ(form->state().Settings.FileName, "h1a.hrm");
    EXPECT_TRUE(passport()->isVisible());
    EXPECT_EQ(cell(passport(), 13), "abc");
    EXPECT_TRUE(passport()->PassportChanged());

    // OK at close meets the same refusal, so the window stays open with the typed value in place.
    dialogs.expectMessage(Answer::Ok);
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(cell(passport(), 13), "abc");

    // Only Cancel drops the edit and lets the program close. The file bytes stay as they were
    // before the edit.
    dialogs.expectMessage(Answer::Cancel);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(readFileBytes(first), before);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_F(MainWindowPassport, RewrittenCommentReachesTheCommentBoxAndShorteningReadsAgain) {
    const fs::path file = chromatogram("h1a.hrm", 2, "one");
    openOne(file);
    form->SpeedButton12Click();
    passport()->Grid->item(14, 1)->setText(QStringLiteral("new comment"));
    // The passport's write button stores the comment in the file. The main window's comment box
    // and a fresh read both show it.
    passport()->SpeedButton12Click();
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("new comment"));
    EXPECT_EQ(ReadChromatogram(file, {}).Chrom.CommentText, "new comment");

    const int pointsBefore = form->state().Chrom.PointCount();
    passport()->Grid->item(12, 1)->setText(QStringLiteral("1"));  // one minute at 25 points per second
    passport()->SpeedButton12Click();
    // One minute at 25 samples a second keeps 1500 of the 3000 samples. The open chromatogram is
    // read again, so its point count falls too.
    EXPECT_EQ(readChromatogramWords(file).sampleCount(), 1500);
    EXPECT_LT(form->state().Chrom.PointCount(), pointsBefore);
    EXPECT_EQ(form->state().Chrom.SampleCount, 1500);
    EXPECT_EQ(cell(passport(), 12), " 1.00");
}

TEST_F(MainWindowPassport, EscapeInTheMainWindowAsksAboutAChangedPassport) {
    const fs::path file = chromatogram("h1a.hrm", 2, "one");
    openOne(file);
    const std::string before = readFileBytes(file);
    form->SpeedButton12Click();
    // Setting the item text directly counts as a change, so Escape in the main window below must
    // ask the question.
    passport()->Grid->item(1, 1)->setText(QStringLiteral("2:5"));
    form->activateWindow();
    dialogs.expectMessage(Answer::Cancel);
    // Cancel hides the passport and leaves the file byte for byte as it was.
    test::typeKeyIn(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(passport()->isVisible());
    EXPECT_EQ(dialogs.messageTexts().back(), RU("Сохранить хроматограмму с новым паспортом?"));
    EXPECT_EQ(readFileBytes(file), before);
}

TEST_F(MainWindowPassport, TableTxtOpensThroughTheShellOrIsNamedMissing) {
    form->N14->trigger();
    // The message names the missing file in backslash form relative to the start folder, and
    // nothing is handed to the shell.
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Нет файла \\results\\tabl.txt")});
    EXPECT_TRUE(shell.opened.empty());
    dir.write("results/tabl.txt", "table\r\n");
    form->N14->trigger();
    // Once the file exists it goes to the shell, and no second message is added.
    EXPECT_EQ(shell.opened, std::vector<fs::path>{dir / "results" / "tabl.txt"});
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);
}

TEST_F(MainWindowPassport, PicturesMenuShowsTheViewer) {
    // SavePlotPicture's result is dereferenced directly, on the assumption that it always saves in
    // this folder.
    const fs::path picture = *SavePlotPicture(QImage(30, 20, QImage::Format_RGB32), StartFolder(dir.path()));
    dialogs.expectOpenOne(picture);
    form->N12->trigger();
    EXPECT_TRUE(form->windows().Form5->isVisible());
    EXPECT_EQ(form->windows().Form5->windowTitle(), toQString(textFromPath(picture)));
}

TEST_F(MainWindowPassport, KeyZSavesThePlotAsShownUnderTheNextNumber) {
    // A numbered 7.gif makes the next picture 8.gif. The test also places fig.gif in the folder,
    // and the expected 8.gif shows that this non-numbered name is not taken as a number.
    dir.write("results/7.gif", "x");
    dir.write("results/fig.gif", "x");
    // Without an open chromatogram the key does nothing, so 8.gif must not appear.
    test::typeTextIn(form.get(), QStringLiteral("z"));  // no chromatogram: nothing
    EXPECT_FALSE(fs::exists(dir / "results" / "8.gif"));
    openOne(chromatogram("h1a.hrm", 2, "one", true));
    test::typeTextIn(form.get(), QStringLiteral("z"));
    // Я is typed as the key on the z position under the Russian layout, and it saves the next
    // number, 9.gif.
    test::typeTextIn(form.get(), QString::fromUtf8("Я"));  // the Russian layout
    ASSERT_TRUE(fs::exists(dir / "results" / "8.gif"));
    ASSERT_TRUE(fs::exists(dir / "results" / "9.gif"));
    const QImage shown = form->PaintBox1->canvas().image();
    const QImage saved = loadGif(dir / "results" / "8.gif");
    // A copy is written only when VK7_SCREENSHOT_DIR is set, and it does not affect the result.
    if (const char* out = std::getenv("VK7_SCREENSHOT_DIR"))
        saved.save(QString::fromStdString((fs::path(out) / "plot-8-gif.png").string()));
    ASSERT_EQ(saved.size(), shown.size());
    // Every pixel is the plot's own colour reduced to the palette.
    int mismatches = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((saved.pixel(x, y) & 0xFFFFFF) != picturePalette()[nearestPictureColour(shown.pixel(x, y))]) ++mismatches;
    EXPECT_EQ(mismatches, 0);

    // fig.gif already holds "x" and is overwritten without any message.
    form->SaveFigureGif();
    EXPECT_EQ(loadGif(dir / "results" / "fig.gif").size(), shown.size());
    EXPECT_TRUE(dialogs.messageTexts().empty());
}

TEST_F(MainWindowPassport, PeakTableWritesTheFigureAndThePassportText) {
    openOne(chromatogram("h1a.hrm", 2, "one", true));
    form->SpeedButton19Click();
    EXPECT_EQ(loadGif(dir / "results" / "fig.gif").size(), form->PaintBox1->canvas().image().size());
    const std::vector<std::string> lines = splitLines(readFileBytes(dir / "results" / "pasp.txt"));
    ASSERT_EQ(lines.size(), 17u);
    // Each line pads its caption to 28 characters and then appends the value.
    EXPECT_EQ(lines[0], padRight(RU("Детектор"), 28) + RU("ПИД"));
    EXPECT_EQ(lines[14], padRight(RU("Комментарий"), 28) + "one");
}

}  // namespace
}  // namespace vk7
