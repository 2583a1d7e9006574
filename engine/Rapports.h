#pragma once

#include <array>

namespace ulvex
{

// The 32 ratios of frequency law 1, shared by the FM machines and the knob texts.
extern const std::array<float, 32> kRatios;
extern const std::array<const char*, 32> kRatioLabels;

// The ratio a knob value (0..127) selects.
int ratioIndex(float value);
// The choice a knob value selects among count: trunc(v/127 * count) capped at count - 1.
int choiceIndexOf(float value, int count);

} // namespace ulvex
