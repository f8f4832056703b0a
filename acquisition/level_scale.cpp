/*
 * Lays out a channel's level image: tick positions and their labels, label left edges that keep
 * labels apart and inside the image, and the bar length for a voltage. levelLabelLefts and
 * levelBarWidth work on the geometry that levelScaleGeometry builds.
 */
#include "acquisition/level_scale.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"

namespace vk7 {

LevelScaleGeometry levelScaleGeometry(int width, int height, double fullScaleVolts) {
    LevelScaleGeometry g;
    g.width = width;
    g.height = height;
    g.pixelsPerVolt = width / kLevelFullScaleVolts;
    g.barHeight = height - 14;
    g.tickTop = height - 14;
    g.tickBottom = height - 10;
    g.labelY = height - 10;
    // The label step is fullScaleVolts over the image's full scale, taken whole, so tick i is
    // labelled i times step.
    const int64_t step = wholePart(fullScaleVolts / kLevelFullScaleVolts);
    for (int i = 0; i <= 15; ++i)
        g.ticks.push_back({static_cast<int>(roundHalfEven(g.pixelsPerVolt / 100.0 * i)), intText(i * step)});
    return g;
}

std::vector<int> levelLabelLefts(const LevelScaleGeometry& g, const std::vector<int>& widths, int gap) {
    std::vector<int> lefts(g.ticks.size());
    int limit = g.width - 1;  // the first column the label may not reach
    // Right to left, so each label knows where the next one begins: width 320, tick 307, label 20
    // wide gives min(307, 319 - 20) = 299.
    for (size_t i = g.ticks.size(); i-- > 0;) {
        const int w = i < widths.size() ? widths[i] : 0;
        lefts[i] = std::min(g.ticks[i].x, limit - w);
        limit = lefts[i] - gap;
    }
    return lefts;
}

int levelBarWidth(double volts, double pixelsPerVolt, int width) {
    const double w = std::abs(volts) * pixelsPerVolt;
    // The negated test also catches NaN and infinity: NaN gives 0, anything else the full width.
    if (!(w < width)) return std::isnan(w) ? 0 : width;
    return static_cast<int>(std::clamp<int64_t>(roundHalfEven(w), 0, width));
}

}  // namespace vk7
