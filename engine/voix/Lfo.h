#pragma once

#include "engine/dsp/DspCommon.h"

#include <cmath>

namespace ulvex
{

enum LfoTrigMode : int
{
    kLfoFree = 0,
    kLfoTrigMode,
    kLfoHold,
    kLfoOne,
    kLfoHalf
};

// The shape of wave w (0..10, TRI..RND) at phase p in [0, 1]; RND reads `random`.
float lfoShape(int wave, float p, float random);

// Phase increment per sample: one cycle lasts 512 / (spd * 2^mult) beats.
double lfoIncrement(float spd, int mult, float bpm, double sampleRate);

// One of the track's three block-rate LFOs.
class Lfo
{
public:
    struct Settings
    {
        int trigMode = kLfoFree, wave = 0, mult = 0;
        float spd = 0, intl = 0, depth = 0, bpm = 120;
    };

    void reset();
    void trig();
    // Takes these settings at the current phase (a new segment draws a new random value).
    void prend(const Settings& s);
    // The output at the current phase with the settings taken; reading twice gives the same value.
    float valeur() const;
    // Moves on n samples at the settings last read.
    void avance(double sampleRate, int n);

private:
    float shapeNow(int wave) const;
    void redraw() { random = rng.next(); }

    Settings settings;
    // The increment for the settings it was worked out from: they rarely move between control points.
    double increment = 0.0, rateVu = 0.0;
    float spdVu = -1.0f, bpmVu = -1.0f;
    int multVu = -1;
    double phase = 0.0, gatePhase = 0.0;
    bool running = true; // ONE and HALF stop at their end
    bool holding = false;
    float held = 0.0f;
    float random = 0.0f;
    int lastSegment = 0;
    Xorshift32 rng{2654435769u};
};

// Read and moved on at every control point of every track: inline, as the track's loop over
// its three LFOs runs them.
inline void Lfo::prend(const Settings& s)
{
    if (s.trigMode != settings.trigMode)
    {
        holding = false;
        running = true;
    }
    settings = s;

    const int segment = (int)(phase * 8.0);
    if (segment != lastSegment)
    {
        lastSegment = segment;
        redraw();
    }
}

inline float Lfo::valeur() const
{
    const auto& s = settings;
    float out = (holding && s.trigMode == kLfoHold ? held : shapeNow(s.wave)) * s.depth;
    if (s.intl > 0.0f && gatePhase >= 0.5) out = 0.0f;
    return out;
}

inline void Lfo::avance(double sampleRate, int n)
{
    if (n <= 0) return;
    const auto& s = settings;
    if (s.spd != spdVu || s.mult != multVu || s.bpm != bpmVu || sampleRate != rateVu)
    {
        increment = lfoIncrement(s.spd, s.mult, s.bpm, sampleRate);
        spdVu = s.spd;
        multVu = s.mult;
        bpmVu = s.bpm;
        rateVu = sampleRate;
    }
    const double inc = increment;
    if (running)
    {
        phase += inc * n;
        const bool oneShot = s.trigMode == kLfoOne || s.trigMode == kLfoHalf;
        const double end = s.trigMode == kLfoHalf ? 0.5 : 1.0;
        if (oneShot && phase >= end) running = false;
        // The increment is never negative: below one the phase has nothing to lose.
        if (phase >= 1.0) phase -= std::floor(phase);
    }
    if (s.intl > 0.0f)
    {
        gatePhase += inc * (s.intl / 127.0 * 31.0 + 1.0) * n;
        if (gatePhase >= 1.0) gatePhase -= std::floor(gatePhase);
    }
}

} // namespace ulvex
