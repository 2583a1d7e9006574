#include "engine/voix/AmpEnv.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

float envTimeSeconds(float v)
{
    return v <= 0.0f ? 0.0005f : 0.0005f * std::pow(20000.0f, std::min(v, 127.0f) / 127.0f);
}

namespace
{
// -60 dB over the time; 0 (instant) when shorter than one sample.
float sixtyDbFactor(double seconds, double rate)
{
    const double samples = seconds * rate;
    return samples < 1.0 ? 0.0f : (float)std::exp(-6.9078 / samples);
}
} // namespace

void AmpEnv::setTimes(float atk, float hold, float dec, float rel, double samplesPerSixteenth)
{
    // Control points come every few samples; the laws change only when a knob or the tempo does.
    const std::array<double, 5> asked{atk, hold, dec, rel, samplesPerSixteenth};
    if (asked == timesAsked) return;
    timesAsked = asked;
    const double attackSamples = envTimeSeconds(atk) * sampleRate;
    attackIncrement = attackSamples < 1.0 ? 1.0f : (float)(1.0 / attackSamples);

    const int index = std::clamp((int)(std::clamp(hold, 0.0f, 127.0f) / 127.0f * 14.0f), 0, 13);
    const int sixteenths = kHoldCrans[(size_t)index];
    holdLength = sixteenths < 0 ? -1 : (int)std::lround(sixteenths * samplesPerSixteenth);

    decayInfinite = dec >= 127.0f;
    releaseInfinite = rel >= 127.0f;
    decayFactor = sixtyDbFactor(envTimeSeconds(dec), sampleRate);
    releaseFactor = sixtyDbFactor(envTimeSeconds(rel), sampleRate);
}

} // namespace ulvex
