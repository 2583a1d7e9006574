#pragma once

#include "BankOscillator.h"
#include "Machine.h"

#include <array>

namespace ulvex
{

// Shared state of the SW family: eight knobs, the note and a bank of oscillators.
template <int N> class SwBase : public Machine
{
public:
    void prepare(double rate, int) override
    {
        sampleRate = rate > 0.0 ? rate : 48000.0;
        reset();
    }
    void reset() override
    {
        for (auto& o : bank)
            o.reset();
        freq = 0.0f;
        active = false;
        resetSlots();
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
    virtual void resetSlots() { slots[7] = 64.0f; }

    double sampleRate = 48000.0;
    std::array<float, 8> slots{};
    std::array<BankOsc, N> bank{};
    float freq = 0.0f;
    bool active = false;
};

// SW-RAMP: a saw with two detuned pairs, a square sub and two sine subs.
class SwSaw : public SwBase<8>
{
public:
    void process(float* out, int n) override;
};

// SW-PWM: three detuned pulses with a swept or fixed duty, and two sine subs.
class SwPulse : public SwBase<5>
{
public:
    void noteOn(float hz, float velocity) override;
    void reset() override;
    void process(float* out, int n) override;

protected:
    void resetSlots() override
    {
        slots[7] = 64.0f;
        slots[4] = 64.0f;
    }

private:
    float duty(int n);
    double sweep = 0.0;
};

// The chord machines' shared frame: four notes, each an up/down detuned pair.
struct ChordVoices
{
    // Sets the targets of the 8 oscillators of a chord machine for this block.
    static void target(std::array<BankOsc, 8>& bank, const std::array<float, 8>& slots, float f, double rate,
                       int n, bool upperLimit);
};

// SW-CHOIR: a stereo four-note chord of saw-to-pulse oscillators.
class SwEns : public SwBase<8>
{
public:
    bool isStereo() const override { return true; }
    void process(float* out, int n) override { render(out, nullptr, n); }
    void processStereo(float* l, float* r, int n) override { render(l, r, n); }

private:
    void render(float* l, float* r, int n);
};

} // namespace ulvex
