#pragma once

#include "engine/dsp/DspCommon.h"
#include "engine/machines/KnobMachine.h"

#include <array>

namespace ulvex
{

// GND-NONE: a voice that makes no sound, for tracks used only by their delay or as a gap.
class GndNone : public Machine
{
public:
    bool repartDeLaNote() const override { return true; }
    void prepare(double, int) override { reset(); }
    void reset() override { active = false; }
    void setParam(int, float) override {}
    void noteOn(float, float) override { active = true; }
    void noteOff() override { active = false; }
    void setPitch(float) override {}
    void process(float*, int) override {}
    bool isActive() const override { return active; }

private:
    bool active = false;
};

// GND-SINE: a pure sine with the TUNE knob.
class GndSine : public KnobMachine
{
public:
    bool repartDeLaNote() const override { return true; }
    void noteOn(float freqHz, float velocity) override;
    void controle(int longueur) override;
    void process(float* out, int n) override;

protected:
    void resetState() override
    {
        phase = 0.0;
        increment = step = 0.0;
        remaining = 0;
    }

private:
    double phase = 0.0;
    double increment = 0.0, step = 0.0;
    int remaining = 0;
};

// GND-NOISE: clocked noise with stereo spread and a white-pink-brown colour control.
// Knobs: ST (stereo spread), RED (colour), STON (stereo on), TUNE.
class GndNoise : public KnobMachine
{
public:
    bool repartDeLaNote() const override { return true; }
    static constexpr int kSections = 9;

    void prepare(double rate, int maxBlock) override;
    void process(float* out, int n) override;
    bool isStereo() const override { return slots[2] >= 64.0f; }
    void processStereo(float* left, float* right, int n) override;

protected:
    void resetState() override;

private:
    struct Section
    {
        float x1 = 0, y1 = 0;
    };
    struct Cascade
    {
        std::array<Section, kSections> s;
    };

    void updateColour();
    float runCascade(Cascade& c, float x);
    template <bool stereo> void render(float* left, float* right, int n);

    Xorshift32 rng{489570123u}; // seeded once per machine, never reseeded
    double clockPhase = 0.0;
    float held = 0.0f;
    std::array<float, 64> ring{};
    int ringPos = 0;

    float colour = -1.0f;
    std::array<float, kSections> pole{}, zero{}, gain{};
    float outGain = 0.5f;
    Cascade left, right;
};

} // namespace ulvex
