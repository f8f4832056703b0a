/*
 * Reads the instrument regime from regim.dat and rsv.dat, builds a model chromatogram's 20-word
 * header and dated comment, lists and checks the sections under the data folder, and writes the
 * model as a new numbered .HRM file. WriteModelAsChromatogram ties these together. It refuses with
 * a message before touching the disk, then lays out the header, the oversampled noisy points, the
 * comment bytes and the point interval, and hands the bytes to writeUnderNextNumber.
 */
#include "modelling/model_chromatogram.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "chromfile/chromatogram_file.h"
#include "chromfile/chromatogram_numbering.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "common/files.h"
#include "common/number_text.h"

namespace vk7 {

ModelRegime readModelRegime(const StartFolder& start) {
    ModelRegime r;
    if (const auto lines = readLinesIfExists(start.file("space", "regim.dat"))) {
        for (size_t k = 1; k <= 21; k += 2) {
            if (k > lines->size()) break;
            const int64_t v = parseLenientInt((*lines)[k - 1]);
            // Keeps the low 16 bits as a signed word: 70000 becomes 4464, and -1 stays -1.
            r.Line[k] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v) & 0xFFFF));
        }
    }
    if (const auto lines = readLinesIfExists(start.file("space", "rsv.dat"))) {
        // A file shorter than 14 lines gives R = 0, which WriteModelAsChromatogram refuses.
        r.ChannelR = lines->size() >= 14 ? parseLenient((*lines)[13]) : 0;
        if (lines->size() >= 18) r.Section = std::string(trimBlanks((*lines)[17]));
    }
    return r;
}

std::array<int16_t, 20> modelHeader(const ModelRegime& regime, int commentLength) {
    std::array<int16_t, 20> h{};
    const auto& l = regime.Line;
    h[hw::Rate] = 16;
    h[hw::Detector] = l[1];
    h[hw::Gas] = l[5];
    h[hw::Column] = l[7];
    h[hw::Temperature] = l[9];
    h[hw::Field5] = l[11];
    h[hw::Field6] = l[17];
    h[hw::Field7] = l[19];
    h[hw::Field8] = l[21];
    // The natural log of R in thousandths, truncated: R = 10 gives 2302. R of 0 or less gives 0
    // without taking the log.
    h[hw::LogR] = regime.ChannelR > 0 ? clampToInt16(wholePart(std::log(regime.ChannelR) * 1000)) : int16_t(0);
    h[hw::Multiplier] = 1;
    h[hw::Reserved] = 0;
    h[hw::Sm] = 4;
    h[hw::Gain] = 4;
    h[hw::CommentLength] = static_cast<int16_t>(commentLength);
    h[hw::Field15] = l[13];
    h[hw::Field16] = l[15];
    return h;  // w17 unit x 1, w18 no stored markup, w19 0
}

std::string modelComment(const LocalDateTime& t) {
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + intText(v); };
    return two(t.day) + "." + two(t.month) + "." + intText(t.year) + " " + two(t.hour) + ":" + two(t.minute) +
           RU(" Модель");
}

std::vector<std::string> ListDataSections(const StartFolder& start) {
    std::vector<std::string> sections;
    std::error_code ec;
    const fs::path data = start.folder("data");
    // A missing or unreadable data folder ends the loop with an empty list instead of throwing; an
    // entry whose type can't be read is skipped.
    for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dirEc;
        if (!it->is_directory(dirEc)) continue;
        const std::string name = textFromPath(it->path().filename());
        if (name.empty() || name == "." || name == ".." || name.size() > 16) continue;
        sections.push_back(name);
    }
    std::sort(sections.begin(), sections.end());
    return sections;
}

bool isDataSection(const StartFolder& start, const std::string& section) {
    // The name is checked before any disk access, so it can only be a single entry directly under
    // data; any filesystem error counts as not a section.
    if (section.empty() || section == "." || section == ".." || section.size() > 16) return false;
    if (section.find_first_of("/\\") != std::string::npos) return false;
    std::error_code ec;
    return fs::is_directory(findNoCase(start.folder("data"), section), ec);
}

int modelNoiseCounts(double noiseMv) {
    // Written as !(noiseMv > 0) so that NaN, zero and negatives all give no noise. A noise of
    // kModelFullScale*1000 mV gives 32768 counts, and the result is capped at 65536.
    if (!(noiseMv > 0)) return 0;
    return static_cast<int>(std::min<int64_t>(roundHalfEven(noiseMv / kModelFullScale / 1000 * 32768), 65536));
}

namespace {

// The bytes in a new temporary of `folder` (a name no reader takes for a chromatogram),
// then given the next free number: a name taken meanwhile moves on to the next.
fs::path writeUnderNextNumber(const fs::path& folder, const std::string& bytes) {
    const auto next = [&folder] {
        std::string name = "H";
        name += intText(NextChromatogramNumber(folder, 'A'));
        return folder / (name + "A.HRM");
    };
    PendingRewrite file(next(), bytes);
    // Each attempt recomputes the next free number, so a name taken meanwhile is passed over;
    // after 1000 refusals it throws with an EEXIST reason.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path target = next();
        if (file.commitAsNew(target)) return target;
    }
    throw IoError("number", pathForMessage(folder), systemReason(EEXIST));
}

}  // namespace

ModelWrite WriteModelAsChromatogram(const StartFolder& start, const ChromatogramModel& m, const std::string& section,
                                    double noiseMv, const ModelRegime& regime, const LocalDateTime& now,
                                    std::mt19937& random) {
    ModelWrite w;
    if (!isDataSection(start, section)) {
        w.Refusal = RU("Выберите раздел для размещения хроматограммы");
        return w;
    }
    if (!(regime.ChannelR > 0)) {
        w.Refusal = RU("Неверное значение R (строка 14 файла rsv.dat)");
        return w;
    }
    if (m.ModelPointCount < 3 || m.ModelCurve.count() < m.ModelPointCount) {
        w.Refusal = RU("Модель слишком коротка для записи");
        return w;
    }
    // The comment is cut first because its length goes into the header and must equal the number
    // of bytes appended after the points.
    const std::string comment = cutText(modelComment(now), kMaxCommentChars);
    const std::array<int16_t, 20> header = modelHeader(regime, static_cast<int>(comment.size()));
    std::vector<int16_t> words(header.begin(), header.end());
    const int na = modelNoiseCounts(noiseMv);
    // Noise is an offset from 0 to na - 1: na = 5 adds 0 to 4. With na = 0 the distribution is
    // never drawn, so random is left unchanged.
    std::uniform_int_distribution<int> noise(0, std::max(na - 1, 0));
    words.reserve(words.size() + size_t(m.ModelPointCount) * size_t(m.OversamplingFactor) + comment.size() + 1);
    // Points 1 to ModelPointCount are each repeated OversamplingFactor times: 100 points at factor
    // 4 give 400 data words after the 20 header words.
    for (int p = 1; p <= m.ModelPointCount; ++p)
        for (int k = 0; k < m.OversamplingFactor; ++k)
            words.push_back(clampToInt16(int64_t(m.ModelCurve[p]) + (na > 0 ? noise(random) : 0)));
    // Bytes are widened through uint8_t so Windows-1251 letters above 127 become words 128 to 255,
    // not negative; the point interval follows as the last word.
    for (char c : comment) words.push_back(static_cast<int16_t>(static_cast<uint8_t>(c)));
    words.push_back(static_cast<int16_t>(m.ModelPointInterval));
    w.File = writeUnderNextNumber(findNoCase(start.folder("data"), section), wordsToBytes(words));
    return w;
}

}  // namespace vk7
