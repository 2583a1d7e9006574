#pragma once

#include "BankOscillator.h"
#include "DpWaves.h"
#include "Machine.h"

#include <array>

namespace ulvex
{

// The knobs, note and active flag shared by the DP wavetable machines.
class DpBase : public Machine
{
public:
    void prepare(double rate, int) override
    {
        sampleRate = rate > 0.0 ? rate : 48000.0;
        reset();
    }
    void setParam(int slot, float value) override
    {
        if (slot >= 0 && slot < 8) slots[(size_t)slot] = std::clamp(value, 0.0f, 127.0f);
    }
    void noteOn(float hz, float) override
    {
        freq = hz;
        active = true;
    }
    void noteOff() override { active = false; }
    void setPitch(float hz) override { freq = hz; }
    bool isActive() const override { return active; }

protected:
    void resetCommon()
    {
        freq = 0.0f;
        active = false;
        slots[7] = 64.0f;
    }

    double sampleRate = 48000.0;
    std::array<float, 8> slots{};
    float freq = 0.0f;
    bool active = false;
};

// DP-TABLE: one wavetable oscillator with a scanned position and hard sync.
class DpWave : public DpBase
{
public:
    void reset() override;
    void noteOn(float hz, float velocity) override;
    void setNeighbourPitch(float hz) override { neighbour = hz; }
    void process(float* out, int n) override;

private:
    double phase = 0.0, syncPhase = 0.0, modPhase = 0.0;
    float neighbour = 0.0f;
};

// DP-MORPH: two wavetable oscillators with gliding wave changes and bit reduction.
class DpDdrw : public DpBase
{
public:
    void reset() override;
    void process(float* out, int n) override;

private:
    struct TableOsc
    {
        double phase = 0.0;
        int wave = -1, previous = 0;
        float fade = 1.0f;
    };
    float sample(TableOsc& o, float p, float glide);

    TableOsc a, b;
};

// DP-CHOIR: the four-note stereo chord of SW-CHOIR played from a wavetable.
class DpDens : public DpBase
{
public:
    void reset() override;
    bool isStereo() const override { return true; }
    void process(float* out, int n) override { render(out, nullptr, n); }
    void processStereo(float* l, float* r, int n) override { render(l, r, n); }

private:
    void render(float* l, float* r, int n);
    std::array<BankOsc, 8> bank{};
};

} // namespace ulvex
