/*
 * Tests the Qt printer on a machine without a printer, where each job goes to a numbered PDF
 * beside the requested name, and the recording printer that keeps drawn pages for inspection.
 * drawMark draws the same cross and text on either canvas. finishPrintJob ends a job and reports
 * through the Dialogs where the output went. The PDF helpers read page count, page size, text and
 * rendered pixels back to check placement. The QtPrinter tests skip when any printer is listed,
 * since their results need none.
 */
#include <gtest/gtest.h>

#include <QPrinterInfo>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "platform/qt/qt_printer.h"
#include "platform/recording_printer.h"
#include "platform/scripted_dialogs.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"

namespace vk7 {
namespace {

// Draws a navy cross at (x, y) and a text under it.
void drawMark(Canvas& c, int x, int y, const std::string& text) {
    c.setPen({0x800000, 1, PenMode::Copy});
    c.moveTo(x - 100, y);
    c.lineTo(x + 100, y);
    c.moveTo(x, y - 100);
    c.lineTo(x, y + 100);
    // Text of pixel size 83 is placed 150 pixels below the centre; the recording printer test
    // reads both back.
    c.setFont({"Arial", 83, 0x000000, 0});
    c.textOut(x, y + 150, text);
}

TEST(QtPrinter, WithoutAPrinterTheJobIsAPdfInItsPlace) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    test::TempDir dir;
    QtPrinter printer;
    EXPECT_FALSE(printer.hasPrinter());
    // Even without a printer, the resolution is 600 by 600 dpi.
    EXPECT_EQ(printer.resolution(), (PrinterResolution{600, 600}));

    // The request names chrom.pdf, but with no earlier file the printout becomes the first of its
    // series, chrom1.pdf.
    const fs::path pdf = dir / "chrom1.pdf";
    auto job = printer.begin({RU("Хроматограмма"), dir / "chrom.pdf", false});
    EXPECT_EQ(job->resolution(), (PrinterResolution{600, 600}));
    // A4 less 5 mm on each side at 600 dpi.
    EXPECT_NEAR(job->pageWidth(), 4724, 1);
    EXPECT_NEAR(job->pageHeight(), 6783, 5);
    drawMark(job->canvas(), 1200, 1200, RU("Страница один"));
    job->newPage();
    drawMark(job->canvas(), 600, 3000, RU("Страница два"));
    ScriptedDialogs dialogs;
    const PrintOutcome outcome = finishPrintJob(*job, dialogs);
    EXPECT_FALSE(outcome.toPrinter);
    EXPECT_EQ(outcome.file, pdf);
    // Named as the programs name their files: the folder and the name, not the machine's path.
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::string>{RU("Принтер не найден: печать выполнена в файл \\") +
                                                               textFromPath(dir.path().filename()) + "\\chrom1.pdf"});

    const test::PdfInfo info = test::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 2);
    // A4 in PDF points: 595.3 by 841.9.
    EXPECT_NEAR(info.widthPt, 595.3, 0.5);
    EXPECT_NEAR(info.heightPt, 841.9, 0.5);
    const std::string text = test::pdfText(pdf);
    const size_t one = text.find("Страница один"), two = text.find("Страница два");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    EXPECT_NE(text.find('\f', one), std::string::npos);
    // The extracted text puts a form feed after page one's text and before page two's text.
    EXPECT_LT(text.find('\f', one), two);

    // The page's pixel (x, y) lies at the 5 mm margin (118 pixels at 600 dpi) plus (x, y);
    // rendered at 100 dpi that is a sixth of it.
    const CanvasImage page1 = test::renderPdfPage(pdf, 1, 100);
    // (118 + 1200) / 6 = 219 in integer division. Ten pixels to the right is still on the
    // horizontal arm, which spans ±100 pixels at 600 dpi, about ±16 at 100 dpi. Ten to the right
    // and ten down is off both arms.
    const int cx = (118 + 1200) / 6, cy = (118 + 1200) / 6;
    EXPECT_EQ(page1.at(cx, cy), Colour{0x800000});
    EXPECT_EQ(page1.at(cx + 10, cy), Colour{0x800000});
    EXPECT_EQ(page1.at(cx + 10, cy + 10), Colour{0xFFFFFF});
    const CanvasImage page2 = test::renderPdfPage(pdf, 2, 100);
    EXPECT_EQ(page2.at((118 + 600) / 6, (118 + 3000) / 6), Colour{0x800000});
    EXPECT_EQ(page2.at(cx, cy), Colour{0xFFFFFF});
}

// Each printout without a printer keeps a file of its own: the next number of its series,
// never an earlier printout's file; a job that is dropped leaves none.
TEST(QtPrinter, TwoPrintsInARowLeaveTwoPdfs) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    test::TempDir dir;
    const fs::path unnumbered = dir.write("results/tema.pdf", "old bytes");
    // Tema2.PDF counts as number 2 despite its case, so the printouts become tema3 and tema4.
    // Neither existing file is overwritten.
    const fs::path earlier = dir.write("results/Tema2.PDF", "earlier printout");
    QtPrinter printer;
    ScriptedDialogs dialogs;
    const std::string texts[] = {RU("Первая тема"), RU("Вторая тема")};
    for (const std::string& text : texts) {
        // With true the page is wider than it is tall, as the width check and the 841.9-point
        // width confirm.
        auto job = printer.begin({"", dir / "results/tema.pdf", true});
        EXPECT_GT(job->pageWidth(), job->pageHeight());
        drawMark(job->canvas(), 300, 300, text);
        EXPECT_FALSE(finishPrintJob(*job, dialogs).toPrinter);
    }
    {
        // The job is destroyed without finishPrintJob: no file is written and no message is added.
        auto dropped = printer.begin({"", dir / "results/tema.pdf", false});
        drawMark(dropped->canvas(), 300, 300, "dropped");
    }
    EXPECT_EQ(dialogs.messageTexts(),
              (std::vector<std::string>{RU("Принтер не найден: печать выполнена в файл \\results\\tema3.pdf"),
                                        RU("Принтер не найден: печать выполнена в файл \\results\\tema4.pdf")}));
    EXPECT_EQ(readFileBytes(unnumbered), "old bytes");
    EXPECT_EQ(readFileBytes(earlier), "earlier printout");
    for (int k = 0; k < 2; ++k) {
        const fs::path pdf = dir / ("results/tema" + std::to_string(3 + k) + ".pdf");
        const test::PdfInfo info = test::pdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.widthPt, 841.9, 0.5);
        EXPECT_NE(test::pdfText(pdf).find(toUtf8(texts[k])), std::string::npos) << pdf;
    }
    int files = 0;
    for (auto& e : fs::directory_iterator(dir / "results")) files += !e.path().empty();
    EXPECT_EQ(files, 4) << "nothing but the two earlier files and the two printouts";
}

TEST(QtPrinter, AnUnwritablePdfIsAnError) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    test::TempDir dir;
    QtPrinter printer;
    // The missing folder makes begin itself throw, before anything is drawn.
    EXPECT_THROW(printer.begin({"", dir / "no-such-folder" / "chrom.pdf", false}), IoError);
}

TEST(RecordingPrinter, KeepsEveryPageApart) {
    RecordingPrinter printer(300, 2400, 3300);
    auto job = printer.begin({"", "/x/tabl.pdf", false});
    drawMark(job->canvas(), 500, 500, "a");
    job->newPage();
    job->canvas().setBrushColour(0x0000FF);
    job->canvas().fillRect({0, 0, 10, 10});
    EXPECT_TRUE(job->finish().toPrinter);
    const RecordedJob& r = printer.jobs().at(0);
    ASSERT_EQ(r.pages.size(), 2u);
    ASSERT_EQ(r.pages[0].lines.size(), 2u);
    // The second line is the vertical arm, starting at (500, 500 − 100). The text sits at (500,
    // 500 + 150).
    EXPECT_EQ(r.pages[0].lines[1].from, (CanvasPoint{500, 400}));
    EXPECT_EQ(r.pages[0].lines[1].colour, Colour{0x800000});
    ASSERT_NE(r.pages[0].findText("a"), nullptr);
    EXPECT_EQ(r.pages[0].findText("a")->at, (CanvasPoint{500, 650}));
    EXPECT_EQ(r.pages[0].findText("a")->pixelSize, 83);
    // The second page holds only the filled rectangle, with the brush colour set just before it.
    EXPECT_TRUE(r.pages[1].lines.empty());
    EXPECT_EQ(r.pages[1].rects.at(0).brush, Colour{0x0000FF});
}

}  // namespace
}  // namespace vk7
