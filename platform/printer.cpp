/*
 * Page-length conversions and glue for print jobs: the layout resolution, the request of a results
 * job, the next PDF of a series and the message after a job that went to a file.
 */
#include "platform/printer.h"

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"
#include "common/paths.h"
#include "platform/dialogs.h"

namespace vk7 {

// A point is 1/72 inch. 12 points at 600 dpi gives exactly 100; 10 points gives 83.33, which
// rounds to 83.
int pagePointPixels(int points, int dpi) { return static_cast<int>(roundHalfEven(points * dpi / 72.0)); }

// There are 2.54 cm in an inch, so 1 cm at 600 dpi is 236.22, which rounds to 236.
int pageCmPixels(double cm, int dpi) { return static_cast<int>(roundHalfEven(dpi * cm / 2.54)); }

PrinterResolution printerDpi(Printer& printer) {
    const PrinterResolution r = printer.resolution();
    // The printer's vertical resolution is ignored.
    return {r.dpiX, r.dpiX};
}

PrintRequest resultsPrintRequest(const StartFolder& start, std::string_view pdfName, bool landscape) {
    PrintRequest r;
    r.title = std::string(pdfName);
    r.pdfPath = findNoCase(start.ensureFolder("results"), pdfName);
    r.landscape = landscape;
    return r;
}

fs::path nextPdfOfSeries(const fs::path& pdfPath) {
    const fs::path folder = pdfPath.parent_path();
    const std::string stem = textFromPath(pdfPath.stem());
    const std::string ext = textFromPath(pdfPath.extension());
    const auto next = nextNumberedFile(folder, stem, ext);
    // When nextNumberedFile finds no free number, the folder is named in the IoError.
    if (!next) throw IoError("number", pathForMessage(folder), "свободных номеров не осталось");
    return *next;
}

PrintOutcome finishPrintJob(PrintJob& job, Dialogs& dialogs) {
    // The message names only the file's folder and file name, not its full path.
    PrintOutcome outcome = job.finish();
    // The PDFs lie in \results\: named by their folder and name, not the machine's path.
    if (!outcome.toPrinter)
        dialogs.info(RU("Принтер не найден: печать выполнена в файл \\") +
                     textFromPath(outcome.file.parent_path().filename()) + "\\" + textFromPath(outcome.file.filename()));
    return outcome;
}

}  // namespace vk7
