#pragma once

#include <cmath>

namespace ulvex
{

// PolyBLEP residual around a phase wrap of width dt.
inline float blep(float p, float dt)
{
    if (p < dt)
    {
        const float x = p / dt;
        return 2.0f * x - x * x - 1.0f;
    }
    if (p > 1.0f - dt)
    {
        const float x = (p - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }
    return 0.0f;
}

inline float wrap01(float p)
{
    return p >= 1.0f ? p - 1.0f : p;
}

inline float blepSaw(float p, float dt)
{
    return 2.0f * p - 1.0f - blep(p, dt);
}

inline float blepSquare(float p, float dt)
{
    return (p < 0.5f ? 1.0f : -1.0f) + blep(p, dt) - blep(wrap01(p + 0.5f), dt);
}

inline float blepPulse(float p, float w, float dt)
{
    return (p < w ? 1.0f : -1.0f) + blep(p, dt) - blep(wrap01(p + (1.0f - w)), dt);
}

inline float sine01(float p)
{
    return std::sin(6.2831853f * p);
}

// One oscillator of a bank: increment and amplitude glide linearly through each control block.
struct BankOsc
{
    double phase = 0.0; // double keeps low notes in tune over long notes
    float inc = 0.0f, amp = 0.0f, incStep = 0.0f, ampStep = 0.0f;
    int remaining = 0;

    // Targets outside (0, 0.5) silence the oscillator; `upperLimit` false keeps only the lower test.
    // The glide takes n samples; `atOnce` (a new note) starts on the target instead.
    void target(float targetInc, float targetAmp, int n, bool upperLimit = true, bool atOnce = false)
    {
        if (targetInc <= 0.0f || (upperLimit && targetInc >= 0.5f))
        {
            targetInc = 0.0f;
            targetAmp = 0.0f;
        }
        if (atOnce || n < 1)
        {
            inc = targetInc;
            amp = targetAmp;
            incStep = ampStep = 0.0f;
            remaining = 0;
            return;
        }
        const float inv = 1.0f / (float)n;
        incStep = (targetInc - inc) * inv;
        ampStep = (targetAmp - amp) * inv;
        remaining = n;
    }
    void step()
    {
        if (remaining <= 0) return;
        inc += incStep;
        amp += ampStep;
        --remaining;
    }
    float p() const { return (float)phase; }
    bool sounds() const { return amp > 1e-6f && inc > 0.0f; }
    void advance()
    {
        phase += inc;
        if (phase >= 1.0) phase -= std::floor(phase);
    }
    void reset() { *this = BankOsc{}; }
};

// A chord note from a PCH knob: 0 off, 1..49 equal-tempered -24..+24 semitones, 50 up just ratios.
float decodePitch(float v);

} // namespace ulvex
