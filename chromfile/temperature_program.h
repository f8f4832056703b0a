// The temperature programme of the passport's temperature row: points of time in minutes and
// temperature (below zero too), drawn over the plot and read by its ruler.
#pragma once

#include <array>
#include <string_view>

namespace vk7 {

struct TemperatureProgram {
    // Eleven items at most; each hold right after another adds a point for the step between
    // them, so eleven holds take 22 points.
    static constexpr int kMaxItems = 11;
    static constexpr int kMaxPoints = 2 * kMaxItems;
    std::array<int, kMaxPoints> TempProgramTimes{};  // minutes, never decreasing
    std::array<int, kMaxPoints> TempProgramTemps{};
    int TempProgramCount = 0;  // number of the last point: points 0..count are valid
    int FinalTemperature = 0;
};

// Parses "prefix: 50g-5m;10g/m;200g-10m" (holds "Tg-mm", rates with "/") or, with no items,
// the isothermal temperature in the text's second word. A hold's temperature may have a sign
// ("-30g-15m"), a rate may be fractional ("2.5g/m"); two holds with no rate between them give
// a step at the end of the first. `durationSec` is the length of the chromatogram; the last
// point is moved out to it when the programme ends earlier.
TemperatureProgram ParseTemperatureProgram(std::string_view text, int durationSec);

}  // namespace vk7
