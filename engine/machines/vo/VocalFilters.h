#pragma once

#include <array>
#include <cmath>

namespace ulvex::vorom
{

// N constant-peak band-pass biquads side by side, kept as arrays so the per-sample loop runs
// over all bands at once.
template <int N> struct BandPassBank
{
    std::array<float, N> b0{}, a1{}, a2{}, z1{}, z2{};

    // alpha = sin(w) / qDivisor; the peak gain is 1.
    void design(int i, double hz, double sampleRate, double qDivisor)
    {
        const double w = 6.283185307179586 * std::fmin(hz, 0.45 * sampleRate) / sampleRate;
        const double alpha = std::sin(w) / qDivisor;
        const double a0 = 1.0 + alpha;
        b0[(size_t)i] = (float)(alpha / a0);
        a1[(size_t)i] = (float)(-2.0 * std::cos(w) / a0);
        a2[(size_t)i] = (float)((1.0 - alpha) / a0);
    }
    void clear()
    {
        z1.fill(0.0f);
        z2.fill(0.0f);
    }
    // Runs x through every band; y receives each band's output.
    void run(float x, float* y)
    {
        for (int i = 0; i < N; ++i)
        {
            const float out = b0[(size_t)i] * x + z1[(size_t)i];
            z1[(size_t)i] = z2[(size_t)i] - a1[(size_t)i] * out;
            z2[(size_t)i] = -b0[(size_t)i] * x - a2[(size_t)i] * out;
            y[i] = out;
        }
    }
};

// Rounds to one of q levels per unit, halves away from zero.
inline float quantiseLevels(float x, float q)
{
    return std::round(x * q) / q;
}

// Levels per unit of the GRIT knob: 2048 at 0 down to 32 at 127.
inline float gritLevels(float grit)
{
    return 0.5f * std::exp2(12.0f - 6.0f * std::fmin(127.0f, std::fmax(0.0f, grit)) / 127.0f);
}

} // namespace ulvex::vorom
