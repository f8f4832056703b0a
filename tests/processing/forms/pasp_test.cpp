// The passport window driven headless: the grid, the pickers, editing, the question on
// hiding, the rewrite, the template and the help button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>

#include <cstdlib>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "platform/qt/qt_text.h"
#include "platform/scripted_dialogs.h"
#include "chromfile/forms/pasp.h"
#include "tests/support/typing.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

// The installation folder in the source tree, the source of the caption and picker files copied
// into each test folder.
const fs::path kInstall = fs::path(VK7_SOURCE_DIR) / "install";

std::string text(const QTableWidget* g, int r, int c) { return fromQString(g->item(r, c)->text()); }
// Puts cp1251 text straight into the value column. The passport takes this as an edit, so it sets
// the changed flag just as typing does.
void type(QTableWidget* g, int r, const std::string& cp1251) { g->item(r, 1)->setText(toQString(cp1251)); }

class PassportWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"regn.txt", "detect", "gas", "kolon", "temp", "sm"})
            dir.write(std::string("space/") + name, readFileBytes(kInstall / "space" / name));
        test::ChromatogramFixture f;
        // Rate 21 in the header is shown as 21.533 and written back as 21533, so the rate word
        // changes even when the user edits nothing.
        f.header[hw::Rate] = 21;
        f.header[hw::Detector] = 2;
        f.header[hw::Gas] = 1;
        f.header[hw::Column] = 4;
        f.header[hw::Temperature] = 5;
        f.header[hw::Field5] = 30;
        f.header[hw::Sm] = 1;
        f.header[hw::StoredZoom] = 2;
        // 2 × 60 × 21.533 = 2583.96, rounded to 2584 samples, which the grid shows as 2.00
        // minutes.
        f.samples = std::vector<int16_t>(2584, 100);  // 2 minutes at 21.533
        f.comment = RU("Проба");
        // One stored peak, so the "Отмечено пиков" row shows 1.
        f.triples = {{10, 40, 'M'}};
        f.lastWord = 186;
        file = f.write(dir / "data" / "h1a.hrm");
        // Kept so tests can prove that Cancel or a refused value left every byte of the file
        // untouched.
        before = readFileBytes(file);

        state.Vk7Rate = 21.533;
        state.Settings.DataDir = textFromPath(dir / "data") + "/";
        state.Settings.FileName = "h1a.hrm";
        ReadRequest req;
        req.AveragingMs = state.Settings.AveragingMs;
        req.Vk7Rate = state.Vk7Rate;
        ReadResult r = ReadChromatogram(file, req);
        state.Chrom = std::move(r.Chrom);
        // Only the start and end of each stored peak are copied into the markup, which is enough
        // for the peak count.
        for (const StoredPeak& s : r.StoredMarkup) {
            Peak p;
            p.Start = s.start;
            p.End = s.end;
            state.Markup.Peaks.push_back(p);
        }
        state.ProgramMode = ModeShown;

        // The second hook records each rewrite's flag: true when the chromatogram must be read
        // again, false when the memory is updated in place.
        form = std::make_unique<TForm2>(state, dialogs,
                                        TForm2::Hooks{[this](HelpPage p) { helpPages.push_back(p); },
                                                      [this](bool reread) { changes.push_back(reread); }});
    }
    // Every test must use up all its scripted answers, and no dialog may appear that was not
    // scripted.
    void TearDown() override {
        EXPECT_TRUE(dialogs.unexpected().empty()) << dialogs.unexpected().front();
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }

    test::TempDir dir;
    fs::path file;
    std::string before;
    ProcessingState state{StartFolder(dir.path())};
    ScriptedDialogs dialogs;
    std::vector<HelpPage> helpPages;
    std::vector<bool> changes;
    // Declared last, so the form is destroyed before the state and dialogs it was given.
    std::unique_ptr<TForm2> form;
};

TEST_F(PassportWindow, ShowsTheRegnCaptionsAndTheValuesOfTheOpenChromatogram) {
    form->show();
    EXPECT_EQ(form->windowTitle(), toQString(RU("Паспорт хроматограммы")));
    const QTableWidget* g = form->Grid;
    ASSERT_EQ(g->rowCount(), 17);
    EXPECT_EQ(text(g, 0, 0), RU("Детектор"));
    EXPECT_EQ(text(g, 13, 0), RU("Коэффициент канала R"));
    EXPECT_EQ(text(g, 15, 0), RU("Частота АЦП"));
    EXPECT_EQ(text(g, 16, 0), RU("Отмечено пиков"));
    EXPECT_EQ(text(g, 0, 1), RU("ПИД"));
    EXPECT_EQ(text(g, 2, 1), RU("Гелий"));
    EXPECT_EQ(text(g, 4, 1), RU("Программа: 40g-2m;8g/m;250g-5m"));
    // Field 5 holds 30 and is padded to four characters.
    EXPECT_EQ(text(g, 5, 1), "  30");
    EXPECT_EQ(text(g, 12, 1), " 2.00");
    EXPECT_EQ(text(g, 14, 1), RU("Проба"));
    EXPECT_EQ(text(g, 15, 1), "21.533");
    // Only row 13 among these is editable. Rows 0 and 16 and the caption column are not, as
    // checked below.
    EXPECT_EQ(text(g, 16, 1), "   1");
    // Only the typed rows can be edited in the grid.
    EXPECT_TRUE(g->item(13, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(g->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(g->item(16, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(g->item(13, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(form->PassportChanged());
    EXPECT_TRUE(dialogs.messageTexts().empty());
}

TEST_F(PassportWindow, PickerLiesOnTheCellAndItsEntryGoesIntoTheFile) {
    form->show();
    form->GridClick(3, 1);
    ASSERT_TRUE(form->ComboBox1->isVisible());
    EXPECT_EQ(form->ComboBox1->geometry(), form->Grid->visualItemRect(form->Grid->item(3, 1)));
    // kolon gives five entries. The header's column value 4 selects index 3, one less, and
    // choosing index 1 stores 2.
    EXPECT_EQ(form->ComboBox1->count(), 5);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 3);  // line 4 of kolon
    form->ComboBox1Change(1);
    EXPECT_FALSE(form->ComboBox1->isVisible());
    EXPECT_EQ(text(form->Grid, 3, 1), RU("Насадочная 2 м x 3 мм, полимерный сорбент"));
    EXPECT_TRUE(form->PassportChanged());
    // A click elsewhere hides the picker.
    form->GridClick(11, 1);
    EXPECT_TRUE(form->ComboBox1->isVisible());
    form->GridClick(5, 1);
    EXPECT_FALSE(form->ComboBox1->isVisible());

    dialogs.expectMessage(Answer::Ok);
    form->hide();
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Сохранить хроматограмму с новым паспортом?")});
    EXPECT_EQ(readWords(file)[hw::Column], 2);
    EXPECT_EQ(state.Chrom.ColumnIndex, 2);
    // A new column needs no new read, so the hook reports false.
    EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(PassportWindow, CancelOnHidingLeavesTheFileAsItWas) {
    form->show();
    type(form->Grid, 1, "2:5");
    EXPECT_TRUE(form->PassportChanged());
    dialogs.expectMessage(Answer::Cancel);
    form->hide();
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_EQ(state.Chrom.UnitCode, 0);
    // Shown again, the grid shows the file's values and asks nothing when hidden untouched.
    form->show();
    // The unit and multiplier read back as 0 and 1, padded to six characters.
    EXPECT_EQ(text(form->Grid, 1, 1), "   0:1");
    EXPECT_FALSE(form->PassportChanged());
    form->hide();
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);
}

TEST_F(PassportWindow, TypedRowsAreWrittenAndTheMemoryFollowsTheFile) {
    form->show();
    type(form->Grid, 1, "2:5");
    type(form->Grid, 13, "2.00");
    type(form->Grid, 14, RU("Новая проба"));
    form->SpeedButton12Click();
    EXPECT_FALSE(form->PassportChanged());
    const std::vector<int16_t> w = readWords(file);
    EXPECT_EQ(w[hw::Unit], 2);
    EXPECT_EQ(w[hw::Multiplier], 5);
    // R = 2.00 is stored as 1000 × ln 2 ≈ 693.1, truncated to 693.
    EXPECT_EQ(w[hw::LogR], 693);
    // The rate is stored in thousandths: 21.533 × 1000 = 21533.
    EXPECT_EQ(w[hw::Rate], 21533);
    EXPECT_EQ(state.Chrom.UnitCode, 2);
    EXPECT_EQ(state.Chrom.CommentText, RU("Новая проба"));
    EXPECT_EQ(text(form->Grid, 1, 1), "   2:5");
    EXPECT_EQ(text(form->Grid, 13, 1), "  2.00");
    EXPECT_EQ(changes, std::vector<bool>{false});
    form->hide();  // written: no question
    EXPECT_TRUE(dialogs.messageTexts().empty());
}

TEST_F(PassportWindow, RefusedValueWritesNothingAndKeepsTheEditsForACorrection) {
    form->show();
    type(form->Grid, 15, "40");
    type(form->Grid, 5, "77");
    dialogs.expectMessage(Answer::Ok);
    form->hide();
    QApplication::processEvents();
    const auto texts = dialogs.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The warning names the refused row, so the user knows which value to correct. The other typed
    // value stays in the grid as well.
    EXPECT_NE(texts[1].find(RU("«Частота АЦП»")), std::string::npos) << texts[1];
    EXPECT_EQ(dialogs.shown()[1].message.kind, MessageKind::Warning);
    EXPECT_EQ(readFileBytes(file), before);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(text(form->Grid, 15, 1), "40");
    EXPECT_EQ(text(form->Grid, 5, 1), "77");
    EXPECT_TRUE(form->PassportChanged());
    // Corrected, the rewrite goes through.
    type(form->Grid, 15, "21.5");
    form->SpeedButton12Click();
    const std::vector<int16_t> w = readWords(file);
    EXPECT_EQ(w[hw::Rate], 21500);
    EXPECT_EQ(w[hw::Field5], 77);
    // Field 5 is written along with the corrected rate. A new rate changes the time scale, so the
    // hook asks for a new read.
    EXPECT_EQ(changes, std::vector<bool>{true});  // a new rate: the chromatogram is read again
}

TEST_F(PassportWindow, ShortenedRecordingAsksForANewRead) {
    form->show();
    type(form->Grid, 12, "1.5");
    form->SpeedButton12Click();
    // Shortening the recording also asks for a new read.
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(readChromatogramWords(file).sampleCount(), 1937);  // trunc(1.5 x 60 x 21.533)
}

TEST_F(PassportWindow, ClickSetsTheFlagAndShowingClearsIt) {
    form->show();
    // A click even on a caption cell sets the flag.
    form->GridClick(7, 0);
    EXPECT_TRUE(form->PassportChanged());
    dialogs.expectMessage(Answer::Ok);
    form->hide();
    // A look without change written back changes only the rate code and the zoom word.
    const std::vector<int16_t> w = readWords(file);
    EXPECT_EQ(w[hw::Rate], 21533);
    // The stored zoom word goes from 2 to 1 and the rate from 21 to 21533, while the file keeps
    // its length.
    EXPECT_EQ(w[hw::StoredZoom], 1);
    EXPECT_EQ(w.size(), before.size() / 2);
    form->show();
    EXPECT_FALSE(form->PassportChanged());
}

// Declined, an applied template goes from memory too: a protocol written afterwards takes
// the values the file holds.
TEST_F(PassportWindow, TemplateWrittenAndAppliedThenCancelKeepsTheFileAndItsValues) {
    form->show();
    form->GridClick(0, 1);
    form->ComboBox1Change(4);  // ТИД
    type(form->Grid, 1, "3:10");
    form->SpeedButton2Click();
    EXPECT_EQ(splitLines(readFileBytes(dir / "results" / "paspo.txt")),
              (std::vector<std::string>{"5", "3:10", "1", "4", "5", "  30", "   0", "   0", "   0", "   0", "   0", "1"}));
    // Back to the file's values, then the template.
    dialogs.expectMessage(Answer::Cancel);
    form->hide();
    form->show();
    EXPECT_EQ(text(form->Grid, 0, 1), RU("ПИД"));
    const OpenChromatogram held = state.Chrom;
    // Applying the template changes the open chromatogram in memory, not just the grid.
    form->SpeedButton3Click();
    EXPECT_EQ(state.Chrom.DetectorIndex, 5);
    EXPECT_TRUE(form->PassportChanged());
    EXPECT_EQ(text(form->Grid, 0, 1), RU("ТИД"));
    EXPECT_EQ(text(form->Grid, 1, 1), "   3:10");
    dialogs.expectMessage(Answer::Cancel);
    form->hide();
    EXPECT_EQ(readFileBytes(file), before);
    // Cancel on hiding restores the memory fields from the file. A copy taken before the template
    // lets the test compare them.
    EXPECT_EQ(state.Chrom.DetectorIndex, held.DetectorIndex);
    EXPECT_EQ(state.Chrom.UnitCode, held.UnitCode);
    EXPECT_EQ(state.Chrom.SignalMultiplier, held.SignalMultiplier);
    EXPECT_EQ(state.Chrom.PassportFieldTexts, held.PassportFieldTexts);
    EXPECT_EQ(text(form->Grid, 0, 1), RU("ПИД"));
}

TEST_F(PassportWindow, MissingTemplateIsNamed) {
    form->show();
    form->SpeedButton3Click();
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Нет файла \\results\\paspo.txt")});
    EXPECT_FALSE(form->PassportChanged());
}

TEST_F(PassportWindow, HelpButtonShowsPage101) {
    form->SpeedButton1Click();
    // The passport's help button always asks for page 101.
    EXPECT_EQ(helpPages, std::vector<HelpPage>{101});
}

TEST_F(PassportWindow, EscapeHidesThePickerFirstThenTheWindow) {
    form->show();
    form->GridClick(2, 1);
    ASSERT_TRUE(form->ComboBox1->isVisible());
    // The first Escape only closes the picker, and the window stays open.
    test::typeKeyIn(form->ComboBox1, Qt::Key_Escape);
    EXPECT_FALSE(form->ComboBox1->isVisible());
    EXPECT_TRUE(form->isVisible());
    dialogs.expectMessage(Answer::Cancel);
    test::typeKeyIn(form->Grid, Qt::Key_Escape);  // the grid passes it on to the window
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PassportWindow, PassportTextForThePeakTable) {
    // Runs with the window never shown, taking its values from the state.
    form->WritePassportText();
    const std::vector<std::string> lines = splitLines(readFileBytes(dir / "results" / "pasp.txt"));
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], padRight(RU("Детектор"), 28) + RU("ПИД"));
    // The last of the 17 lines is the peak count, padded like the grid value.
    EXPECT_EQ(lines[16], padRight(RU("Отмечено пиков"), 28) + "   1");
}

TEST(PassportWindowSources, MissingCaptionsGiveOneNoticeAndEmptyCaptions) {
    test::TempDir dir;
    ProcessingState state{StartFolder(dir.path())};
    ScriptedDialogs dialogs;
    // With no hooks and no regn.txt, building the window must not complain yet.
    TForm2 form(state, dialogs, {});
    EXPECT_TRUE(dialogs.messageTexts().empty());  // told when the window is first shown
    form.show();
    form.hide();
    // Showing the window a second time adds no notice, so the missing file is told only once.
    form.show();
    const auto texts = dialogs.messageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\\space\\regn.txt"), std::string::npos);
    EXPECT_EQ(text(form.Grid, 0, 0), "");
    // The rate caption still appears with regn.txt missing, so it does not come from that file.
    EXPECT_EQ(text(form.Grid, 15, 0), RU("Частота АЦП"));
    EXPECT_FALSE(form.SpeedButton12->isEnabled());  // no chromatogram open
}

// An offscreen picture of the window for a look: VK7_SCREENSHOT_DIR names the folder.
TEST_F(PassportWindow, Screenshot) {
    // A picture is saved only when VK7_SCREENSHOT_DIR is set. The grab is still checked, so the
    // test means something without it.
    const char* out = std::getenv("VK7_SCREENSHOT_DIR");
    form->show();
    form->GridClick(3, 1);
    const QPixmap shot = form->grab();
    EXPECT_FALSE(shot.isNull());
    if (out) shot.save(QString::fromStdString((fs::path(out) / "passport.png").string()));
}

}  // namespace
}  // namespace vk7
