/*
 * Turns a model's peak grid into an artificial chromatogram and keeps the model file and mod.dat
 * in step with it. Each grid row holds texts that peakValues reads leniently. CheckModelGrid
 * decides whether a row may be used. SetupModelInterval derives the oversampling factor, the
 * rounded interval and the point count N, and it must run before SynthesizeModel, which reads N
 * and exactIntervalMs. The model file stores t and both half-widths as fractions of the length,
 * and LoadModelFile turns them back into the texts the grid shows.
 */
#include "modelling/chromatogram_model.h"

#include <algorithm>
#include <cmath>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/number_text.h"

namespace vk7 {

ModelPeakValues peakValues(const ModelRow& row) {
    return {parseLenient(row[model_col::T]), parseLenient(row[model_col::W]), parseLenient(row[model_col::A]),
            parseLenient(row[model_col::H])};
}

std::string modelCellText(double v) { return fixedText(v, 12, 3); }

// W is in seconds and lengthSec is the model length: with a length of 600 s, W 130 s exceeds 120
// and gets " База", while W 120 does not.
std::string modelRowLabel(int r, const ModelRow& row, int lengthSec) {
    const bool base = parseLenient(row[model_col::W]) > 0.2 * lengthSec;
    return intText(r, 6) + (base ? RU(" База") : "");
}

void SetupModelInterval(ChromatogramModel& m) {
    // Interval to factor and back: 250 ms gives 4 and then 250 again. 100 ms gives 1.6, which
    // rounds to 2, so the interval becomes 125. 0 ms is clamped to factor 1, and 62.5 rounds
    // half-even to 62.
    const int64_t factor = roundHalfEven(static_cast<double>(m.ModelPointInterval) * 16 / 1000);
    m.OversamplingFactor = static_cast<int>(std::clamp<int64_t>(factor, 1, kMaxOversampling));
    m.ModelPointInterval = static_cast<int>(roundHalfEven(m.OversamplingFactor / 16.0 * 1000));
    // Seconds over the exact step: 600 s at factor 4 (250 ms) gives 2400 points. This equals
    // length × 16 / factor, the same formula maxModelLength tests.
    const int64_t n = roundHalfEven(m.ModelLength / m.exactIntervalMs() * 1000);
    m.ModelPointCount = static_cast<int>(std::clamp<int64_t>(n, 0, kMaxModelPoints));
}

void SetupModel(ChromatogramModel& m) {
    SetupModelInterval(m);
    SynthesizeModel(m);
}

// Returns a 1-based row number. Only H may be negative.
std::optional<int> CheckModelGrid(const std::vector<ModelRow>& rows) {
    // A value that does not show whole in its cell is beyond every chromatogram, and beyond
    // what the model file and the synthesis can carry exactly (its apex and four widths are
    // counted in points).
    const auto fitsCell = [](double v) { return modelCellText(v).size() <= 12; };
    for (size_t r = 0; r < rows.size(); ++r) {
        const ModelPeakValues v = peakValues(rows[r]);
        if (v.t == 0 || v.W == 0 || v.A == 0 || v.H == 0 || v.t < 0 || v.W < 0 || v.A < 0)
            return static_cast<int>(r) + 1;
        if (!fitsCell(v.t) || !fitsCell(v.W) || !fitsCell(v.A) || !fitsCell(v.H)) return static_cast<int>(r) + 1;
    }
    return std::nullopt;
}

std::string modelRowMessage(int row) { return RU("Исправьте строку ") + intText(row) + RU(" таблицы"); }

// The curve is built again at N points on every call, so changes to the rows and the length take
// effect only here.
void SynthesizeModel(ChromatogramModel& m) {
    const int n = m.ModelPointCount;
    m.ModelCurve = NumberedArray<int16_t>(n);
    const double interval = m.exactIntervalMs();
    for (const ModelRow& row : m.Rows) {
        const ModelPeakValues p = peakValues(row);
        // A row the check refuses is skipped alone; the other rows are still drawn.
        if (CheckModelGrid({row})) continue;
        // Apex point: t in minutes is turned into whole seconds, then into points. For example, t
        // 2.5 min at 250 ms gives 150 s and point 600.
        const int64_t c = roundHalfEven(roundHalfEven(p.t * 60) / interval * 1000);
        // W is split so that right / left = A: W 10 s with A 1.5 gives left 4 s and right 6 s.
        const double left = p.W / (p.A + 1);
        const double right = p.W - left;
        // Sigma in points is 0.3 of the half-width in points: 4 s at 250 ms is 16 points, so sigma
        // is 4.8.
        const double sigmaL = left / interval * 300;
        const double sigmaR = right / interval * 300;
        // H in millivolts as a share of the 32768-count full scale: 10 mV gives 0.01 / 0.15625 ×
        // 32768 ≈ 2097 counts.
        const double amp = p.H / 1000 / kModelFullScale * 32768;
        auto add = [&](int64_t i, double sigma) {
            const double d = static_cast<double>(i - c);
            // A zero sigma puts the whole height on the apex point alone.
            const double g = sigma == 0 ? (d == 0 ? 1.0 : 0.0) : std::exp(-d * d / (2 * sigma * sigma));
            int16_t& point = m.ModelCurve[static_cast<int>(i)];
            // Every addition is rounded and clamped, so overlapping peaks saturate at the 16-bit
            // limits instead of wrapping.
            point = clampToInt16(roundHalfEven(point + amp * g));
        };
        // The span is four rounded sigmas on each side, clipped to points 1..N. With sigma 4.8
        // that is 20 points. The apex belongs to the left half, and the right half starts at c +
        // 1.
        const int64_t from = std::max<int64_t>(1, c - 4 * roundHalfEven(sigmaL));
        const int64_t to = std::min<int64_t>(n, c + 4 * roundHalfEven(sigmaR));
        for (int64_t i = from; i <= std::min<int64_t>(c, n); ++i) add(i, sigmaL);
        for (int64_t i = std::max<int64_t>(c + 1, 1); i <= to; ++i) add(i, sigmaR);
    }
}

// The search starts from floor(32768.5 × factor / 16) seconds and steps down while the rounded
// point count exceeds the limit. For factor 4 this gives 8192 s, which is exactly 32768 points.
// For factor 255 it gives over 500000 s, which is then capped at 32767.
int maxModelLength(const ChromatogramModel& m) {
    const int factor = std::max(m.OversamplingFactor, 1);
    int64_t length = static_cast<int64_t>(std::floor(32768.5 * factor / 16));
    while (length > 0 && roundHalfEven(length * 16.0 / factor) > kMaxModelPoints) --length;
    return static_cast<int>(std::min<int64_t>(length, kMaxModelLengthSec));
}

std::optional<std::string> modelLengthProblem(const ChromatogramModel& m, int64_t seconds) {
    const int limit = maxModelLength(m);
    if (seconds >= 1 && seconds <= limit) return std::nullopt;
    return RU("Длина модели должна быть от 1 с до ") + fixedText(limit / 60.0, 0, 3) + RU(" мин");
}

// Minutes are rounded to whole seconds before the check. A refused length leaves the model
// untouched.
std::optional<std::string> ChangeModelLength(ChromatogramModel& m, double minutes) {
    const int64_t length = roundHalfEven(minutes * 60);
    if (auto problem = modelLengthProblem(m, length)) return problem;
    // Scaling keeps each peak at the same place relative to the length. Going from 600 to 1200 s
    // turns t 2.5 into 5.000 and W 10 into 20.000. A model of length 0 has nothing to scale. The
    // curve is not synthesised here.
    if (m.ModelLength > 0) {
        const double ratio = static_cast<double>(length) / m.ModelLength;
        for (ModelRow& row : m.Rows) {
            row[model_col::T] = modelCellText(parseLenient(row[model_col::T]) * ratio);
            row[model_col::W] = modelCellText(parseLenient(row[model_col::W]) * ratio);
        }
    }
    m.ModelLength = static_cast<int>(length);
    m.ModelModified = true;
    return std::nullopt;
}

std::string tooManyPeaksMessage() { return RU("В модели не может быть больше 255 пиков"); }

void DeleteModelRow(ChromatogramModel& m, int index) {
    if (index < 0 || index >= m.ModelPeakCount()) return;
    m.Rows.erase(m.Rows.begin() + index);
    m.ModelModified = true;
}

// A negative index is treated as 0. An index past the rows appends a copy of the last row, or a
// blank row when there are none. Otherwise the copy of the selected row goes in just before it.
std::optional<std::string> InsertModelRow(ChromatogramModel& m, int index) {
    if (m.ModelPeakCount() >= kMaxChromatogramModelPeaks) return tooManyPeaksMessage();
    if (index < 0) index = 0;
    if (index >= m.ModelPeakCount()) {
        m.Rows.push_back(m.Rows.empty() ? ModelRow{} : m.Rows.back());
    } else {
        const ModelRow copy = m.Rows[size_t(index)];
        m.Rows.insert(m.Rows.begin() + index, copy);
    }
    m.ModelModified = true;
    return std::nullopt;
}

std::optional<std::string> InsertModelPeak(ChromatogramModel& m, const ModelPeakValues& peak) {
    if (m.ModelPeakCount() >= kMaxChromatogramModelPeaks) return tooManyPeaksMessage();
    // Inserting before the first strictly later t keeps the rows in t order and places the new
    // peak after any rows with an equal t.
    auto at = std::find_if(m.Rows.begin(), m.Rows.end(),
                           [&](const ModelRow& row) { return parseLenient(row[model_col::T]) > peak.t; });
    m.Rows.insert(at, ModelRow{modelCellText(peak.t), modelCellText(peak.W), modelCellText(peak.A),
                               modelCellText(peak.H)});
    m.ModelModified = true;
    return std::nullopt;
}

int nearestModelRow(const ChromatogramModel& m, double minutes) {
    int best = -1;
    // The start distance is the model length in minutes, so a row counts only if it is nearer than
    // that. The strict < keeps the earlier row on ties.
    double distance = m.ModelLength / 60.0;
    for (int r = 0; r < m.ModelPeakCount(); ++r) {
        const double d = std::fabs(parseLenient(m.Rows[size_t(r)][model_col::T]) - minutes);
        if (d < distance) {
            distance = d;
            best = r;
        }
    }
    return best;
}

std::string modelRealText(double v) { return shortestExpText(v, kModelRealWidth); }

std::vector<std::string> modelFileLines(const ChromatogramModel& m) {
    std::vector<std::string> lines{intText(m.ModelLength), intText(m.ModelPointInterval), m.ModelTitle,
                                   modelRealText(m.ModelNoise)};
    const double length = m.ModelLength;
    for (const ModelRow& row : m.Rows) {
        const ModelPeakValues p = peakValues(row);
        const double left = p.W / (p.A + 1);
        // Four reals per row: x = t × 60 / length, a = left / length, b = right / length, and H as
        // it is. For example, 600 s, t 2.5, W 10, A 1.5 gives x 0.25, a 4/600 and b 6/600.
        for (double v : {p.t * 60 / length, left / length, (p.W - left) / length, p.H}) lines.push_back(modelRealText(v));
    }
    return lines;
}

namespace {

fs::path modelFile(const StartFolder& start, const std::string& name) {
    return findNoCase(start.folder("space"), name);
}

}  // namespace

ModelLoad LoadModelFile(const StartFolder& start, const std::string& modelName) {
    ModelLoad load;
    const auto lines = readLinesIfExists(modelFile(start, modelName), 128);
    if (!lines) {
        load.Refusal = modelName + RU(" отсутствует");
        return load;
    }
    // Lines past the end of the file read as empty, so a short file gives zeros instead of
    // failing.
    auto line = [&](size_t k) -> std::string { return k < lines->size() ? (*lines)[k] : std::string(); };
    ChromatogramModel m;
    m.ModelName = modelName;
    const int64_t length = parseLenientInt(line(0));
    // Any interval of 0 or less gives the shortest, 62 ms; one beyond 15968 ms is refused.
    const int64_t interval = std::max<int64_t>(parseLenientInt(line(1)), 0);
    m.ModelTitle = cutText(line(2), 80);
    m.ModelNoise = parseLenient(line(3));
    auto refuse = [&](const std::string& reason) {
        load.Refusal = modelName + RU(" испорчен: ") + reason;
        return load;
    };
    // The factor is checked before SetupModelInterval would clamp it, so a file with a too-large
    // interval is refused rather than silently changed.
    if (roundHalfEven(static_cast<double>(interval) * 16 / 1000) > kMaxOversampling)
        return refuse(RU("интервал точек ") + intText(interval) + RU(" мс больше 15968 мс"));
    m.ModelPointInterval = static_cast<int>(interval);
    // This runs first, so that maxModelLength uses this file's factor.
    SetupModelInterval(m);
    if (length < 1 || length > maxModelLength(m))
        return refuse(RU("длина ") + intText(length) + RU(" с вне пределов от 1 до ") + intText(maxModelLength(m)) +
                      RU(" с"));
    m.ModelLength = static_cast<int>(length);
    // Only whole groups of four after the four header lines count as peaks; a partial last group
    // is ignored.
    const size_t peaks = lines->size() >= 4 ? (lines->size() - 4) / 4 : 0;
    if (peaks > size_t(kMaxChromatogramModelPeaks)) return refuse(RU("в модели больше 255 пиков"));
    for (size_t k = 0; k < peaks; ++k) {
        const double x = parseLenient(line(4 + 4 * k)), a = parseLenient(line(5 + 4 * k));
        const double b = parseLenient(line(6 + 4 * k)), h = parseLenient(line(7 + 4 * k));
        // This is the inverse of modelFileLines: t = length × x / 60, W = (a + b) × length, A = b
        // / a, or 0 when a ≤ 0.
        m.Rows.push_back(ModelRow{modelCellText(length * x / 60), modelCellText((a + b) * length),
                                  modelCellText(a > 0 ? b / a : 0), modelCellText(h)});
    }
    // Runs again now that the length is set, so that N is counted for it. The curve is left for
    // SetupModel.
    SetupModelInterval(m);
    load.Model = std::move(m);
    return load;
}

void SaveModelFile(const StartFolder& start, ChromatogramModel& m) {
    const fs::path space = start.ensureFolder("space");
    // ModelModified is cleared only after writeLines returns, so a write that throws leaves it
    // set.
    writeLines(findNoCase(space, m.ModelName), modelFileLines(m));
    m.ModelModified = false;
}

ModelNameChoice modelNameFromChosenPath(const StartFolder& start, const fs::path& chosen) {
    ModelNameChoice c;
    if (!isDirectlyInFolder(chosen, start.folder("space"))) {
        c.Refusal = RU("Файл модели должен находиться в папке space");
        return c;
    }
    std::string name = textFromPath(chosen.filename());
    auto endsWithMod = [](const std::string& s) {
        if (s.size() < 4) return false;
        std::string tail = s.substr(s.size() - 4);
        for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return tail == ".mod";
    };
    // The name check runs after ".mod" is appended: "peak" becomes "peak.mod", while a bare ".mod"
    // is 4 characters long and is refused.
    if (!endsWithMod(name)) name += ".mod";
    if (name.size() <= 4 || name.size() > kMaxModelNameChars) {
        c.Refusal = RU("Имя файла модели должно содержать от 1 до 80 знаков");
        return c;
    }
    c.Name = name;
    return c;
}

std::string readCurrentModelName(const StartFolder& start) {
    const auto lines = readLinesIfExists(start.file("space", "mod.dat"), kMaxModelNameChars);
    // Gives an empty result both for a missing file and for an empty one.
    return lines && !lines->empty() ? (*lines)[0] : std::string();
}

void writeCurrentModelName(const StartFolder& start, const std::string& name) {
    writeLines(findNoCase(start.ensureFolder("space"), "mod.dat"), {name});
}

}  // namespace vk7
