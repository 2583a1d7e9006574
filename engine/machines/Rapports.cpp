/*
 * Holds the 32 frequency ratios of law 1 and their texts, matched index for index, and
 * ratioIndex(), which maps a knob value onto one of them.
 */
#include "engine/machines/Rapports.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

const std::array<float, 32> kRatios = {
    0.25f, 0.333333f, 0.5f, 0.666667f, 0.75f, 1.0f,      1.25f, 1.333333f, 1.414214f, 1.5f,      1.666667f,
    2.0f,  2.25f,     2.5f, 2.828427f, 3.0f,  3.141593f, 3.5f,  4.0f,      4.5f,      5.0f,      5.656854f,
    6.0f,  7.0f,      8.0f, 9.0f,      10.0f, 11.0f,     12.0f, 14.0f,     16.0f,     22.627417f};

const std::array<const char*, 32> kRatioLabels = {"1/4",  "1/3", "1/2", "2/3", "3/4", "1",    "5/4",  "4/3",
                                                  "1.41", "3/2", "5/3", "2",   "9/4", "5/2",  "2.83", "3",
                                                  "3.14", "7/2", "4",   "9/2", "5",   "5.66", "6",    "7",
                                                  "8",    "9",   "10",  "11",  "12",  "14",   "16",   "22.6"};

int ratioIndex(float value)
{
    // Rounds v/127*31 to the nearest step: 20 gives 5, 64 gives 16 and 127 gives 31. Zero and
    // negative values give 0, and values above 127 give 31.
    if (value <= 0.0f) return 0;
    const float v = std::min(value, 127.0f);
    return std::clamp((int)std::lround(v / 127.0f * 31.0f), 0, 31);
}

} // namespace ulvex
