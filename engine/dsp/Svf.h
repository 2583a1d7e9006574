#pragma once

#include <algorithm>
#include <cmath>

namespace ulvex
{

// Coefficients of a trapezoidal (topology-preserving) two-pole state-variable stage.
struct SvfCoeffs
{
    float g = 0, k = 2, a1 = 1, a2 = 0, a3 = 0;
};

inline SvfCoeffs svfCoeffs(float g, float k)
{
    SvfCoeffs c;
    c.g = g;
    c.k = k;
    c.a1 = 1.0f / (1.0f + g * (g + k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    return c;
}

// g = tan(pi f / sampleRate) with f kept inside [10 Hz, 0.49 * sampleRate].
inline float svfGain(double hz, double sampleRate)
{
    const double f = std::clamp(hz, 10.0, 0.49 * sampleRate);
    return (float)std::tan(3.141592653589793 * f / sampleRate);
}

// One step of a stage for a float or a register of floats (the lanes then do exactly the float's
// operations): v1 is the band-pass output, v2 the low-pass; the state (ic1, ic2) moves on.
template <typename T, typename C> inline void svfPas(T& ic1, T& ic2, T v0, const C& c, T& v1, T& v2)
{
    const T v3 = v0 - ic2;
    v1 = c.a1 * ic1 + c.a2 * v3;
    v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
}

struct SvfStage
{
    float ic1 = 0.0f, ic2 = 0.0f;

    void reset() { ic1 = ic2 = 0.0f; }

    // Returns the band-pass output.
    float band(float v0, const SvfCoeffs& c)
    {
        float v1, v2;
        svfPas(ic1, ic2, v0, c, v1, v2);
        return v1;
    }

    // Returns the low-pass output; hp receives the high-pass output.
    float process(float v0, const SvfCoeffs& c, float& hp)
    {
        float v1, v2;
        svfPas(ic1, ic2, v0, c, v1, v2);
        hp = v0 - c.k * v1 - v2;
        return v2;
    }
};

} // namespace ulvex
