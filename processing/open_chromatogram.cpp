/*
 * Chooses the open dialog's starting folder, builds the read request from the processing state,
 * and takes a read chromatogram into that state. readChromatogramFor reads through readRequestFor,
 * and the caller then passes the ChosenFile and ReadResult to commitChromatogram.
 * commitChromatogram stores the file's folder and name, resets the mode and view through
 * resetForNewChromatogram, and replaces the markup and point array. It then takes the averaging
 * and view end that the read settled on.
 */
#include "processing/open_chromatogram.h"

#include <memory>
#include <system_error>

#include "chromfile/dictionaries.h"
#include "processing/pipeline.h"
#include "common/paths.h"

namespace vk7 {

namespace fs = std::filesystem;

// The folders are tried in order: the stored DataDir, then the start folder's "data", then the
// start root. is_directory reports a failure through ec as false, so an unreadable path falls
// through to the next choice instead of throwing.
fs::path openDialogFolder(const ProcessingState& state) {
    std::error_code ec;
    if (!state.Settings.DataDir.empty()) {
        const fs::path dir = existingPathFromText(state.Settings.DataDir);
        if (fs::is_directory(dir, ec)) return dir;
    }
    const fs::path data = state.Start.folder("data");
    if (fs::is_directory(data, ec)) return data;
    return state.Start.root();
}

ReadRequest readRequestFor(const ProcessingState& state) {
    ReadRequest request;
    request.AveragingMs = state.Settings.AveragingMs;
    request.MarkupMode = state.Settings.MarkupMode;
    request.Vk7Rate = state.Vk7Rate;
    request.AdditionalFilter = state.AdditionalFilter;
    // The "temp" dictionary is read once per request, and a missing dictionary gives an empty
    // list. The shared_ptr keeps the lines alive for every copy of the lambda after this function
    // returns.
    auto lines = std::make_shared<std::vector<std::string>>(readDictionary(state.Start, "temp").value_or(
        std::vector<std::string>{}));
    request.TemperatureEntry = [lines](int n) { return dictionaryEntry(*lines, n); };
    return request;
}

ReadResult readChromatogramFor(const ProcessingState& state, const fs::path& file) {
    return ReadChromatogram(file, readRequestFor(state));
}

void resetForNewChromatogram(ProcessingState& state) {
    state.ProgramMode = ModeShown;
    state.ClickMode = 0;
    PlotView& v = state.View;
    v.ViewStartSec = 0;
    v.VerticalZoom = 1.0;
    v.ZeroOffset = 0;
    v.FragmentShown = false;
    v.FragmentArmed = false;
    v.OverlayCount = 0;
}

void commitChromatogram(ProcessingState& state, const ChosenFile& file, ReadResult&& read) {
    state.Settings.DataDir = file.DataDir;
    state.Settings.FileName = file.FileName;
    resetForNewChromatogram(state);

    // The stored markup, checked against the new point array and with its groups closed.
    state.Markup = markupOfRead(read, state.Settings.MarkupMode);
    state.Chrom = std::move(read.Chrom);
    // Identification messages are told once per opened chromatogram.
    state.IdentificationNoticeKey.clear();
    state.Settings.AveragingMs = read.AveragingMs;
    if (read.AveragingChanged) state.Settings.MethodologyName.assign(1, '?');  // assign(): GCC 12 warns wrongly on = "?"
    state.View.ViewEndSec = read.ViewEndSec;
    // Group areas computed by the peak modelling belonged to the chromatogram before.
    state.GroupAreasFromModelling = false;
}

// The folder text and the file name are joined as plain text, so DataDir must already end with a
// separator.
fs::path chosenFilePath(const ChosenFile& file) { return existingPathFromText(file.DataDir + file.FileName); }

}  // namespace vk7
