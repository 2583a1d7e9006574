/*
 * Implements the SW oscillator-bank voices. In each, controle works out a frequency in cycles per
 * sample and an amplitude for every bank oscillator from the knobs. It hands these to target
 * together with the block length. process or render then steps, reads and advances each oscillator
 * per sample and adds their waves to the output. SwEns gets its layout from ChordVoices, which
 * sets four pitch ratios, each played by a detuned pair of oscillators.
 */
#include "engine/machines/sw/SwMachines.h"

#include "engine/dsp/DspCommon.h"

namespace ulvex
{

float decodePitch(float v)
{
    // The knob value rounds to a code: below 1 mutes the voice; 1..49 are semitones with 25 as
    // unison (37 gives 2, an octave up); 50 and above pick one of four fixed ratios.
    static constexpr float kJust[4] = {1.2f, 1.25f, 1.3333334f, 1.5f};
    const int k = (int)(v + 0.5f);
    if (k < 1) return 0.0f;
    if (k <= 49) return std::exp2((float)(k - 25) / 12.0f);
    return kJust[std::min(k - 50, 3)];
}

void SwSaw::controle(int n)
{
    const bool atOnce = prendNouvelleNote();
    const float f = tuneRatio(slots[7]) * freq;
    const float u = slots[0] / 127.0f, w = slots[1] / 127.0f, x = slots[2] / 127.0f;
    // The spread grows with the square of knob 1, from 1 at 0 to 2 at 127, so the inner pair
    // reaches an octave either side and the outer pair two octaves.
    const float d = std::exp2(w * w);
    // Oscillators 0-4 are the centre and two detuned pairs, with the outer pair's level scaled by
    // both knobs 0 and 2; 5-7 sit at a half and a quarter of f, each with its own level knob.
    const float hz[8] = {f, f * d, f / d, f * d * d, f / (d * d), f / 2.0f, f / 2.0f, f / 4.0f};
    const float amp[8] = {0.5f,
                          0.5f * u,
                          0.5f * u,
                          0.5f * u * x,
                          0.5f * u * x,
                          0.5f * slots[4] / 127.0f,
                          0.5f * slots[5] / 127.0f,
                          0.5f * slots[6] / 127.0f};
    for (int o = 0; o < 8; ++o)
        bank[(size_t)o].target((float)(hz[o] / sampleRate), amp[o], n, true, atOnce);
}

void SwSaw::process(float* out, int n)
{
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int o = 0; o < 8; ++o)
        {
            auto& b = bank[(size_t)o];
            b.step();
            // step and advance run even when sounds() is false, so the phase keeps moving.
            if (b.sounds())
            {
                const float p = b.p();
                // Oscillators 0-4 use blepSaw, 5 uses blepSquare, 6 and 7 are sines.
                const float v = o < 5 ? blepSaw(p, b.inc) : (o == 5 ? blepSquare(p, b.inc) : sine01(p));
                sum += b.amp * v;
            }
            b.advance();
        }
        out[i] += sum;
    }
}

void SwPulse::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    // With knob 6 at 64 or above, the duty sweep restarts on each note.
    if (slots[6] >= 64.0f) sweep = 0.0;
}

float SwPulse::duty() const
{
    // With the sweep knob at 0, duty comes from knob 4 centred at 64; otherwise from the sweep
    // phase, where 0.5 gives 0.735.
    if (slots[5] <= 0.0f)
    {
        const float c = slots[4] <= 0.0f ? -1.0f : (slots[4] - 64.0f) / 64.0f;
        return 0.5f + 0.47f * c;
    }
    return 0.5f + 0.47f * (float)sweep;
}

void SwPulse::controle(int n)
{
    const bool atOnce = prendNouvelleNote();
    // Duty is read once per control block and held through process.
    width = duty();
    const float f = tuneRatio(slots[7]) * freq;
    const float uw = slots[1] / 127.0f;
    const float d = std::exp2(uw * uw);
    const float u = 0.5f * slots[0] / 127.0f;
    // Three pulses at f and f·d and f/d, and two sines at a half and a quarter of f.
    const float hz[5] = {f, f * d, f / d, f / 2.0f, f / 4.0f};
    const float amp[5] = {0.5f, u, u, 0.5f * slots[2] / 127.0f, 0.5f * slots[3] / 127.0f};
    for (int o = 0; o < 5; ++o)
        bank[(size_t)o].target((float)(hz[o] / sampleRate), amp[o], n, true, atOnce);
}

void SwPulse::process(float* out, int n)
{
    if (n <= 0) return;
    const float w = width;
    // The sweep runs on with the samples; the duty follows at the next control point.
    if (slots[5] > 0.0f)
    {
        // The sweep rate in cycles per second is twice the knob's fraction, up to 2 at 127.
        sweep += 2.0 * slots[5] / 127.0 * n / sampleRate;
        sweep -= std::floor(sweep);
    }
    for (int i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (int o = 0; o < 5; ++o)
        {
            auto& b = bank[(size_t)o];
            b.step();
            // The first three oscillators are pulses at the block's duty, the last two sines.
            if (b.sounds()) sum += b.amp * (o < 3 ? blepPulse(b.p(), w, b.inc) : sine01(b.p()));
            b.advance();
        }
        out[i] += sum;
    }
}

void ChordVoices::target(std::array<BankOsc, 8>& bank, const std::array<float, 8>& slots, float f,
                         double rate, int n, bool upperLimit, bool atOnce)
{
    // Detune in cents is 25 times the product of knobs 5 and 6 as fractions, so 25 cents at full
    // scale; each pair sits that far above and below its voice.
    const float detune = std::exp2(25.0f * (slots[5] / 127.0f) * (slots[6] / 127.0f) / 1200.0f);
    const float ratios[4] = {1.0f, decodePitch(slots[0]), decodePitch(slots[1]), decodePitch(slots[2])};
    for (int v = 0; v < 4; ++v)
    {
        // A voice whose ratio decodes to 0 gets zero amplitude; each sounding voice gets 0.25.
        const float amp = ratios[v] > 0.0f ? 0.25f : 0.0f;
        const float hz = f * ratios[v];
        bank[(size_t)(2 * v)].target((float)(hz * detune / rate), amp, n, upperLimit, atOnce);
        bank[(size_t)(2 * v + 1)].target((float)(hz / detune / rate), amp, n, upperLimit, atOnce);
    }
}

void SwEns::controle(int n)
{
    ChordVoices::target(bank, slots, tuneRatio(slots[7]) * freq, sampleRate, n, true, prendNouvelleNote());
}

void SwEns::render(float* l, float* r, int n)
{
    if (n <= 0) return;

    const float s = slots[3] / 127.0f;
    float m, duty;
    // With knob 3 below half, the sound crossfades from saw toward a 50% pulse; above half it is
    // all pulse, and the duty narrows to 0.03 at full scale.
    if (s <= 0.5f)
    {
        m = 1.0f - 2.0f * s;
        duty = 0.5f;
    }
    else
    {
        m = 0.0f;
        duty = 0.5f - 0.94f * (s - 0.5f);
    }
    // Knob 4 shifts the duty by up to ±0.15 about 64, and the clamp then keeps it within
    // 0.02..0.98.
    duty += slots[4] <= 0.0f ? -0.15f : 0.15f * (slots[4] - 64.0f) / 64.0f;
    duty = std::clamp(duty, 0.02f, 0.98f);
    const float h = slots[6] / 127.0f;
    ChordVoices::mix(bank, l, r, n, h,
                     [m, duty](const BankOsc& b)
                     {
                         const float p = b.p();
                         const float saw = blepSaw(p, b.inc);
                         // The difference of two saws a duty apart is a pulse.
                         return m * saw + 0.5f * (1.0f - m) * (saw - blepSaw(wrap01(p + duty), b.inc));
                     });
}

} // namespace ulvex
