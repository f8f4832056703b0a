/*
 * Builds the peak table of the open chromatogram from its markup and settings, writes it as
 * fixed-column text files, and runs the Enter sequence that produces it. ShowPeakTable saves the
 * markup and computes on a copy of the state: baseline, clipped peaks, areas and concentrations.
 * It then builds the rows with BuildPeakTable, writes tabl.txt and commits the copy's results. In
 * list mode, appendSummary collects each file's rows into content.Summary, guided by
 * state.SummaryRows, and CompleteSummary writes tabsum.txt. AssignSubstance and RewritePeakTable
 * recompute concentrations on a markup copy and commit it only after tabl.txt is written.
 */
#include "processing/peak_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "chromfile/markup_store.h"
#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"
#include "processing/calibration_archive.h"
#include "processing/table_rows.h"

namespace vk7 {

namespace {

constexpr size_t kCommentMax = 128;
constexpr size_t kTitleMax = 128;

// The cell of a column group: its text without the separating blanks (as many of the
// `separators` leading blanks as it has).
std::string cellText(std::string field, int separators) {
    // Only blanks are dropped, and at most `separators` of them. A value whose minus sign or
    // exponent form took the separating blank keeps its full text; for example, "-1.2346E+5" with
    // one separator is returned unchanged.
    int drop = 0;
    while (drop < separators && drop < static_cast<int>(field.size()) && field[static_cast<size_t>(drop)] == ' ')
        ++drop;
    return field.substr(static_cast<size_t>(drop));
}

std::string cellFor(double v, int valueWidth, int fieldWidth, int decimals, bool expForLarge) {
    // The separators are the field width minus the value width, so the 10/9 columns drop one blank
    // and the 8/8 columns drop none.
    return cellText(tableFieldText(v, valueWidth, fieldWidth, decimals, expForLarge), fieldWidth - valueWidth);
}

bool isGroupMember(char type) { return type == 'B' || type == 'G' || type == 'E'; }

// The result is clamped to 0..5, so 7 gives 5 and -1 gives 0.
int clampDecimals(int d) { return d < 0 ? 0 : (d > 5 ? 5 : d); }

// The settings the table is computed with: an internal standard whose peak does not exist
// gives the table of the absolute calibration.
ProcessingSettings effectiveSettings(const PeakMarkup& markup, const ProcessingSettings& settings, bool& invalid) {
    ProcessingSettings s = settings;
    // The fallback applies only to QuantMethod 1 with a missing standard peak. The table is then
    // computed as QuantMethod 0, and the caller learns of it through `invalid`.
    invalid = s.QuantMethod == 1 && !markup.Peaks.valid(s.StandardPeakNo);
    if (invalid) s.QuantMethod = 0;
    return s;
}

}  // namespace

// ---- rows ----

std::string peakTableLine(const std::array<std::string, kPeakTableRowCells>& c) {
    std::string line;
    line += c[CellNumber];
    line += c[CellTime];
    line += padLeft(c[CellHeight], 10);
    line += padLeft(c[CellWidth], 7);
    line += padLeft(c[CellAsymmetry], 8);
    line += padLeft(c[CellArea], 10);
    line += padLeft(c[CellShare], 8);
    line += padLeft(c[CellConc], 10);
    line += padRight(c[CellDeviation], 10);
    line += c[CellName];
    return line;
}

std::string concCellText(double conc, int decimals) { return cellFor(conc, 9, 10, clampDecimals(decimals), true); }

std::vector<std::string> peakTableGridCells(const PeakTableRow& row, bool summary) {
    std::vector<std::string> cells(row.Cells.begin(), row.Cells.end());
    // The number cell is rewritten here: width 4 for the table of one chromatogram, 3 for the
    // summary. The other cells are copied as built.
    cells[CellNumber] = intText(row.Peak, summary ? 3 : 4);
    cells.push_back(CalculatedStatusText());
    return cells;
}

std::vector<std::string> peakTableCellShapes(int cell) {
    // The forms each cell is written in by BuildPeakTable and concCellText.
    struct Form {
        int valueWidth, fieldWidth, decimals;
        bool expForLarge;
    };
    std::vector<Form> forms;
    switch (cell) {
        case CellNumber: return {"000"};  // at most 255 peaks
        case CellTime: forms = {{8, 8, 2, false}, {8, 8, 3, false}}; break;
        case CellHeight:
        case CellArea: forms = {{9, 10, 3, true}}; break;
        case CellWidth: forms = {{5, 7, 1, false}}; break;
        case CellAsymmetry: forms = {{8, 8, 1, false}}; break;
        case CellShare: forms = {{8, 8, 2, true}}; break;
        case CellConc:
            for (int d = 0; d <= 5; ++d) forms.push_back({9, 10, d, true});
            break;
        default: return {};
    }
    std::set<std::string> shapes;
    // Every decimal exponent of a double is swept, with a mantissa of 1, a middle one and an
    // all-nines one, in both signs. The all-nines mantissa can round up to one more digit; for
    // example, 9.9999999999 with 2 decimals becomes 10.00. Digits are replaced by '0' so that the
    // set keeps one text per shape.
    for (const Form& f : forms)
        for (int e = std::numeric_limits<double>::min_exponent10 - 1; e <= std::numeric_limits<double>::max_exponent10; ++e)
            for (double mantissa : {1.0, 5.5555555555, 9.9999999999})
                for (double sign : {1.0, -1.0}) {
                    const double v = sign * mantissa * std::pow(10.0, e);
                    // Near max_exponent10 the product overflows to infinity, and those values are
                    // skipped.
                    if (!std::isfinite(v)) continue;
                    std::string text = cellFor(v, f.valueWidth, f.fieldWidth, f.decimals, f.expForLarge);
                    for (char& c : text)
                        if (c >= '0' && c <= '9') c = '0';
                    shapes.insert(std::move(text));
                }
    return {shapes.begin(), shapes.end()};
}

PeakTable BuildPeakTable(const OpenChromatogram& chrom, const PeakMarkup& markup, const ProcessingSettings& settings) {
    PeakTable table;
    const ProcessingSettings s = effectiveSettings(markup, settings, table.StandardPeakInvalid);
    table.InternalStandard = s.QuantMethod == 1;
    if (table.InternalStandard) table.StandardFactor = InternalStandardFactor(markup, s);

    // The seconds per point are SamplesPerPoint over SamplingRate; for example, 4 and 20 give 0.2.
    // A rate of 0 gives 0, making times, widths and areas 0 instead of dividing by zero.
    const double secPerPoint = chrom.SamplingRate > 0 ? chrom.SamplesPerPoint / chrom.SamplingRate : 0;
    // The counts are scaled by a fixed factor, by SignalMultiplier and by a power of ten from
    // UnitCode; a UnitCode of -1 divides by ten.
    const double mvPerCount = 10000.0 / 32768.0 / 64.0 * chrom.SignalMultiplier * std::pow(10.0, chrom.UnitCode);
    const int n = markup.PeakCount();

    // Relative times need an existing reference peak with a time; otherwise minutes.
    double referenceSec = 0;
    // The reference peak is used only with IdentMode 1 and an existing ReferencePeakNo. A
    // reference at apex 0, or a sampling rate of 0, leaves referenceSec at 0, so times stay in
    // minutes.
    if (s.IdentMode == 1 && markup.Peaks.valid(s.ReferencePeakNo))
        referenceSec = markup.Peaks[s.ReferencePeakNo].Apex * secPerPoint;
    const bool relative = referenceSec > 0;

    double shareBase = 1;
    if (table.InternalStandard) {
        // The standard peak is indexed only when InternalStandard is set, and effectiveSettings
        // sets it only when that peak exists.
        const double standardArea = markup.Peaks[s.StandardPeakNo].Area;
        // A zero base is replaced by 1 to avoid dividing by zero, so the shares then become the
        // area times 100.
        shareBase = standardArea == 0 ? 1 : standardArea;
    } else {
        shareBase = markup.TotalArea == 0 ? 1 : markup.TotalArea;
    }

    const int decimals = clampDecimals(s.Decimals);
    // Peaks are numbered from 1 to PeakCount.
    for (int i = 1; i <= n; ++i) {
        const Peak& p = markup.Peaks[i];
        PeakTableRow row;
        row.Peak = i;
        row.TimeSec = p.Apex * secPerPoint;
        row.HeightMv = p.Height * mvPerCount;
        row.WidthSec = (p.End - p.Start) * secPerPoint;
        if (!isGroupMember(p.Type)) {
            // The asymmetry is the fall over the rise, rounded to tenths; a rise of 0 counts as 1.
            // For example, Start 10, Apex 13 and End 20 give 7/3, so 23.3 rounds to 23, which
            // gives 2.3.
            const int rise = p.Apex - p.Start;
            const double k = static_cast<double>(p.End - p.Apex) / (rise == 0 ? 1 : rise);
            row.Asymmetry = static_cast<double>(roundHalfEven(k * 10)) / 10;
        }
        row.AreaMvs = p.Area * secPerPoint * mvPerCount;
        row.SharePct = p.Area * 100 / shareBase;
        row.Conc = ReportedConcentration(markup, i, s, table.StandardFactor);

        auto& c = row.Cells;
        c[CellNumber] = intText(i, 3);
        // Relative times are ratios to the reference apex with 3 decimals; otherwise the apex time
        // is in minutes with 2 decimals.
        c[CellTime] = relative ? cellFor(row.TimeSec / referenceSec, 8, 8, 3, false)
                               : cellFor(row.TimeSec / 60, 8, 8, 2, false);
        c[CellHeight] = cellFor(row.HeightMv, 9, 10, 3, true);
        c[CellWidth] = cellFor(row.WidthSec, 5, 7, 1, false);
        c[CellAsymmetry] = row.Asymmetry ? cellFor(*row.Asymmetry, 8, 8, 1, false) : std::string("   -    ");
        c[CellArea] = cellFor(row.AreaMvs, 9, 10, 3, true);
        c[CellShare] = cellFor(row.SharePct, 8, 8, 2, true);
        c[CellConc] = row.Conc ? concCellText(*row.Conc, decimals) : std::string("    - ");
        c[CellDeviation] = " -";
        c[CellName] = cutText(p.Name, 32);
        table.Rows.push_back(std::move(row));
    }
    return table;
}

// ---- texts and files ----

const std::string& PeakTableColumnLine() {
    return RU(" N     t,мин    h,мВ    b,с     K асс     S,мВ.с   S,%   C, 1/см3 d, %    Вещество");
}

std::string peakTableTitle(std::string_view fileName, std::string_view comment) {
    return RU("Хроматограмма ") + std::string(fileName) + " " + std::string(comment);
}

std::string summaryTableTitle(const std::vector<std::string>& fileNames) {
    std::string title = RU("Суммарная таблица ");
    for (const std::string& name : fileNames) title += name + " ";
    return cutText(title, kTitleMax);
}

std::vector<std::string> peakTableLines(std::string_view title, const std::vector<PeakTableRow>& rows) {
    std::vector<std::string> lines{blankControls(title), "", PeakTableColumnLine(), ""};
    for (const PeakTableRow& row : rows) lines.push_back(peakTableLine(row.Cells));
    return lines;
}

std::filesystem::path peakTablePath(const StartFolder& start) { return start.file("results", "tabl.txt"); }
std::filesystem::path summaryTablePath(const StartFolder& start) { return start.file("results", "tabsum.txt"); }

void WritePeakTableText(const StartFolder& start, std::string_view title, const std::vector<PeakTableRow>& rows) {
    writeLines(findNoCase(start.ensureFolder("results"), "tabl.txt"), peakTableLines(title, rows));
}

void WriteSummaryTableText(const StartFolder& start, std::string_view title, const std::vector<PeakTableRow>& rows) {
    writeLines(findNoCase(start.ensureFolder("results"), "tabsum.txt"), peakTableLines(title, rows));
}

std::string standardCommentTail(double conc1, double conc2) {
    return " Cst=" + fixedText(conc1, 7, 3) + "/" + fixedText(conc2, 7, 3);
}

std::string commentWithStandardTail(std::string_view comment, double conc1, double conc2) {
    const std::string tail = standardCommentTail(conc1, conc2);
    // When " Cst=" is absent, find returns npos, and min keeps the whole comment. Only the text
    // before the first tail is kept, so recording the standard again replaces the old tail instead
    // of adding a second one.
    std::string_view before = comment.substr(0, std::min(comment.find(" Cst="), comment.size()));
    // The tail is kept whole. A 20-character tail (two 7-wide numbers) leaves at most 108
    // characters of the comment before it, and a tail of 128 or more is itself cut.
    if (tail.size() >= kCommentMax) return cutText(tail, kCommentMax);
    return cutText(before, kCommentMax - tail.size()) + tail;
}

std::vector<std::string> substanceNames(const std::vector<std::string>& gradLines) {
    std::vector<std::string> names;
    for (const std::string& line : gradLines) {
        std::string name = cutText(parseCalibrationPoint(line).name, 32);
        if (name.empty()) continue;
        // Duplicates are found by a linear search, and the first occurrence keeps its place.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    names.push_back("?");
    return names;
}

std::vector<std::string> LoadSubstanceNames(const StartFolder& start) {
    const auto lines = readLinesIfExists(start.file("space", "grad.dat"));
    // A missing grad.dat gives an empty list, so the result is just "?".
    return substanceNames(lines ? *lines : std::vector<std::string>{});
}

// ---- the Enter sequence ----

const std::string& CompleteClippedPeaksQuestion() { return RU("Достраивать зашкаленные пики ?"); }
const std::string& NoMarkedPeaksText() { return RU("Нет отмеченных пиков."); }
const std::string& InvalidStandardPeakText() {
    return RU("Неверен номер пика стандарта. Концентрации рассчитаны по абсолютной градуировке.");
}
const std::string& PeakTableCaption() { return RU("Таблица пиков"); }
const std::string& CalculatedStatusText() { return RU("Расчет"); }

bool AsksToCompleteClippedPeaks(const ProcessingState& state) {
    // The question is asked only when the table will actually be computed (not in mode 4 and with
    // some peak) and a peak is flagged as overloaded.
    return state.ProgramMode != ModePeakTable && state.Markup.PeakCount() > 0 && HasOverloadedPeaks(state.Markup);
}

namespace {

void appendSummary(ProcessingState& state, PeakTableContent& content) {
    // Rows beyond the counter belong to an earlier list (the several-files open resets it).
    const int keep = std::clamp(state.SummaryRows, 0, static_cast<int>(content.Summary.size()));
    content.Summary.resize(static_cast<size_t>(keep));
    while (!content.SummaryFiles.empty() && content.SummaryFiles.back().FirstRow >= keep)
        content.SummaryFiles.pop_back();
    content.SummaryFiles.push_back({keep, state.Settings.FileName});
    content.Summary.insert(content.Summary.end(), content.Table.begin(), content.Table.end());
    state.SummaryRows = keep + static_cast<int>(content.Table.size());
}

}  // namespace

PeakTableResult ShowPeakTable(ProcessingState& state, PeakTableContent& content, bool completeClipped,
                              const PeakTableOutputs& outputs) {
    PeakTableResult result;
    if (state.ProgramMode == ModePeakTable) {
        result.Outcome = PeakTableOutcome::AlreadyShown;
        return result;
    }
    if (state.Markup.PeakCount() == 0) {
        result.Outcome = PeakTableOutcome::NoPeaks;
        result.Notices.push_back(NoMarkedPeaksText());
        return result;
    }

    const std::filesystem::path file = state.openFilePath();
    // Groups are closed in `state` itself before the copy, so the saved markup and the committed
    // markup both have closed groups.
    CloseGroups(state.Markup);
    // The point numbers belong to the averaging they were read at, whatever Тф was typed since.
    const int readAveragingMs = averagingForWidth(state.Chrom.SamplesPerPoint, state.Chrom.SamplingRate);
    SaveMarkup(file, state.Start, state.Chrom, state.Markup, readAveragingMs, state.View.VerticalZoom,
               &state.Chrom.Identity);
    if (outputs.SaveFigureGif) outputs.SaveFigureGif();

    // The computing works on a copy, committed when every step has succeeded.
    ProcessingState work = state;
    SubtractBaseline(work);
    if (outputs.WritePassportText) outputs.WritePassportText();
    content.NormalisedShown = false;
    // Clipped peaks are reconstructed only when the user agreed and the working markup still has
    // overloaded peaks.
    if (completeClipped && HasOverloadedPeaks(work.Markup)) result.Clipped = ReconstructClippedPeaks(work);
    ComputePeakAreas(work);
    ComputeConcentrations(work);

    PeakTable table = BuildPeakTable(work.Chrom, work.Markup, work.Settings);
    if (table.StandardPeakInvalid) result.Notices.push_back(InvalidStandardPeakText());
    if (table.InternalStandard) {
        // The tail is built from the state's own comment and is saved only when it changed. The
        // working copy takes the stored text, so the title and the file agree.
        const std::string comment = commentWithStandardTail(state.Chrom.CommentText, state.Settings.StandardConc1,
                                                            state.Settings.StandardConc2);
        if (comment != state.Chrom.CommentText) state.Chrom.CommentText = SaveComment(file, comment, &state.Chrom.Identity);
        work.Chrom.CommentText = state.Chrom.CommentText;
    }
    const std::string title = peakTableTitle(state.Settings.FileName, state.Chrom.CommentText);
    WritePeakTableText(state.Start, title, table.Rows);
    // The substance names are loaded before the commit, so a failed read of grad.dat commits
    // nothing.
    std::vector<std::string> names = LoadSubstanceNames(state.Start);

    // Only the points, UnitCode, markup, zero offset and vertical zoom are taken from `work`;
    // other changes the compute steps made to the copy are dropped.
    state.Chrom.Points = std::move(work.Chrom.Points);
    state.Chrom.UnitCode = work.Chrom.UnitCode;
    state.Markup = std::move(work.Markup);
    state.View.ZeroOffset = work.View.ZeroOffset;
    state.View.VerticalZoom = work.View.VerticalZoom;
    state.View.OverlayCount = 0;
    state.ProgramMode = ModePeakTable;

    content.Title = title;
    content.Table = std::move(table.Rows);
    content.StandardFactor = table.StandardFactor;
    content.SubstanceNames = std::move(names);

    if (state.ListMode) {
        appendSummary(state, content);
        // Before the last file of the list, the caller opens the next one and no summary is
        // written; ListIndex itself is not advanced here.
        if (state.ListIndex < state.ListCount() - 1) {
            result.Outcome = PeakTableOutcome::NextFile;
            result.NextFileIndex = state.ListIndex + 1;
            return result;
        }
        CompleteSummary(state, content);
        result.Outcome = PeakTableOutcome::SummaryShown;
        return result;
    }
    content.SummaryShown = false;
    content.Caption = PeakTableCaption();
    result.Outcome = PeakTableOutcome::TableShown;
    return result;
}

void CompleteSummary(const ProcessingState& state, PeakTableContent& content) {
    // The clamp repeats appendSummary's check, so rows and blocks from an earlier list past the
    // counter are not shown or named.
    const int rows = std::clamp(state.SummaryRows, 0, static_cast<int>(content.Summary.size()));
    content.Summary.resize(static_cast<size_t>(rows));
    std::vector<std::string> names;
    for (const auto& block : content.SummaryFiles)
        if (block.FirstRow < rows) names.push_back(block.FileName);
    content.Caption = summaryTableTitle(names);
    WriteSummaryTableText(state.Start, content.Caption, content.Summary);
    content.SummaryShown = true;
}

bool AssignSubstance(ProcessingState& state, PeakTableContent& content, int peak, std::string_view name) {
    // The markup is edited on a copy, so a throw in the rewrite leaves the state's names as they
    // were.
    if (content.SummaryShown || !state.Markup.Peaks.valid(peak)) return false;
    PeakMarkup markup = state.Markup;
    markup.Peaks[peak].Name = cutText(name, 32);
    RewritePeakTable(state, content, std::move(markup));
    return true;
}

void RewritePeakTable(ProcessingState& state, PeakTableContent& content, PeakMarkup markup) {
    // grad.dat is read with readLines, and a failure here throws before anything is computed or
    // committed.
    const auto gradLines = readLines(state.Start.file("space", "grad.dat"));
    const AreaScale scale{state.Chrom.UnitCode, state.Chrom.SignalMultiplier, state.Chrom.SamplesPerPoint,
                          state.Chrom.SamplingRate};
    ComputeConcentrations(markup, CalibrationSlots(gradLines), scale);
    PeakTable table = BuildPeakTable(state.Chrom, markup, state.Settings);
    // tabl.txt is written before the markup and rows are committed, so a failed write leaves the
    // state and the content unchanged.
    WritePeakTableText(state.Start, content.Title, table.Rows);
    state.Markup = std::move(markup);
    content.Table = std::move(table.Rows);
    content.StandardFactor = table.StandardFactor;
}

}  // namespace vk7
