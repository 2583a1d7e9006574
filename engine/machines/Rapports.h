#pragma once

#include <array>

namespace ulvex
{

// The 32 ratios of frequency law 1, shared by the FM machines and the knob texts.
extern const std::array<float, 32> kRatios;
extern const std::array<const char*, 32> kRatioLabels;

// The ratio a knob value (0..127) selects.
int ratioIndex(float value);
// The choice a knob value selects among count: trunc(v/127 * count) capped at count - 1. Inline:
// control points read a dozen of them.
inline int choiceIndexOf(float value, int count)
{
    if (count <= 0) return 0;
    // Written out so that a NaN passes through as it always has.
    const float v = value < 0.0f ? 0.0f : (127.0f < value ? 127.0f : value);
    const int index = (int)(v / 127.0f * (float)count);
    return index < count - 1 ? index : count - 1;
}

} // namespace ulvex
