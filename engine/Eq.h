/*
 * Holds the track's peaking equaliser and its sample-rate reducer. PeakingEq maps knob values to a
 * frequency and a gain and designs one set of biquad coefficients, which an EqState then runs as
 * per-channel filter memory, either a block in place or one sample at a time. Reducer holds each
 * sample it takes until its phase, stepped by the value from reducerIncrement, reaches 1 again.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace ulvex
{

// Peaking biquad with Q = 1, run in transposed direct form II.
struct PeakingEq
{
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    bool bypass = true;

    // eqf 0..127 spans 30 Hz .. 16 kHz; eqg -64..63 spans -36 .. +36 dB.
    static float frequencyFor(float eqf, double sampleRate)
    {
        // eqf 0 gives 30 Hz, 127 gives about 16 kHz, and 63.5 gives 30 times the square root of
        // 533.333, about 693 Hz.
        const float f = 30.0f * std::pow(533.333f, std::clamp(eqf, 0.0f, 127.0f) / 127.0f);
        // The cap keeps the centre below Nyquist. At 32 kHz, for example, 16 kHz becomes 14.4 kHz.
        return std::min(f, (float)(0.45 * sampleRate));
    }
    // eqg -64 gives -36 dB and 63 gives about +35.4 dB. Only the top is capped, so values below
    // -64 go further down.
    static float gainDbFor(float eqg) { return std::min(36.0f * eqg / 64.0f, 36.0f); }

    void design(float hz, float db, double sampleRate)
    {
        bypass = std::abs(db) < 0.01f;
        // A bypassed design keeps the old coefficients, and EqState passes samples through
        // untouched.
        if (bypass) return;
        const double w0 = 6.283185307179586 * hz / sampleRate;
        const double alpha = std::sin(w0) / 2.0;
        const double a = std::pow(10.0, db / 40.0);
        const double c = std::cos(w0);
        const double a0 = 1.0 + alpha / a;
        b0 = (float)((1.0 + alpha * a) / a0);
        b1 = (float)(-2.0 * c / a0);
        b2 = (float)((1.0 - alpha * a) / a0);
        // In a peaking biquad the feedback a1 equals b1, since both are -2cos(w0)/a0.
        a1 = b1;
        a2 = (float)((1.0 - alpha / a) / a0);
    }
};

struct EqState
{
    float z1 = 0, z2 = 0;
    void reset() { z1 = z2 = 0; }
    void processBlock(const PeakingEq& q, float* x, int n)
    {
        if (q.bypass) return;
        // The state is held in locals for the loop and written back once at the end.
        float a = z1, b = z2;
        for (int i = 0; i < n; ++i)
        {
            const float in = x[i];
            const float y = q.b0 * in + a;
            a = q.b1 * in - q.a1 * y + b;
            b = q.b2 * in - q.a2 * y;
            x[i] = y;
        }
        z1 = a;
        z2 = b;
    }
    float process(const PeakingEq& q, float x)
    {
        if (q.bypass) return x;
        const float y = q.b0 * x + z1;
        z1 = q.b1 * x - q.a1 * y + z2;
        z2 = q.b2 * x - q.a2 * y;
        return y;
    }
};

// Sample-and-hold rate reduction: srr 0 keeps every sample, 127 about 2800 Hz.
inline float reducerIncrement(float srr, double sampleRate)
{
    if (srr <= 0.0f) return 1.0f;
    // At 48 kHz, srr 127 gives 2800/48000, about 0.058, so each sample is held for roughly 17
    // samples. The min keeps the increment at 1 or below when the rate is itself under 2800 Hz.
    return std::min(1.0f, (float)std::pow(2800.0 / sampleRate, std::min(srr, 127.0f) / 127.0));
}

struct Reducer
{
    float phase = 1.0f, held = 0.0f;
    void reset()
    {
        phase = 1.0f; // the first sample is taken at once
        held = 0.0f;
    }
    float process(float x, float increment)
    {
        if (phase >= 1.0f)
        {
            phase -= 1.0f; // the increment never exceeds 1, so one step back is enough
            held = x;
        }
        phase += increment;
        return held;
    }
};

} // namespace ulvex
