/*
 * Declares the simplest voices: a silent one, a tuned sine and a clocked, coloured noise. Each
 * keeps its own active flag, which noteOn sets and noteOff and reset clear. setPitch only stores
 * the frequency for the next process call. GndNoise keeps one nine-section cascade per channel,
 * whose states use shared pole, zero and gain arrays, and it reports itself stereo once ston
 * reaches 64.
 */
#pragma once

#include "DspCommon.h"
#include "Machine.h"

#include <array>

namespace ulvex
{

// GND-NONE: a voice that makes no sound, for tracks used only by their delay or as a gap.
class GndNone : public Machine
{
public:
    void prepare(double, int) override { reset(); }
    void reset() override { active = false; }
    void setParam(int, float) override {}
    // The note still counts as active, so the track runs its envelope and delay over a silent
    // buffer.
    void noteOn(float, float) override { active = true; }
    void noteOff() override { active = false; }
    void setPitch(float) override {}
    void process(float*, int) override {}
    bool isActive() const override { return active; }

private:
    bool active = false;
};

// GND-SINE: a pure sine with the TUNE knob.
class GndSine : public Machine
{
public:
    void prepare(double rate, int maxBlock) override;
    void reset() override;
    void setParam(int slot, float value) override;
    void noteOn(float freqHz, float velocity) override;
    void noteOff() override { active = false; }
    void setPitch(float freqHz) override { freq = freqHz; }
    void process(float* out, int n) override;
    bool isActive() const override { return active; }

private:
    double sampleRate = 48000.0;
    // Slot 7 starts at 64 and the others at 0, so a fresh instance has no value left unset.
    std::array<float, 8> slots{0, 0, 0, 0, 0, 0, 0, 64};
    float freq = 0.0f;
    double phase = 0.0;
    double increment = 0.0;
    bool active = false;
};

// GND-NOISE: clocked noise with stereo spread and a white-pink-brown colour control.
class GndNoise : public Machine
{
public:
    static constexpr int kSections = 9;

    void prepare(double rate, int maxBlock) override;
    void reset() override;
    void setParam(int slot, float value) override;
    void noteOn(float freqHz, float velocity) override;
    void noteOff() override { active = false; }
    void setPitch(float freqHz) override { freq = freqHz; }
    void process(float* out, int n) override;
    // The mono/stereo choice can change from block to block as ston crosses 64.
    bool isStereo() const override { return ston >= 64.0f; }
    void processStereo(float* left, float* right, int n) override;
    bool isActive() const override { return active; }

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
    // The template fixes mono or stereo at compile time, so the per-sample loop has no branch on
    // it.
    template <bool stereo> void render(float* left, float* right, int n);

    double sampleRate = 48000.0;
    float st = 0, red = 0, ston = 0, tune = 64;
    float freq = 0.0f;
    bool active = false;

    Xorshift32 rng{489570123u}; // seeded once per machine, never reseeded
    double clockPhase = 0.0;
    float held = 0.0f;
    std::array<float, 64> ring{};
    int ringPos = 0;

    float colour = -1.0f;
    // One set of coefficients per section serves both cascades, so the left and right channels are
    // always coloured alike.
    std::array<float, kSections> pole{}, zero{}, gain{};
    float outGain = 0.5f;
    Cascade left, right;
};

} // namespace ulvex
