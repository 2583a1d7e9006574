#pragma once

#include "engine/machines/BankOscillator.h"
#include "engine/machines/dp/DpWaves.h"
#include "engine/machines/KnobMachine.h"

#include <array>

namespace ulvex
{

// DP-TABLE: one wavetable oscillator with a scanned position and hard sync.
class DpWave : public KnobMachine
{
public:
    bool repartDeLaNote() const override { return true; }
    void noteOn(float hz, float velocity) override;
    void setNeighbourPitch(float hz) override { neighbour = hz; }
    void controle(int longueur) override;
    void process(float* out, int n) override;

protected:
    void resetState() override;

private:
    double phase = 0.0, syncPhase = 0.0, modPhase = 0.0;
    float scan = 0.0f; // the scanned position for this control block
    float neighbour = 0.0f;
};

// DP-MORPH: two wavetable oscillators with gliding wave changes and bit reduction.
class DpDdrw : public KnobMachine
{
public:
    bool repartDeLaNote() const override { return true; }
    void process(float* out, int n) override;

protected:
    void resetState() override;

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
class DpDens : public KnobMachine
{
public:
    bool repartDeLaNote() const override { return true; }
    bool isStereo() const override { return true; }
    void controle(int longueur) override;
    void process(float* out, int n) override { render(out, nullptr, n); }
    void processStereo(float* l, float* r, int n) override { render(l, r, n); }

protected:
    void resetState() override
    {
        resetTune();
        for (auto& o : bank)
            o.reset();
    }

private:
    void render(float* l, float* r, int n);
    std::array<BankOsc, 8> bank{};
};

} // namespace ulvex
