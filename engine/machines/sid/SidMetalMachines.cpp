/*
 * Implements a one-voice chip-style oscillator and a percussive phase-modulation drum. For
 * Sid6581, controle turns the knobs into per-block settings and linear increment ramps stored in
 * bloc. process reads only what the last controle stored there while it runs two oscillator
 * phases, a noise clock, 12-bit waveshapes, ring and sync, a DC blocker and the optional grain
 * effects. DrMetal does its setup at the top of process and runs three exponentially decaying
 * envelopes, which noteOn restarts at 1.
 */
#include "engine/machines/sid/SidMetalMachines.h"

#include "engine/machines/fm/FmMachines.h"

#include <cmath>

namespace ulvex
{

namespace
{
inline int quantise(float x)
{
    // Maps 0..1 to a 12-bit code clamped to 0..4095; an input of 1.0 would give 4096 and is
    // clamped.
    return std::min(4095, std::max(0, (int)(4096.0f * x)));
}
inline float fromCode(int q)
{
    // Maps a code back to -1..1: code 0 gives -1, code 4095 gives 1.
    return (float)q * (2.0f / 4095.0f) - 1.0f;
}
} // namespace

float Sid6581::dacValue(int code)
{
    double sum = 0.0;
    // Adds the weight of each set bit; the scaling below sends code 0 to -1.
    for (int k = 0; k < 12; ++k)
        if ((code >> k) & 1) sum += std::pow(2.4, k);
    return (float)(2.0 * sum / 26085.258830453524 - 1.0);
}

Sid6581::Sid6581(SidGrains g) : grains(g)
{
    // Tabulates all 4096 codes once per machine, so process only indexes dac.
    for (int i = 0; i < 4096; ++i)
        dac[(size_t)i] = dacValue(i);
}

void Sid6581::resetState()
{
    for (auto& s : slots)
        s = 0.0f;
    // Every knob starts at 0 except these three, which start centred at 64.
    slots[0] = slots[6] = slots[7] = 64.0f; // PW, MFRQ, TUNE
    phase1 = phase2 = noiseClock = pwPhase = driftPhase = holdPhase = 0.0;
    inc1 = inc2 = 0.0f;
    noise = held = dcIn = dcOut = 0.0f;
    // Reseeding jitter makes the drift noise repeat identically after each reset; noiseRng is not
    // reseeded.
    jitter = Xorshift32(232526020u);
}

void Sid6581::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    phase1 = 0.0;
    // With knob 2 at 64 or above, the pulse-width sweep restarts on each note; below that it runs
    // freely across notes.
    if (slots[2] >= 64.0f) pwPhase = 0.0;
}

void Sid6581::controle(int n)
{
    const double sr = sampleRate;
    // Triangle of the sweep phase: 0 at phase 0, 1 at 0.5.
    const float tri = 2.0f * (float)std::min(pwPhase, 1.0 - pwPhase);
    // A knob centred at 64 maps to -1..0.984, with 0 forced to exactly -1.
    const float c = slots[0] <= 0.0f ? -1.0f : (slots[0] - 64.0f) / 64.0f;
    // Duty is 0.5 + 0.47c plus up to 0.45 of triangle sweep, clamped to 0.03..0.97; PW 64 without
    // sweep gives 0.5 and PW 0 gives 0.03.
    bloc.duty = std::clamp(knobUnit(slots[1]) * 0.45f * tri + 0.5f + 0.47f * c, 0.03f, 0.97f);
    // Wave 0 is triangle, 1 saw, 2 pulse, 3 the combined wave and 4 noise; the min calls keep a
    // full-scale knob inside the last choice.
    bloc.wave = std::min(4, (int)(knobUnit(slots[3]) * 5.0f));
    const int mod = std::min(3, (int)(knobUnit(slots[4]) * 4.0f));
    const int source = std::min(1, (int)(knobUnit(slots[5]) * 2.0f));

    const float f1 = tuneRatio(slots[7]) * freq;
    const float m = slots[6] <= 0.0f ? -1.0f : (slots[6] - 64.0f) / 64.0f;
    // Oscillator 2 either tracks oscillator 1 at up to three octaves either side, or takes the
    // neighbour track's pitch.
    const float f2 = source == 0 ? f1 * std::exp2(3.0f * m) : neighbour;
    // Increments that are not positive, or that reach 0.5 cycles per sample, become 0, so the
    // oscillator stops instead of aliasing.
    auto legal = [](float inc) { return inc <= 0.0f || inc >= 0.5f ? 0.0f : inc; };
    if (prendNouvelleNote() || n < 1)
    {
        inc1 = legal((float)(f1 / sr));
        inc2 = legal((float)(f2 / sr));
        bloc.remaining = 0;
    }
    else
    {
        bloc.step1 = (legal((float)(f1 / sr)) - inc1) / (float)n;
        bloc.step2 = (legal((float)(f2 / sr)) - inc2) / (float)n;
        bloc.remaining = n;
    }
    // With the neighbour source selected but no neighbour pitch, ring and sync are both switched
    // off.
    const bool available = source == 0 || neighbour > 0.0f;
    bloc.ring = available && (mod == 1 || mod == 3);
    bloc.sync = available && (mod == 2 || mod == 3);
    bloc.drift = grains.drift ? 1.0f + 0.007f * (float)std::sin(kTwoPi * driftPhase) : 1.0f;
    // Noise is clocked at 32 times the note frequency; with no note it updates every sample.
    bloc.noiseInc = f1 <= 0.0f ? 1.0 : 32.0 * f1 / sr;
    // The pole of the DC blocker sits closer to 1 at higher rates, so its cutoff stays fixed in
    // hertz.
    bloc.dcPole = 1.0f - (float)(31.415928 / sr);
}

void Sid6581::process(float* out, int n)
{
    if (n <= 0) return;
    const double sr = sampleRate;
    // The slow sweeps run on with the samples; their values follow at the next control point.
    pwPhase += 0.8 * n / sr;
    pwPhase -= std::floor(pwPhase);
    if (grains.drift)
    {
        driftPhase += 0.9 * n / sr;
        driftPhase -= std::floor(driftPhase);
    }
    // Copies the block settings to locals; only the increment ramp in bloc changes inside the
    // loop.
    const float duty = bloc.duty, drift = bloc.drift, dcPole = bloc.dcPole;
    const int wave = bloc.wave;
    const bool ring = bloc.ring, sync = bloc.sync;
    const double noiseInc = bloc.noiseInc;

    for (int i = 0; i < n; ++i)
    {
        if (bloc.remaining > 0)
        {
            inc1 += bloc.step1;
            inc2 += bloc.step2;
            --bloc.remaining;
        }
        // With drift, both oscillators and the noise clock share one speed factor near 1: the slow
        // 0.7% sine from controle plus per-sample jitter.
        const float q = grains.drift ? drift + 0.004f * jitter.next() : 1.0f;
        phase2 += inc2 * q;
        phase2 -= std::floor(phase2);
        noiseClock += noiseInc * q;
        if (noiseClock >= 1.0)
        {
            noiseClock -= std::floor(noiseClock);
            noise = noiseRng.next();
        }
        // Under sync, oscillator 2 sounds and restarts whenever oscillator 1 wraps; otherwise
        // oscillator 1 sounds and oscillator 2 only drives ring modulation.
        const float phi = (float)(sync ? phase2 : phase1);
        float v;
        switch (wave)
        {
        case 0:
            // Triangle and saw pass through the 12-bit codes, so they move in 4096 steps.
            v = fromCode(quantise(2.0f * std::min(phi, 1.0f - phi)));
            break;
        case 1:
            v = fromCode(quantise(phi));
            break;
        case 2:
            v = duty > phi ? 1.0f : -1.0f;
            break;
        case 3:
            // The combined wave is the bitwise AND of the triangle and saw codes, gated by the
            // pulse.
            v = duty > phi ? fromCode(quantise(2.0f * std::min(phi, 1.0f - phi)) & quantise(phi)) : 0.0f;
            break;
        default:
            v = noise;
            break;
        }
        // The DAC grain blends in a plain saw of the phase before the wave goes through the uneven
        // converter.
        if (grains.dac) v = 0.65f * v + 0.35f * (2.0f * phi - 1.0f);
        // Ring modulation flips the sign while the other oscillator is in the second half of its
        // cycle.
        if (ring && (sync ? phase1 : phase2) >= 0.5) v = -v;
        if (grains.dac)
        {
            // Re-quantises to 12 bits, looks up the converter level and soft-clips it with an
            // offset tanh; tanh(0.78) equals tanh(0.3·2.6), so a converter level of 0 gives 0.
            const int k = std::clamp((int)std::lround((v + 1.0f) * 0.5f * 4095.0f), 0, 4095);
            v = (std::tanh((dac[(size_t)k] + 0.3f) * 2.6f) - std::tanh(0.78f)) / std::tanh(2.6f);
        }
        // One-pole DC blocker: y = pole·y + (x - previous x).
        dcOut = dcOut * dcPole + (v - dcIn);
        dcIn = v;
        float y = dcOut;
        if (grains.rate)
        {
            // The rate grain holds the output for 6000 updates per second; each held value is
            // rounded to eighths and softly limited, and dividing by tanh(0.9) keeps an input of 1
            // at 1.
            holdPhase += 6000.0 / sr;
            if (holdPhase >= 1.0)
            {
                holdPhase -= std::floor(holdPhase);
                held = std::tanh(std::round(8.0f * y) / 8.0f * 0.9f) / std::tanh(0.9f);
            }
            y = held;
        }
        if (grains.drift) y += jitter.next() * std::abs(y) * 0.07f;
        out[i] += 0.5f * y;
        // Oscillator 1 advances after its value is used; when it wraps under sync, oscillator 2
        // restarts at 0.
        phase1 += inc1 * q;
        if (phase1 >= 1.0)
        {
            phase1 -= std::floor(phase1);
            if (sync) phase2 = 0.0;
        }
    }
}

void DrMetal::resetState()
{
    // Centred SWEP gives no pitch sweep.
    slots[2] = 64.0f; // SWEP
    carrier = modulator = third = 0.0;
    y1 = y2 = 0.0f;
    pitchEnv = modEnv = 0.0;
    amplitude = 0.0f;
}

void DrMetal::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    carrier = modulator = third = 0.0;
    y1 = y2 = 0.0f;
    pitchEnv = modEnv = 1.0;
    amplitude = 1.0f;
}

void DrMetal::process(float* out, int n)
{
    // Without a note frequency nothing is rendered, and phases and envelopes stay frozen.
    if (n <= 0 || freq <= 0.0f) return;
    const double sr = sampleRate;
    // The model picks the modulator ratio, each shifted by knob 6; model 2 adds ring modulation
    // and model 3 a second modulator.
    const int model = std::min(3, (int)(knobUnit(slots[0]) * 4.0f));
    const float a = knobUnit(slots[6]);
    const float ratios[4] = {2.3f * a + 3.5f, 4.0f * a + 7.3f, 1.41f * a + 2.0f, 3.7f * a + 5.2f};
    const float r = ratios[model];
    const float thirdRatio = 2.2f * a + 0.73f, shredRatio = 5.9f * a + 11.1f;
    const float index = fm::toneIndex(slots[4]);
    // Sweep in octaves scales the pitch envelope: -3 at 0, 0 at 64, near +3 at 127.
    const float sweep = slots[2] <= 0.0f ? -3.0f : 3.0f * std::min(1.0f, (slots[2] - 64.0f) / 64.0f);
    // Per-sample decay factors that divide an envelope by e over the given milliseconds, e.g. 35
    // ms for pitch; modulation spans 5 ms to 2000 ms across knob 3, and 0 holds it steady.
    const double pitchFactor = std::exp(-1000.0 / (35.0 * sr));
    const double modFactor =
        slots[3] <= 0.0f ? 1.0 : std::exp(-1000.0 / (5.0 * std::pow(400.0, knobUnit(slots[3])) * sr));
    // Amplitude holds while held or with knob 1 at 127; otherwise it falls by e in 5 ms at 0, up
    // to 4000 ms at 126.
    const float ampFactor =
        (held || slots[1] >= 127.0f)
            ? 1.0f
            : (float)std::exp(-1000.0 / (5.0 * std::pow(800.0, std::min(1.0f, slots[1] / 126.0f)) * sr));
    const float feedback = knobUnit(slots[5]);
    const float w = knobUnit(slots[7]);
    // Folding fades in over the first eighth of knob 7's range; 0 turns it off.
    const float foldMix = slots[7] <= 0.0f ? 0.0f : std::min(1.0f, 8.0f * w);
    const float ringLevel = std::min(1.0f, 1.4f * knobUnit(slots[4]));

    for (int i = 0; i < n; ++i)
    {
        // The pitch envelope multiplies the note frequency: with sweep +3 a hit starts three
        // octaves up and glides down as pitchEnv decays.
        const double j = std::exp2(sweep * pitchEnv) * freq / sr;
        // Modulation depth falls from 1 toward a floor of 0.12 as modEnv decays.
        const float depth = (float)(0.88 * modEnv + 0.12);
        const float mIndex = index * depth;
        double modInc = r * j;
        if (model == 3)
        {
            // SHRD: a second modulator bends the first one's frequency.
            const float m2 = sinCycles((float)third);
            third += shredRatio * j;
            third -= std::floor(third);
            modInc += mIndex * m2 * j;
        }
        // The feedback phase comes from the last two modulator outputs, which the next two lines
        // shift along.
        const float fb = fm::feedbackPhase(feedback, y1, y2);
        const float m = sinCycles((float)(modulator + fb));
        y2 = y1;
        y1 = m;
        modulator += modInc;
        modulator -= std::floor(modulator);
        float x = sinCycles((float)(carrier + mIndex * m));
        carrier += j;
        carrier -= std::floor(carrier);
        if (model == 2)
        {
            const float v = sinCycles((float)third);
            third += thirdRatio * j;
            third -= std::floor(third);
            const float l = depth * ringLevel;
            x = (l * v + 1.0f - l) * x;
        }
        // Blends in sin((7w + 1)·x·π/2), so the folding grows steeper as knob 7 rises.
        if (foldMix > 0.0f) x = x * (1.0f - foldMix) + std::sin((7.0f * w + 1.0f) * x * 1.5707964f) * foldMix;
        out[i] += 0.5f * amplitude * x;
        pitchEnv *= pitchFactor;
        modEnv *= modFactor;
        amplitude *= ampFactor;
    }
}

} // namespace ulvex
