#include "engine/voix/Lfo.h"

#include <cmath>

namespace ulvex
{

float lfoShape(int wave, float p, float random)
{
    float v = 0.0f;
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
    default:
        phase = gatePhase = 0.0;
        running = true;
        lastSegment = 0;
        redraw();
        break;
    }
}

float Lfo::lis(const Settings& s)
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

    float out = (holding && s.trigMode == kLfoHold ? held : shapeNow(s.wave)) * s.depth;
    if (s.intl > 0.0f && gatePhase >= 0.5) out = 0.0f;
    return out;
}

void Lfo::avance(double sampleRate, int n)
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
