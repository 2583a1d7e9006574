/*
 * LFO waveforms, rate and trigger behaviour. lfoShape gives a wave's value at a phase,
 * lfoIncrement turns speed, multiplier and tempo into a phase step per sample, and trig restarts,
 * holds or ignores the LFO according to its trigger mode.
 */
#include "engine/voix/Lfo.h"

#include <cmath>

namespace ulvex
{

float lfoShape(int wave, float p, float random)
{
    float v = 0.0f;
    // Each pair of waves shares a shape, and odd numbers invert it: wave 3 is the inverted saw.
    switch (wave / 2)
    {
    case 0:
        v = p < 0.25f ? 4.0f * p : (p < 0.75f ? 2.0f - 4.0f * p : 4.0f * p - 4.0f);
        break;
    case 1:
        v = 2.0f * p - 1.0f;
        break;
    case 2:
        v = p < 0.5f ? 1.0f : -1.0f;
        break;
    case 3:
        v = std::exp(-3.5f * p);
        break;
    case 4:
        v = p < 0.75f ? p / 0.75f : 0.0f;
        break;
    default:
        return random;
    }
    return (wave & 1) ? -v : v;
}

double lfoIncrement(float spd, int mult, float bpm, double sampleRate)
{
    if (spd <= 0.0f) return 0.0;
    // At 120 bpm a beat lasts 0.5 s; with spd 32 and mult 0 a cycle is 16 beats, so 8 s. Tempos
    // below 30 bpm count as 30.
    const double beat = bpm < 30.0f ? 2.0 : 60.0 / std::min(bpm, 300.0f);
    const double beats = 512.0 / (spd * std::ldexp(1.0, mult));
    return 1.0 / (sampleRate * beat * beats);
}

void Lfo::reset()
{
    phase = gatePhase = 0.0;
    running = true;
    holding = false;
    held = 0.0f;
    rng = Xorshift32(2654435769u);
    random = 0.0f;
    lastSegment = 0;
}

float Lfo::shapeNow(int wave) const
{
    // A stopped one-shot reads its end point: 0.5 for HALF, 1 otherwise.
    return lfoShape(wave, running ? (float)phase : (settings.trigMode == kLfoHalf ? 0.5f : 1.0f), random);
}

void Lfo::trig()
{
    switch (settings.trigMode)
    {
    case kLfoFree:
        break;
    case kLfoHold:
        held = shapeNow(settings.wave);
        holding = true;
        break;
    // TRIG, ONE and HALF restart from phase 0 and draw a new random value.
    default:
        phase = gatePhase = 0.0;
        running = true;
        lastSegment = 0;
        redraw();
        break;
    }
}

} // namespace ulvex
