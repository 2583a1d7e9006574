/*
 * Implements the sine and noise ground voices. For the sine, controle turns the TUNE knob and note
 * frequency into a phase increment in cycles per sample. It spreads any change over the control
 * block as a linear ramp, which process then uses up sample by sample. The noise voice holds a
 * random value that is replaced at a clock rate set by the note and mixes it with the value held
 * 29 samples earlier for stereo spread. Each channel is shaped by a nine-section filter cascade
 * whose coefficients updateColour rebuilds only when the RED knob moves.
 */
#include "engine/machines/gnd/GroundMachines.h"

#include <cmath>

namespace ulvex
{

void GndSine::noteOn(float freqHz, float velocity)
{
    KnobMachine::noteOn(freqHz, velocity);
    phase = 0.0;
}

void GndSine::controle(int n)
{
    // With a tune ratio of 1, 440 Hz at 48000 Hz gives about 0.00917 cycles per sample; zero,
    // negative or Nyquist-and-above targets become 0, which freezes the phase instead of aliasing.
    double target = tuneRatio(slots[7]) * freq / sampleRate;
    if (target <= 0.0 || target >= 0.5) target = 0.0;
    // An empty block or a true prendNouvelleNote() jumps straight to the target, which also keeps
    // the division by n below from seeing 0.
    if (prendNouvelleNote() || n < 1)
    {
        increment = target;
        remaining = 0;
        return;
    }
    // Glide the increment over the control block so pitch changes never click.
    step = (target - increment) / n;
    remaining = n;
}

void GndSine::process(float* out, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // Uses up the ramp set by controle; once remaining reaches 0 the increment rests on its
        // target.
        if (remaining > 0)
        {
            increment += step;
            --remaining;
        }
        out[i] += 0.5f * (float)std::sin(kTwoPi * phase);
        phase += increment;
        // One subtraction is enough because the increment stays below 0.5.
        if (phase >= 1.0) phase -= 1.0;
    }
}

namespace
{
constexpr float kColourBase = 2.3713737f;
constexpr float kSectionHz[GndNoise::kSections] = {20.0f,      47.427475f, 112.46826f, 266.70428f, 632.4555f,
                                                   1499.7882f, 3556.558f,  8433.929f,  19999.996f};
} // namespace

void GndNoise::prepare(double rate, int maxBlock)
{
    // A negative colour fails the unchanged-knob test in updateColour, forcing the coefficients to
    // be rebuilt for the new rate.
    colour = -1.0f; // coefficients depend on the rate
    KnobMachine::prepare(rate, maxBlock);
}

void GndNoise::resetState()
{
    resetTune();
    left = {};
    right = {};
    ring.fill(0.0f);
    ringPos = 0;
    clockPhase = 0.0;
    held = 0.0f;
}

void GndNoise::updateColour()
{
    const float red = slots[1];
    // Maps RED piecewise to colour 0..2: 0 at 0, 1 at 64, 2 at 127.
    const float c = red <= 64.0f ? red / 64.0f : 1.0f + (red - 64.0f) / 63.0f;
    if (colour >= 0.0f && std::abs(c - colour) <= 1e-6f) return;
    colour = c;
    // Each section puts its pole at its own frequency and its zero at that frequency times a;
    // colour 0 gives a = 1, so zero equals pole and the section passes its input unchanged.
    const double a = std::pow((double)kColourBase, c / 2.0);
    for (int k = 0; k < kSections; ++k)
    {
        const double p = std::exp(-kTwoPi * kSectionHz[k] / sampleRate);
        const double z = std::exp(-kTwoPi * kSectionHz[k] * a / sampleRate);
        pole[(size_t)k] = (float)p;
        zero[(size_t)k] = (float)z;
        // Scales each section to unity gain at DC, since (1 - z)/(1 - p) times (1 - p)/(1 - z) is
        // 1; the guard skips the division when 1 - z is near zero.
        gain[(size_t)k] = std::abs(1.0 - z) <= 1e-12 ? 1.0f : (float)((1.0 - p) / (1.0 - z));
    }
    // Overall level rises with colour to make up for the energy the sections remove, from 0.5 at
    // colour 0.
    outGain = 0.5f * std::pow(kColourBase, 2.25f * c);
}

float GndNoise::runCascade(Cascade& c, float x)
{
    for (int k = 0; k < kSections; ++k)
    {
        auto& s = c.s[(size_t)k];
        // y = g·(x - z·x1) + p·y1, with each section's output feeding the next.
        const float y = gain[(size_t)k] * (x - zero[(size_t)k] * s.x1) + pole[(size_t)k] * s.y1;
        s.x1 = x;
        s.y1 = y;
        x = y;
    }
    return x;
}

template <bool stereo> void GndNoise::render(float* outL, float* outR, int n)
{
    updateColour();
    // The clock runs at 512 times the note frequency in ticks per sample; with no note the
    // increment is 1, so a new random value is drawn every sample.
    const double inc = freq <= 0.0f ? 1.0 : tuneRatio(slots[7]) * freq * 512.0 / sampleRate;
    const float s = slots[0] / 127.0f;
    // Divides by sqrt(1 + s²) so widening the spread does not raise the level; full spread (s = 1)
    // gives 0.707.
    const float norm = 1.0f / std::sqrt(1.0f + s * s);
    for (int i = 0; i < n; ++i)
    {
        clockPhase += inc;
        if (clockPhase >= 1.0)
        {
            // Uses floor rather than subtracting 1 so an increment above 1 at high notes still
            // lands in 0..1.
            clockPhase -= std::floor(clockPhase);
            held = rng.next();
        }
        ring[(size_t)ringPos] = held;
        // The mask wraps the 64-slot ring, so the read reaches the value written 29 samples
        // earlier even when ringPos - 29 is negative.
        const float d = ring[(size_t)((ringPos - 29) & 63)];
        ringPos = (ringPos + 1) & 63;

        outL[i] += outGain * runCascade(left, (held + s * d) * norm);
        // Left takes the sum and right the difference, so the delayed copy arrives in opposite
        // polarity on each side.
        if constexpr (stereo) outR[i] += outGain * runCascade(right, (held - s * d) * norm);
    }
}

void GndNoise::process(float* out, int n)
{
    render<false>(out, nullptr, n);
}

void GndNoise::processStereo(float* l, float* r, int n)
{
    render<true>(l, r, n);
}

} // namespace ulvex
