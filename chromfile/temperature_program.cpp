#include "chromfile/temperature_program.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/number_text.h"

namespace vk7 {

namespace {

// A programme number: at most 4 characters, read leniently (empty gives 0), and kept within
// what 4 plain digits can say (-999 .. 9999) so that "9e99" cannot wrap around; sums of
// eleven such numbers stay far inside int.
int boundedNumber(std::string_view text) { return static_cast<int>(std::clamp<int64_t>(parseLenientInt(text), -999, 9999)); }
int programNumber(std::string_view text) { return boundedNumber(text.substr(0, 4)); }
// A rate is a real number ("2.5", "0.5", "12.5") in the same 4 characters, 0 or less being no
// rate; a positive one is kept within what 4 plain digits can say (.001 .. 9999), so that a
// ramp of "1e-9" cannot outgrow int: five ramps of at most 10998 degrees stay inside it.
double programRate(std::string_view text) {
    const double rate = parseLenient(text.substr(0, 4));
    return rate > 0 ? std::clamp(rate, 0.001, 9999.0) : 0.0;
}

bool isRateItem(std::string_view item) { return item.find('/') != std::string_view::npos; }

std::string_view upTo(std::string_view text, char stop) {
    size_t p = text.find(stop);
    return p == std::string_view::npos ? text : text.substr(0, p);
}

struct Hold {
    int temperature = 0;
    int minutes = 0;
};

// A hold "Tg-mm": the temperature from the start up to the "g", the minutes after the "-"
// that follows the "g", so that a minus before either number is its sign ("-30g-15m",
// "50g--5m"). Without a "g" the minutes follow the first "-" after the first character.
Hold readHold(std::string_view item) {
    const size_t g = item.find('g');
    const size_t dash = item.find('-', g == std::string_view::npos ? 1 : g + 1);
    Hold h;
    h.temperature = programNumber(upTo(item, 'g'));
    if (dash != std::string_view::npos) h.minutes = programNumber(upTo(item.substr(dash + 1), 'm'));
    return h;
}

// The word between the first and the second blank.
std::string_view secondWord(std::string_view text) {
    size_t first = text.find(' ');
    if (first == std::string_view::npos) return {};
    std::string_view rest = text.substr(first + 1);
    return upTo(rest, ' ');
}

}  // namespace

TemperatureProgram ParseTemperatureProgram(std::string_view text, int durationSec) {
    TemperatureProgram p;
    const double durationMin = durationSec / 60.0;
    const int durationRounded = static_cast<int>(roundHalfEven(durationMin));

    size_t colon = text.find(':');
    std::string_view itemsText = colon == std::string_view::npos ? text : text.substr(colon + 1);

    std::vector<std::string_view> items;
    size_t pos = 0;
    while (pos <= itemsText.size() && items.size() < size_t(TemperatureProgram::kMaxItems)) {
        size_t semi = itemsText.find(';', pos);
        std::string_view item =
            trimBlanks(itemsText.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
        if (!item.empty()) items.push_back(item);
        if (semi == std::string_view::npos) break;
        pos = semi + 1;
    }

    if (items.empty()) {
        const int t = boundedNumber(secondWord(text));
        p.FinalTemperature = t;
        p.TempProgramTemps[0] = p.TempProgramTemps[1] = t;
        p.TempProgramTimes[0] = 0;
        p.TempProgramTimes[1] = std::max(0, durationRounded);
        p.TempProgramCount = 1;
        return p;
    }

    int i = 0;
    double rate = 0;
    bool afterHold = false;
    for (size_t k = 0; k < items.size(); ++k) {
        const std::string_view item = items[k];
        if (isRateItem(item)) {
            // A rate leads from one hold to the next: one with no hold before it or right
            // after it has nothing to lead between and is ignored.
            if (i == 0 || k + 1 == items.size() || isRateItem(items[k + 1])) continue;
            rate = programRate(upTo(item, 'g'));
            afterHold = false;
        } else {
            const Hold h = readHold(item);
            // Right after another hold the temperature steps at the end of that hold: the
            // step takes a point of its own, the first hold keeping its end point.
            if (afterHold) ++i;
            p.TempProgramTemps[i] = p.TempProgramTemps[i + 1] = h.temperature;
            if (i > 0 && rate > 0)
                p.TempProgramTimes[i] =
                    p.TempProgramTimes[i - 1] + static_cast<int>(roundHalfEven((h.temperature - p.TempProgramTemps[i - 1]) / rate));
            if (i > 0) p.TempProgramTimes[i] = std::max(p.TempProgramTimes[i], p.TempProgramTimes[i - 1]);
            p.TempProgramTimes[i + 1] = std::max(p.TempProgramTimes[i] + h.minutes, p.TempProgramTimes[i]);
            rate = 0;
            afterHold = true;
        }
        ++i;
    }

    // Rates alone hold no temperature: the programme is a flat line at 0, as an item
    // without a number would give.
    const int n = std::max(i, 1);
    if (durationMin > p.TempProgramTimes[n]) p.TempProgramTimes[n] = durationRounded;
    p.TempProgramTimes[n] = std::max(p.TempProgramTimes[n], p.TempProgramTimes[n - 1]);
    p.TempProgramTemps[n] = p.TempProgramTemps[n - 1];
    p.FinalTemperature = p.TempProgramTemps[n];
    p.TempProgramCount = n;
    return p;
}

}  // namespace vk7
