#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace ulvex
{

constexpr double kTwoPi = 6.283185307179586;

inline float clampKnob(float v)
{
    return std::clamp(v, 0.0f, 127.0f);
}

// A knob's normalised value n(v): clamp(v, 0, 127) / 127.
inline float knobUnit(float v)
{
    return clampKnob(v) / 127.0f;
}

// TUNE knob: 64 is centre, the ends are +-100 cents.
inline float tuneRatio(float tune)
{
    float t = (tune - 64.0f) / 64.0f;
    t = std::min(t, 1.0f);
    if (tune <= 0.0f) t = -1.0f;
    return std::exp2(t * 100.0f / 1200.0f);
}

// tanh to within 1e-4, never beyond +-1, at a fraction of the library's cost (a [7/6] Pade form).
// The form itself, for x within +-4.97; T is a float or a register of floats.
template <typename T> inline T tanhPade(T x)
{
    const T x2 = x * x;
    const T num = x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)));
    const T den = 135135.0f + x2 * (62370.0f + x2 * (3150.0f + 28.0f * x2));
    return num / den;
}

inline float fastTanh(float x)
{
    return std::clamp(tanhPade(std::clamp(x, -4.97f, 4.97f)), -1.0f, 1.0f);
}

// One turn of a sine in 4096 steps, plus the first step again so a read never wraps.
extern const std::array<float, 4097> kSineCycles;

// sin(2 pi x) for x in cycles (|x| below 500000): a table read with linear interpolation, error
// below 3e-7. Cheaper than the library's sinf, and shorter in latency for operators that feed
// each other sample by sample.
inline float sinCycles(float x)
{
    float t = x * 4096.0f;
    // A runaway phase (a modulation gone to infinity or NaN under hostile automation) reads the
    // table's start instead of converting out of the integer range.
    if (!(std::abs(t) < 2.0e9f)) t = 0.0f;
    int i = (int)t;
    if (t < (float)i) --i;
    const float f = t - (float)i;
    const float* s = kSineCycles.data() + (i & 4095);
    return s[0] + f * (s[1] - s[0]);
}

inline float noteToHz(float note)
{
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

// The instrument's one noise source: xorshift32 mapped to [-1, 1).
struct Xorshift32
{
    uint32_t x;
    explicit Xorshift32(uint32_t seed) : x(seed) {}
    float next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return (float)(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
};

} // namespace ulvex
