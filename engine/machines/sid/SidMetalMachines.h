#pragma once

#include "engine/dsp/DspCommon.h"
#include "engine/machines/KnobMachine.h"

#include <array>

namespace ulvex
{

// The chip imperfections SID-2 adds to SID-6581.
struct SidGrains
{
    bool dac = false, drift = false, rate = false;
};

// One voice of an 8-bit home-computer sound chip: 12-bit waves, ring modulation and hard sync.
class Sid6581 : public KnobMachine
{
public:
    explicit Sid6581(SidGrains grains = {});
    void noteOn(float hz, float velocity) override;
    void setNeighbourPitch(float hz) override { neighbour = hz; }
    void controle(int longueur) override;
    void process(float* out, int n) override;

    // The uneven ladder converter: bit k of a 12-bit value weighs 2.4^k.
    static float dacValue(int code);

protected:
    void resetState() override;

private:
    SidGrains grains;
    std::array<float, 4096> dac{};
    float neighbour = 0.0f;
    double phase1 = 0.0, phase2 = 0.0, noiseClock = 0.0, pwPhase = 0.0, driftPhase = 0.0, holdPhase = 0.0;
    float inc1 = 0.0f, inc2 = 0.0f;
    // Worked out at each control point.
    struct Bloc
    {
        float duty = 0.5f, step1 = 0.0f, step2 = 0.0f, drift = 1.0f, dcPole = 1.0f;
        int remaining = 0, wave = 0;
        bool ring = false, sync = false;
        double noiseInc = 1.0;
    } bloc;
    float noise = 0.0f, held = 0.0f;
    float dcIn = 0.0f, dcOut = 0.0f;
    Xorshift32 noiseRng{1511506142u};
    Xorshift32 jitter{232526020u};
};

// DR-METAL: a percussive phase-modulation voice with four models, a pitch sweep and a folder.
class DrMetal : public KnobMachine
{
public:
    void noteOn(float hz, float velocity) override;
    void setHeld(bool h) override { held = h; }
    bool isActive() const override { return active && (held || slots[1] >= 127.0f || amplitude > 1e-4f); }
    void process(float* out, int n) override;

protected:
    void resetState() override;

private:
    bool held = false;
    double carrier = 0.0, modulator = 0.0, third = 0.0;
    float y1 = 0.0f, y2 = 0.0f;
    double pitchEnv = 0.0, modEnv = 0.0;
    float amplitude = 0.0f;
};

} // namespace ulvex
