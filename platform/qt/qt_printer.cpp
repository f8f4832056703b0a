/*
 * Prints through a QPainter: QtPrinter uses its configured device (a system printer or a PDF file
 * the user chose) when it has one, and otherwise a new high-resolution PDF printer that draws into
 * a temporary file held by FallbackPdf. QtPrintJob begins the painter in its constructor, gives
 * out a PageCanvas as large as the page's paintable area, and in finish() ends painting and, for
 * the fallback, gives the temporary its numbered name. A job destroyed while still painting aborts
 * the device. Failures are thrown as IoError naming the printer, the file or the series' folder.
 */
#include "platform/qt/qt_printer.h"

#include <QFontMetrics>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>

#include <cerrno>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/paths.h"
#include "platform/qt/painter_canvas.h"
#include "platform/qt/qt_text.h"

namespace vk7 {

namespace {

// A printer page. Upright texts are drawn as text, not as pixel images, so that a PDF keeps
// them searchable and sharp.
class PageCanvas : public PainterCanvas {
public:
    // The base class's painter pointer is private, so the page keeps its own copy of the same
    // painter.
    PageCanvas(QPainter* painter, int width, int height) : PainterCanvas(painter, width, height), painter_(painter) {}

    void textOut(int x, int y, std::string_view cp1251) override {
        // Turned texts still go through the base class's pixel images.
        if (font().escapement != 0) return PainterCanvas::textOut(x, y, cp1251);
        if (cp1251.empty()) return;
        QPainter& p = *painter_;
        const QFont f = qtFont(font());
        // Metrics are taken for the painter's device, so widths are in page pixels at the
        // printer's resolution.
        const QFontMetrics fm(f, p.device());
        const QString text = toQString(cp1251);
        p.save();
        // save() and restore() around the drawing keep the source-over composition from lasting
        // beyond this text.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (!brush().clear)
            p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), toQColor(brush().colour));
        p.setFont(f);
        p.setPen(toQColor(font().colour));
        // `y` is the top of the text, while drawText takes the baseline, hence the added ascent.
        p.drawText(QPoint(x, y + fm.ascent()), text);
        p.restore();
    }

    // Measures with the same font and device as textOut, so laid-out texts take the room they are
    // drawn in.
    TextSize textExtent(std::string_view cp1251) override {
        const QFontMetrics fm(qtFont(font()), painter_->device());
        return {fm.horizontalAdvance(toQString(cp1251)), fm.height()};
    }

private:
    QPainter* painter_;
};

// The PDF of a job without a printer: drawn into a temporary of the series' folder, which
// takes the next free number of the series only once the job has ended (a job that fails
// or is abandoned leaves no file), and never the name of an earlier printout.
struct FallbackPdf {
    fs::path series;
    PendingRewrite file;

    explicit FallbackPdf(const fs::path& pdfPath) : series(pdfPath), file(nextPdfOfSeries(pdfPath), {}) {}
    fs::path name() {
        // Each commitAsNew that returns false is retried with the series' next number; after 1000
        // failures the series' folder is reported as full.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const fs::path next = nextPdfOfSeries(series);
            if (file.commitAsNew(next)) return next;
        }
        throw IoError("number", pathForMessage(series.parent_path()), systemReason(EEXIST));
    }
};

class QtPrintJob : public PrintJob {
public:
    // `owned` is the PDF printer made for this job, or null when the job uses `device`;
    // `pdf` the file it draws into.
    QtPrintJob(QPrinter& device, std::unique_ptr<QPrinter> owned, std::unique_ptr<FallbackPdf> pdf,
               PrintOutcome outcome)
        : owned_(std::move(owned)), pdf_(std::move(pdf)), device_(device), outcome_(std::move(outcome)) {
        // The printer is named only when the job prints to a printer without an output file;
        // otherwise the fallback series or the chosen file is named.
        if (!painter_.begin(&device_)) {
            if (outcome_.toPrinter && outcome_.file.empty())
                throw IoError("print", toUtf8(fromQString(device_.printerName())), "принтер не начал печать");
            throw IoError("write", pathForMessage(pdf_ ? pdf_->series : outcome_.file), "файл PDF не создан");
        }
        // The canvas covers the paint rectangle, the page without its margins, in device pixels.
        const QRect page = device_.pageLayout().paintRectPixels(device_.resolution());
        canvas_ = std::make_unique<PageCanvas>(&painter_, page.width(), page.height());
    }
    ~QtPrintJob() override {
        if (painter_.isActive()) {
            // Abort before end() so an unfinished job is not sent or left as a complete file.
            device_.abort();
            painter_.end();
        }
    }

    Canvas& canvas() override { return *canvas_; }
    PrinterResolution resolution() const override { return {device_.resolution(), device_.resolution()}; }
    void newPage() override {
        if (!device_.newPage()) throw printFailed("не удалось начать новую страницу");
    }
    PrintOutcome finish() override {
        if (!painter_.end()) throw printFailed("печать не завершена");
        // The fallback file is numbered only after painting has ended without error.
        if (pdf_) outcome_.file = pdf_->name();
        return outcome_;
    }

private:
    IoError printFailed(const std::string& why) const {
        if (pdf_) return IoError("write", pathForMessage(pdf_->series), why);
        if (!outcome_.file.empty()) return IoError("write", pathForMessage(outcome_.file), why);
        return IoError("print", toUtf8(fromQString(device_.printerName())), why);
    }

    // Declared before painter_ and canvas_, so the owned printer is destroyed after them.
    std::unique_ptr<QPrinter> owned_;
    std::unique_ptr<FallbackPdf> pdf_;
    QPrinter& device_;
    PrintOutcome outcome_;
    QPainter painter_;
    std::unique_ptr<PageCanvas> canvas_;
};

}  // namespace

void setUpFallbackPdf(QPrinter& printer, const fs::path& path, bool landscape) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(kPdfDpi);
    printer.setFullPage(false);
    // A4 with 5 mm margins on every side.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter));
    printer.setOutputFileName(QString::fromStdString(path.string()));
}

QtPrinter::QtPrinter() = default;

bool QtPrinter::hasPrinter() const {
    // A PDF output counts as a printer once it has a file name; otherwise the named printer must
    // be known to the system.
    if (printer_.outputFormat() == QPrinter::PdfFormat) return !printer_.outputFileName().isEmpty();
    return !printer_.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer_.printerName()).isNull();
}

PrinterResolution QtPrinter::resolution() {
    // Without a printer the layout is made for the fallback PDF's resolution.
    if (!hasPrinter()) return {kPdfDpi, kPdfDpi};
    return {printer_.logicalDpiX(), printer_.logicalDpiY()};
}

std::unique_ptr<PrintJob> QtPrinter::begin(const PrintRequest& request) {
    if (hasPrinter()) {
        printer_.setDocName(toQString(request.title));
        printer_.setPageOrientation(request.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        PrintOutcome outcome;
        // The file is recorded up front so that errors and the outcome name it.
        if (printer_.outputFormat() == QPrinter::PdfFormat) outcome.file = fs::path(printer_.outputFileName().toStdString());
        return std::make_unique<QtPrintJob>(printer_, nullptr, nullptr, outcome);
    }
    auto file = std::make_unique<FallbackPdf>(request.pdfPath);
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setUpFallbackPdf(*pdf, file->file.temporary(), request.landscape);
    pdf->setDocName(toQString(request.title));
    QPrinter& device = *pdf;
    // The fallback job's outcome is not a printer and has no file until finish() names it.
    return std::make_unique<QtPrintJob>(device, std::move(pdf), std::move(file), PrintOutcome{false, {}});
}

}  // namespace vk7
