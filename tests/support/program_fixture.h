// The processing program started headless in a temporary start folder, for the window tests:
// its windows on a scripted machine, and a lab's start folder with chromatograms with Gaussian
// peaks and a calibration naming them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSize>
#include <QWidget>

#include "chromfile/chromatogram_file.h"
#include "chromfile/chromatogram_key.h"
#include "chromfile/processing_settings.h"
#include "common/clock.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "common/paths.h"
#include "platform/recording_printer.h"
#include "platform/scripted_dialogs.h"
#include "platform/shell.h"
#include "processing/calibration_archive.h"
#include "processing/forms/program_windows.h"
#include "processing/forms/table.h"
#include "tests/support/chromatogram_fixture.h"
#include "tests/support/point_generator.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typing.h"

namespace vk7::test {

// The processing program's windows in a temporary start folder, on a scripted machine: message
// boxes and file dialogs answered from a script, a fixed clock, a recording printer and shell.
// A test writes its start folder, then start()s; finish() ends the program and checks that no
// dialog came unasked. Keys are typed as everywhere in the window tests (typing.h).
class ProgramWindows {
public:
    // Creates the windows as the program does and shows the main window (at `size` when one is
    // given); the notices of the start are cleared. `printerInUse` stands for the printer of
    // the machine (the recording printer unless a test names another).
    void start(Printer& printerInUse, QSize size = {}) {
        form = CreateProgramWindows(StartFolder(dir.path()), {dialogs, clock, printerInUse, &shell});
        if (size.isValid()) form->resize(size);
        form->show();
        QApplication::processEvents();
        dialogs.clear();
        table = form->windows().Form4;
    }
    void start() { start(printer); }
    void finish() {
        form.reset();
        EXPECT_TRUE(dialogs.unexpected().empty()) << dialogs.unexpected().front();
    }

    void openOne(const std::filesystem::path& file) {
        dialogs.expectOpenOne(file);
        form->OpenChromatogramDialog();
    }

    ProcessingState& st() { return form->state(); }

    TempDir dir;
    ScriptedDialogs dialogs;
    FixedClock clock{LocalDateTime{2024, 3, 5, 9, 7, 41}};
    RecordingPrinter printer;
    RecordingShell shell;
    std::unique_ptr<TForm1> form;
    TForm4* table = nullptr;
};

// The program in a lab's start folder: chromatograms with Gaussian peaks, a calibration naming
// them.
class ProgramFixture : public ProgramWindows {
public:
    // 4 samples per point at 25 samples per second; the archive names peaks at 32 s and 80 s.
    ProgramFixture() {
        namespace fs = std::filesystem;
        ProcessingSettings s;
        s.DataDir = textFromPath(dir.path() / "DATA") + "/";
        s.FileName = "h1a.hrm";
        s.AveragingMs = 160;
        s.DetectThreshold = 5.0;
        s.Decimals = 3;
        fs::create_directories(dir.path() / "space");
        fs::create_directories(dir.path() / "results");
        fs::create_directories(dir.path() / "doc");
        writeLines(dir.path() / "space" / "treat.dat", formatTreatDat(s));
        fs::create_directories(dir.path() / "help");
        const fs::path first = chromatogram("h1a.hrm", threePeaks(), "10.12.2025 14:05 first");
        ReadRequest req;
        req.AveragingMs = 160;
        key = BuildChromatogramKey(ReadChromatogram(first, req).Chrom);
        dir.write("space/grad.grd", key + "\r\n" + formatCalibrationLine({32, 100, 1.5, RU("бензол"), false}) + "\r\n" +
                                        formatCalibrationLine({80, 100, 2.25, RU("толуол"), false}) + "\r\n#\r\n");
    }

    static PointGenerator threePeaks() {
        return PointGenerator(1000, 300).gaussian(200, 4000, 8).gaussian(500, 6000, 8).gaussian(800, 3000, 8);
    }

    std::filesystem::path chromatogram(const std::string& name, const PointGenerator& points, const std::string& comment) {
        ChromatogramFixture f;
        f.samples = points.samples(4);
        f.comment = comment;
        f.lastWord = 160;
        return f.write(dir.path() / "DATA" / name);
    }

    void installBlank(const std::string& folder, const std::string& name) {
        std::filesystem::create_directories(dir.path() / folder);
        std::filesystem::copy_file(std::filesystem::path(VK7_SOURCE_DIR) / "install" / folder / name,
                                   dir.path() / folder / name, std::filesystem::copy_options::overwrite_existing);
    }

    std::string key;
};

}  // namespace vk7::test
