/*
 * Builds the shared 4097-entry sine table at static initialisation, its last entry repeating the
 * first.
 */
#include "engine/dsp/DspCommon.h"

namespace ulvex
{

namespace
{
std::array<float, 4097> buildSine()
{
    std::array<float, 4097> t{};
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = (float)std::sin(kTwoPi * (double)(i % 4096) / 4096.0);
    return t;
}
} // namespace

const std::array<float, 4097> kSineCycles = buildSine();

} // namespace ulvex
