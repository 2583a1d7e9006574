#pragma once

#include "engine/dsp/DspCommon.h"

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
    // The output at the current phase with these settings; reading twice gives the same value.
    float lis(const Settings& s);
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

} // namespace ulvex
