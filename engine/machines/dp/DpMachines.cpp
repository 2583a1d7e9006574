/*
 * Plays the three DP wavetable machines on the KnobMachine frame. All three read dp::kWaves() and
 * scale samples by kWaveScale. DpWave blends two neighbouring waves at a scanned position and can
 * hard-sync its phase; its control point fixes the scan that process() uses for the whole block.
 * DpDdrw mixes two oscillators, fading each one from its previous wave when its wave knob changes,
 * with bit reduction on each. DpDens leaves the chord to the ChordVoices helpers: controle() sets
 * the targets and render() mixes the bank.
 */
#include "engine/machines/dp/DpMachines.h"

#include "engine/dsp/DspCommon.h"
#include "engine/machines/sw/SwMachines.h"

namespace ulvex
{

using dp::kWaveScale;

void DpWave::resetState()
{
    resetTune();
    slots[5] = 64.0f; // SFRQ
    phase = syncPhase = modPhase = 0.0;
}

void DpWave::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    // With WPRS on (slot 3 at 64 or more), each note restarts the scan from phase 0.
    if (slots[3] >= 64.0f) modPhase = 0.0;
}

void DpWave::controle(int)
{
    // When WPM is above 0, this is the scan phase mapped to 0..127; otherwise it is the WP knob
    // itself.
    scan = slots[2] > 0.0f ? 127.0f * (float)modPhase : slots[1];
}

void DpWave::process(float* out, int n)
{
    const float f = tuneRatio(slots[7]) * freq;
    if (n <= 0 || f <= 0.0f) return;

    // The scan runs on with the samples; the position follows at the next control point.
    if (slots[2] > 0.0f)
    {
        // The scan rate is 2*WPM/127 Hz, so WPM 127 scans twice a second.
        modPhase += 2.0 * slots[2] / 127.0 * n / sampleRate;
        modPhase -= std::floor(modPhase);
    }
    const float m = scan;
    // scan/128 stays below 1, so the blend never goes past the next wave; scan 64 gives half of
    // each. Wave indices wrap modulo 32.
    const float position = (float)dp::waveIndex(slots[0]) + m / 128.0f;
    const int v = (int)position;
    const float cross = position - (float)v;
    const auto& waves = dp::kWaves();
    const auto& w0 = waves[(size_t)(v % 32)];
    const auto& w1 = waves[(size_t)((v + 1) % 32)];

    double syncInc = 0.0;
    const float sync = slots[4];
    if (sync >= 43.0f && sync < 86.0f)
    {
        // SFRQ sets the sync rate to f*2^(2c): 64 matches f, and 0 gives f/4. A sync rate of half
        // the sample rate or more is switched off.
        const float c = slots[5] <= 0.0f ? -1.0f : (slots[5] - 64.0f) / 64.0f;
        syncInc = std::exp2(2.0f * c) * f / sampleRate;
    }
    else if (sync >= 86.0f && neighbour > 0.0f)
        syncInc = neighbour / sampleRate;
    if (syncInc >= 0.5) syncInc = 0.0;

    const double inc = f / sampleRate;
    for (int i = 0; i < n; ++i)
    {
        const float p = (float)phase;
        const float a = dp::readWave(w0, p);
        const float value = a + cross * (dp::readWave(w1, p) - a);
        out[i] += 0.5f * value * kWaveScale;
        phase += inc;
        phase -= std::floor(phase);
        if (syncInc > 0.0)
        {
            syncPhase += syncInc;
            if (syncPhase >= 1.0)
            {
                syncPhase -= 1.0;
                phase = 0.0;
            }
        }
    }
}

void DpDdrw::resetState()
{
    resetTune();
    slots[1] = 64.0f; // MIX
    a = {};
    b = {};
}

float DpDdrw::sample(TableOsc& o, float p, float glide)
{
    const auto& waves = dp::kWaves();
    const float now = dp::readWave(waves[(size_t)o.wave], p);
    if (o.fade >= 1.0f) return now * kWaveScale;
    const float old = dp::readWave(waves[(size_t)o.previous], p);
    const float v = old + (now - old) * o.fade;
    o.fade = std::min(1.0f, o.fade + glide);
    return v * kWaveScale;
}

namespace
{
float bitReduce(float x, float br)
{
    if (br <= 0.0f) return x;
    // BR 127 gives q = 1, which means whole-number steps. BR 1 gives about 1900 steps per unit.
    const float q = 0.5f * std::exp2(12.0f - 11.0f * br / 127.0f);
    return std::floor(x * q) / q;
}
} // namespace

void DpDdrw::process(float* out, int n)
{
    const float f = tuneRatio(slots[7]) * freq;
    if (n <= 0 || f <= 0.0f) return;

    // TIME 0 switches waves at once. Any other value fades over 0.005*400^(t/127) seconds, from 5
    // ms up to 2 s at 127.
    const float glide =
        slots[3] <= 0.0f ? 1.0f : (float)(1.0 / (0.005 * std::pow(400.0, slots[3] / 127.0) * sampleRate));
    auto chooseWave = [](TableOsc& o, int w)
    {
        // The first wave after a reset is taken without a fade. A later change fades from the old
        // wave over the glide.
        if (o.wave < 0)
            o.wave = w;
        else if (w != o.wave)
        {
            o.previous = o.wave;
            o.wave = w;
            o.fade = 0.0f;
        }
    };
    chooseWave(a, dp::waveIndex(slots[0]));
    chooseWave(b, dp::waveIndex(slots[2]));
    if (glide >= 1.0f) a.fade = b.fade = 1.0f;

    const float wid = slots[5] / 127.0f;
    const double incA = f / sampleRate;
    // B runs at f*2^(2*WID^2), so WID 127 puts it two octaves up and WID 64 about half an octave
    // up.
    const double incB = f * std::exp2(2.0f * wid * wid) / sampleRate;
    const float k = slots[1] / 127.0f;
    for (int i = 0; i < n; ++i)
    {
        const float va = bitReduce(sample(a, (float)a.phase, glide), slots[4]);
        const float vb = bitReduce(sample(b, (float)b.phase, glide), slots[6]);
        out[i] += 0.5f * ((1.0f - k) * va + k * vb);
        a.phase += incA;
        a.phase -= std::floor(a.phase);
        b.phase += incB;
        b.phase -= std::floor(b.phase);
    }
}

void DpDens::controle(int n)
{
    // prendNouvelleNote() is read and cleared here, so only the first control point after a note
    // reports it as new.
    ChordVoices::target(bank, slots, tuneRatio(slots[7]) * freq, sampleRate, n, false, prendNouvelleNote());
}

void DpDens::render(float* l, float* r, int n)
{
    if (n <= 0) return;
    const auto& wave = dp::kWaves()[(size_t)dp::waveIndex(slots[3])];
    // r is null on the mono path. CHRW (slot 6), scaled to 0..1, is passed to the helper.
    ChordVoices::mix(bank, l, r, n, slots[6] / 127.0f,
                     [&wave](const BankOsc& b) { return dp::readWave(wave, b.p()) * kWaveScale; });
}

} // namespace ulvex
