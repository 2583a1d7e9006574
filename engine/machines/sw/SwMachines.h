#pragma once

#include "engine/machines/BankOscillator.h"
#include "engine/machines/KnobMachine.h"

#include <array>

namespace ulvex
{

// The SW family: the common frame and a bank of oscillators.
template <int N> class SwBase : public KnobMachine
{
protected:
    void resetState() override
    {
        resetTune();
        for (auto& o : bank)
            o.reset();
    }

    std::array<BankOsc, N> bank{};
};

// SW-RAMP: a saw with two detuned pairs, a square sub and two sine subs.
class SwSaw : public SwBase<8>
{
public:
    bool repartDeLaNote() const override { return true; }
    void controle(int longueur) override;
    void process(float* out, int n) override;
};

// SW-PWM: three detuned pulses with a swept or fixed duty, and two sine subs.
class SwPulse : public SwBase<5>
{
public:
    bool repartDeLaNote() const override { return true; }
    void noteOn(float hz, float velocity) override;
    void controle(int longueur) override;
    void process(float* out, int n) override;

protected:
    void resetState() override
    {
        SwBase<5>::resetState();
        slots[4] = 64.0f; // PW
        sweep = 0.0;
    }

private:
    float duty() const;
    double sweep = 0.0;
    float width = 0.5f; // the duty for this control block
};

// The chord machines' shared frame: four notes, each an up/down detuned pair.
struct ChordVoices
{
    // Sets the targets of the 8 oscillators of a chord machine for this block.
    static void target(std::array<BankOsc, 8>& bank, const std::array<float, 8>& slots, float f, double rate,
                       int n, bool upperLimit, bool atOnce);

    // Sums the pairs into the output: mono, or spread by h (CHRW / 127) with the upward-detuned
    // (even) oscillators to the left. `value` gives an oscillator's shape at its phase.
    template <typename Value>
    static void mix(std::array<BankOsc, 8>& bank, float* l, float* r, int n, float h, Value&& value)
    {
        for (int i = 0; i < n; ++i)
        {
            float even = 0.0f, odd = 0.0f;
            for (int o = 0; o < 8; ++o)
            {
                auto& b = bank[(size_t)o];
                b.step();
                if (b.sounds()) ((o & 1) ? odd : even) += b.amp * value(b);
                b.advance();
            }
            const float sum = even + odd;
            if (r == nullptr)
                l[i] += sum;
            else
            {
                const float delta = even - odd;
                l[i] += sum + h * delta;
                r[i] += sum - h * delta;
            }
        }
    }
};

// SW-CHOIR: a stereo four-note chord of saw-to-pulse oscillators.
class SwEns : public SwBase<8>
{
public:
    bool repartDeLaNote() const override { return true; }
    bool isStereo() const override { return true; }
    void controle(int longueur) override;
    void process(float* out, int n) override { render(out, nullptr, n); }
    void processStereo(float* l, float* r, int n) override { render(l, r, n); }

private:
    void render(float* l, float* r, int n);
};

} // namespace ulvex
