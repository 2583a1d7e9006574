#pragma once

#include "engine/dsp/DspCommon.h"
#include "engine/dsp/SvfVoies.h"

#include <array>
#include <limits>

namespace ulvex
{

// Q from 0.707 (knob 0) to 18 (knob 127): the damping k of a resonant stage.
inline float resonanceK(float knob)
{
    const float q = std::clamp(knob, 0.0f, 127.0f) / 127.0f;
    return 1.0f / (17.293f * q * q + 0.707f);
}

// Drive before the filter: negative values attenuate, positive values saturate.
float driveSample(float x, float dist);

// Cutoffs (Hz) of the band for knob values b, w (already including the envelope) and the two key frequencies.
void filterCutoffs(float b, float w, float hpKey, float lpKey, float& hpHz, float& lpHz);

// Drive, then a 24 dB/octave band between a high-pass and a low-pass cutoff, with its own envelope.
class Filter
{
public:
    struct Settings
    {
        float base = 0, wdth = 127, hpq = 0, lpq = 0, fatk = 0, fdec = 0, bofs = 0, wofs = 0, dist = 0;
        float hpKey = 261.6256f, lpKey = 261.6256f;
    };

    void setSampleRate(double rate)
    {
        sampleRate = rate;
        lawsSet = false;
        octavesVues = {kNaN, kNaN, kNaN, kNaN}; // the gains depend on the rate
        glide = 1.0f - (float)std::exp(-16.0 / (0.002 * rate));
    }
    void set(const Settings& s);
    void trig()
    {
        envLevel = 0.0f;
        attacking = true;
    }
    void reset();

    // Filters a block in place, with the state held in registers.
    void processBlock(float* x, int n);
    // Both channels at once: `right` has the same settings and trigs, so one envelope and one
    // set of coefficients serve both, and the two channels' recurrences overlap.
    void processStereoBlock(float* l, float* r, int n, Filter& right);

    // Filters of several voices and channels side by side, four to a register: each signal comes
    // out as processBlock makes it alone.
    static void processLanes(Filter* const* filtres, float* const* signaux, int nombre, int n);
    // Takes the left channel's envelope, laws, glide and coefficients (not its signal), so the two
    // channels of a stereo voice run as two mono filters in step, as processStereoBlock runs them.
    void suit(const Filter& gauche);

    float envelope() const { return envLevel; }

private:
    void stepEnvelope()
    {
        if (attacking)
        {
            envLevel += attackIncrement;
            if (envLevel >= 1.0f)
            {
                envLevel = 1.0f;
                attacking = false;
            }
        }
        else if (envLevel > 1e-9f) // stop before denormals; far below any audible modulation
            envLevel *= decayFactor;
        else
            envLevel = 0.0f;
    }
    void updateCoefficients();
    static void processFour(Filter* const* filtres, float* const* signaux, int nombre, int n);
    // Moves the envelope one sample on and refreshes the coefficients every 16 samples; says
    // whether it refreshed them.
    bool tick(SvfCoeffs (&c)[4])
    {
        stepEnvelope();
        const bool refresh = counter == 0;
        if (refresh)
        {
            updateCoefficients();
            c[0] = hpCoarse;
            c[1] = hpRes;
            c[2] = lpCoarse;
            c[3] = lpRes;
        }
        counter = (counter + 1) & 15;
        return refresh;
    }
    float drive(float v) const
    {
        return driveMode == 0 ? v : (driveMode < 0 ? v * driveGain : fastTanh(driveGain * v) * driveNorm);
    }

    double sampleRate = 48000.0;
    Settings settings;
    float attackIncrement = 1.0f, decayFactor = 0.0f;
    int driveMode = 0; // -1 attenuate, 0 linear, 1 saturate
    bool lawsSet = false;
    float driveGain = 1.0f, driveNorm = 1.0f;
    float envLevel = 0.0f;
    bool attacking = false;
    int counter = 0;
    float hpOctaves = 0.0f, lpOctaves = 0.0f, glide = 0.15f;
    // What the targets and the coefficients were last worked out from: once the envelope and the
    // glide rest, a refresh finds them unchanged and skips the logarithms and tangents.
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 4> bandeVue{kNaN, kNaN, kNaN, kNaN};    // b, w, hpKey, lpKey
    std::array<float, 4> octavesVues{kNaN, kNaN, kNaN, kNaN}; // hpOctaves, hpq, lpOctaves, lpq
    float hpTarget = 0.0f, lpTarget = 0.0f;
    bool glideStarted = false;
    SvfCoeffs hpCoarse, hpRes, lpCoarse, lpRes;
    SvfStage s1, s2, s3, s4;
};

} // namespace ulvex
