#pragma once

#include "engine/dsp/DemiBande.h"
#include "engine/dsp/DspCommon.h"
#include "engine/machines/KnobMachine.h"
#include "engine/dsp/Reprise.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace ulvex
{

namespace fm
{
// Four times the track rate. The machine renders straight into the up-sampled buffer, then two
// 2x half-band equiripple stages bring it down.
class Oversampler
{
public:
    void prepare(int maxBlock);
    void reset();
    float* upsampled() { return buffer.data(); }
    int capacity() const { return (int)buffer.size(); }
    void decimate(float* out, int n); // adds n samples into out

private:
    std::vector<float> buffer, twice, down;
    DemiBande versDeux, versUn;
};

// Operator level law: static up to 64, then a decay from full level with T = 4.095 / (v - 64) s.
struct EnvLaw
{
    bool decays = false;
    float level = 0.0f;  // static level, or the starting level of a decay
    double factor = 1.0; // per internal sample while decaying
};
EnvLaw envLaw(float v, double internalRate);
// Modulation index of TONE: 5 t^2, plus 7 ((TONE - 64) / 63)^3 above 64.
float toneIndex(float tone);
// A ratio from the 32-entry table for a knob value.
float ratioFor(float v);
float shape(float y, float previous, float vol);
// The feedback law: above 0.75 the last output is blended in, below it the mean of the last two
// (which keeps the feedback from oscillating). Returns the phase offset.
inline float feedbackPhase(float amount, float y1, float y2)
{
    if (amount <= 0.0f) return 0.0f;
    const float b = amount > 0.75f ? (amount - 0.75f) * 4.0f : 0.0f;
    return amount * 0.5f * (b * y1 + (1.0f - b) * 0.5f * (y1 + y2));
}

// One sine operator: phase, increment and level gliding through the control block.
struct Operator
{
    double phase = 0.0;
    double inc = 0.0, incStep = 0.0; // double: a float increment at 4x leaves notes a fraction of a cent off
    int incLeft = 0;
    float level = 0.0f, levelStep = 0.0f;
    int levelLeft = 0;
    double decay = 1.0;
    bool decaying = false;
    float y1 = 0.0f, y2 = 0.0f; // the last two outputs, for feedback and shaping

    void reset() { *this = Operator{}; }
    void glide(double targetInc, int m)
    {
        incLeft = std::max(m, 1);
        incStep = (targetInc - inc) / (double)incLeft;
    }
    void jump(double targetInc)
    {
        inc = targetInc;
        incStep = 0.0;
        incLeft = 0;
    }
    // Output at the current phase with a phase offset, then one internal sample on.
    float tick(float offset)
    {
        if (incLeft > 0)
        {
            inc += incStep;
            if (--incLeft == 0) incStep = 0.0;
        }
        if (decaying)
            level = (float)(level * decay);
        else if (levelLeft > 0)
        {
            level += levelStep;
            --levelLeft;
        }
        // The phase stays double for pitch; the sine itself is fine in float at 4x rate.
        const float y = sinCycles((float)phase + offset) * level;
        phase += inc;
        if (phase >= 1.0) phase -= std::floor(phase); // rarely taken: cheaper than floor every sample
        return y;
    }
    void setLevelTarget(const EnvLaw& law, int m)
    {
        decaying = law.decays;
        decay = law.factor;
        levelLeft = law.decays ? 0 : std::max(m, 1);
        levelStep = law.decays ? 0.0f : (law.level - level) / (float)std::max(m, 1);
    }
    float feedbackOffset(float amount) const { return feedbackPhase(amount, y1, y2); }
    void remember(float y)
    {
        y2 = y1;
        y1 = y;
    }
};

// The shared frame of the FM patches: knobs, the 4x rate, the oversampler and the carrier.
class FmBase : public KnobMachine
{
public:
    // A note sets every operator's increment, level law and the index at once (targets with
    // atOnce); levels, phases and the index move only while it plays.
    bool repartDeLaNote() const override { return true; }
    void prepare(double rate, int maxBlock) override;
    void controle(int longueur) override;
    void repriseSonore() override { reprise.demande(); }
    void process(float* out, int n) override;

protected:
    void resetState() override;
    // The glides and per-block values for the next m internal samples (a new note: at once).
    virtual void targets(int m, bool atOnce) = 0;
    virtual void renderAt4x(float* buffer, int m) = 0;
    // Internal samples left in the knob glides of the control block.
    int glideLeft = 0;
    Reprise reprise; // at the internal rate, ahead of the decimation filter

    double internalRate = 192000.0;
    int maxBlock = 0;
    fm::Oversampler oversampler;
    Operator carrier;
};

} // namespace fm

// FM-DUO: two parallel modulators (one with feedback, one self-shaped) into a carrier.
class FmDuo : public fm::FmBase
{
public:
    void noteOn(float hz, float velocity) override;

protected:
    void resetState() override;
    void renderAt4x(float* buffer, int m) override;
    void targets(int m, bool atOnce) override;

private:
    fm::Operator m1, m2;
    float index = 0.0f, indexStep = 0.0f, feedback = 0.0f, feedbackStep = 0.0f;
};

// FM-TRIO: three plain modulators into a carrier that keeps its phase across notes.
class FmTrio : public fm::FmBase
{
public:
    void noteOn(float hz, float velocity) override;

protected:
    void resetState() override;
    void renderAt4x(float* buffer, int m) override;
    void targets(int m, bool atOnce) override;

private:
    std::array<fm::Operator, 3> mods;
    float index = 0.0f, indexStep = 0.0f;
};

// FM-SWEEP: a pitch-swept modulator and a feedback modulator into a carrier at index 1.5.
class FmSweep : public fm::FmBase
{
public:
    void noteOn(float hz, float velocity) override;

protected:
    void resetState() override;
    void renderAt4x(float* buffer, int m) override;
    void targets(int m, bool atOnce) override;

private:
    fm::Operator m1, m2;
    double pitchEnv = 0.0, levelEnv = 0.0;
    float feedback = 0.0f, feedbackStep = 0.0f;
    // Worked out at each control point.
    double h = 0.0, base = 0.0, pitchDecay = 1.0, levelDecay = 1.0;
    float vol = 0.0f;
};

} // namespace ulvex
