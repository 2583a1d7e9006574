/*
 * Implements the VO-VOX voice: a consonant table, a resonator design, and a per-note phase
 * machine. noteOn picks a consonant from the CONS knob and starts a closure (plosives), a
 * consonant phase (fricatives and voiced sounds) or the vowel directly. controle runs at each
 * control point: it retunes the oscillator, glides F1/F2 towards their targets and redesigns the
 * four resonators. process steps the phases sample by sample and mixes a smoothed differentiated
 * saw, sent through the formants, with band-passed noise. Both controle and process do nothing
 * while freq is not positive.
 */
#include "engine/machines/vo/VoxMachine.h"

#include "engine/machines/Rapports.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

namespace vox
{
// Each entry gives the name, type, noise-band centre, bandwidth and level, then the voicing and
// the F1/F2 targets. Entry 0 has type kNone and goes straight to the vowel.
const std::array<Consonant, 21> kConsonants{{
    {"-", kNone, 0, 0, 0, 1, 0, 0},
    {"B", kPlosive, 400, 300, 0, 0.35f, 200, 900},
    {"D", kPlosive, 3200, 1400, 0.55f, 0.25f, 300, 1700},
    {"F", kFricative, 5200, 3500, 0.45f, 0, 300, 1100},
    {"G", kPlosive, 1900, 900, 0.5f, 0.25f, 300, 2100},
    {"H", kFricative, 1500, 2500, 0.3f, 0, 500, 1500},
    {"J", kVoiced, 0, 0, 0, 1, 280, 2200},
    {"K", kPlosive, 2600, 1600, 0.6f, 0, 400, 1900},
    {"L", kVoiced, 0, 0, 0, 1, 380, 1100},
    {"M", kVoiced, 0, 0, 0, 1, 250, 900},
    {"N", kVoiced, 0, 0, 0, 1, 250, 1600},
    {"P", kPlosive, 900, 800, 0.45f, 0, 300, 1000},
    {"R", kVoiced, 0, 0, 0, 1, 330, 1300},
    {"RR", kVoiced, 0, 0, 0, 1, 330, 900},
    {"S", kFricative, 6500, 2500, 0.6f, 0, 300, 1600},
    {"SJ", kFricative, 2800, 1800, 0.55f, 0, 350, 1800},
    {"T", kPlosive, 4000, 2000, 0.6f, 0, 300, 1700},
    {"TJ", kFricative, 3400, 2000, 0.55f, 0, 350, 1900},
    {"TH", kFricative, 7500, 4000, 0.3f, 0, 350, 1500},
    {"V", kVoiced, 4800, 3000, 0.12f, 1, 300, 1100},
    {"Z", kFricative, 6000, 2500, 0.45f, 0.55f, 300, 1600},
}};

void Resonator::design(float hz, float bandwidth, double sampleRate)
{
    // The clamp keeps the pole angle between 10 Hz and 0.45 of the sample rate.
    const double f = std::clamp((double)hz, 10.0, 0.45 * sampleRate);
    // The pole radius comes from the bandwidth. Example: 60 Hz at 48 kHz gives r ≈ 0.9961.
    const double r = std::exp(-3.141592653589793 * bandwidth / sampleRate);
    const double c1 = 2.0 * r * std::cos(kTwoPi * f / sampleRate);
    a1 = (float)c1;
    r2 = (float)(r * r);
    // This gain equals the denominator 1 - a1 + r2 evaluated at z = 1, which makes the DC gain
    // exactly 1.
    gain = (float)(1.0 - c1 + r * r);
}
} // namespace vox

void VoVo6::prepare(double rate, int maxBlock)
{
    KnobMachine::prepare(rate, maxBlock);
    // A one-pole smoothing coefficient with a corner near 2 kHz. It uses sampleRate, so it must
    // follow KnobMachine::prepare.
    glottalCoef = (float)std::exp(-kTwoPi * 2000.0 / sampleRate);
}

void VoVo6::resetState()
{
    resetTune();
    osc.reset();
    previousSaw = glottal = 0.0f;
    for (auto& f : formants)
        f.y1 = f.y2 = 0.0f;
    // Cleared so that the next controle snaps the formants to their targets instead of gliding.
    formantsStarted = false;
    phase = kVowel;
    samplesLeft = 0;
    voicing = noiseAmount = 0.0f;
    nx1 = nx2 = ny1 = ny2 = 0.0f;
}

void VoVo6::enterVowel()
{
    phase = kVowel;
    // V-SW below 64 turns off the voiced path, so the vowel carries only what is left ringing in
    // the noise filter.
    voicing = slots[2] >= 64.0f ? 1.0f : 0.0f;
    noiseAmount = 0.0f;
}

void VoVo6::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    osc.phase = 0.0;
    // The CONS knob picks one of the 21 table entries, and that index is used unchecked here and
    // in controle and process.
    consonant = choiceIndexOf(slots[4], (int)vox::kConsonants.size());
    const auto& c = vox::kConsonants[(size_t)consonant];
    const double sr = sampleRate;
    // CVOL scales the noise only for fricatives and for plosives that have a noise level. B (level
    // 0) and the voiced sounds keep gain 1.
    noiseGain = (c.type == vox::kFricative || (c.type == vox::kPlosive && c.level > 0.0f))
                    ? 1.5f * knobUnit(slots[6])
                    : 1.0f;
    switch (c.type)
    {
    case vox::kPlosive:
        phase = kClosure;
        // The closure lasts 35 ms, which is 1680 samples at 48 kHz. The max keeps it at least one
        // sample long.
        samplesLeft = std::max(1, (int)(0.035 * sr));
        // During the closure only the consonant's own voicing sounds, for example 0.35 for B.
        // Noise waits for the burst.
        voicing = c.voicing;
        noiseAmount = 0.0f;
        break;
    case vox::kFricative:
    case vox::kVoiced:
        phase = kConsonantPhase;
        // CLEN sets a length of 20 ms at 0 up to 400 ms at full.
        samplesLeft = std::max(1, (int)((knobUnit(slots[5]) * 0.38 + 0.02) * sr));
        voicing = c.voicing;
        noiseAmount = c.level * noiseGain;
        break;
    default:
        enterVowel();
        break;
    }
    // Voiced consonants start the formants at their own targets and kNone starts them at the
    // vowel. Plosives and fricatives keep the last values and glide from there.
    if (c.type == vox::kVoiced)
    {
        f1 = c.f1;
        f2 = c.f2;
        formantsStarted = true;
    }
    else if (c.type == vox::kNone)
    {
        f1 = vowelF1(slots[0]);
        f2 = vowelF2(slots[1]);
        formantsStarted = true;
    }
}

void VoVo6::controle(int n)
{
    if (freq <= 0.0f) return;
    n = std::max(n, 1);
    const double sr = sampleRate;
    const auto& c = vox::kConsonants[(size_t)consonant];

    // The target phase increment per sample is the note frequency times the TUNE ratio, divided by
    // the sample rate.
    osc.target((float)(freq * tuneRatio(slots[7]) / sr), 1.0f, n, true, prendNouvelleNote());

    // Only a voiced continuant, and only during its consonant phase, pulls the formants away from
    // the knobs' vowel.
    const bool pulled = phase == kConsonantPhase && c.type == vox::kVoiced;
    const float t1 = pulled ? c.f1 : vowelF1(slots[0]);
    const float t2 = pulled ? c.f2 : vowelF2(slots[1]);
    if (!formantsStarted)
    {
        f1 = t1;
        f2 = t2;
        formantsStarted = true;
    }
    // A glide with a 25 ms time constant per block. Example: n = 32 at 48 kHz moves 1 -
    // e^(-32/1200) ≈ 2.6% of the way.
    const float glide = (float)(1.0 - std::exp(-(double)n / (0.025 * sr)));
    f1 += (t1 - f1) * glide;
    f2 += (t2 - f2) * glide;
    // The two upper formants are fixed and capped at 0.45 of the rate.
    const float top = (float)(0.45 * sr);
    formants[0].design(f1, 60.0f, sr);
    formants[1].design(f2, 90.0f, sr);
    formants[2].design(std::min(2800.0f, top), 150.0f, sr);
    formants[3].design(std::min(3600.0f, top), 200.0f, sr);
}

void VoVo6::process(float* out, int n)
{
    if (n <= 0 || freq <= 0.0f) return;
    const double sr = sampleRate;
    const auto& c = vox::kConsonants[(size_t)consonant];

    // The noise band resonator uses the same pole radius as Resonator. Its (noise - nx2) numerator
    // puts zeros at DC and at Nyquist.
    const double r = std::exp(-3.141592653589793 * c.bandwidth / sr);
    const double theta = kTwoPi * std::clamp((double)c.centre, 10.0, 0.48 * sr) / sr;
    const float nb0 = (float)(0.5 * (1.0 - r * r));
    const float na1 = (float)(2.0 * r * std::cos(theta));
    const float na2 = (float)(r * r);

    // VOIC at 0 gives x = 1, a pure glottal source. At full, half-scaled noise replaces the
    // source.
    const float x = 1.0f - knobUnit(slots[3]);
    for (int i = 0; i < n; ++i)
    {
        // The countdown ends a phase once it goes negative. The burst's length is reduced by one
        // because the current sample already counts as its first.
        if (phase != kVowel && --samplesLeft < 0)
        {
            if (phase == kClosure)
            {
                phase = kBurst;
                samplesLeft = std::max(1, (int)(0.014 * sr)) - 1;
                // The burst is unvoiced noise at the consonant's level.
                voicing = 0.0f;
                noiseAmount = c.level * noiseGain;
            }
            else
                enterVowel();
        }
        osc.step();
        const float saw = osc.amp * blepSaw(osc.p(), osc.inc);
        osc.advance();
        // Differencing the saw turns each ramp reset into a pulse, and a one-pole lowpass with
        // glottalCoef then smooths it.
        const float difference = previousSaw - saw;
        previousSaw = saw;
        glottal = difference + glottalCoef * (glottal - difference);
        const float noise = rng.next();
        float y = voicing * (glottal * x + 0.5f * noise * (1.0f - x));
        for (auto& f : formants)
            y = f.process(y);

        float hiss = 0.0f;
        // The noise filter keeps running while its state still rings. Once its output falls below
        // 1e-12 with the noise off, the state is zeroed so this branch stops.
        if (noiseAmount > 0.0f || ny1 != 0.0f || ny2 != 0.0f)
        {
            hiss = nb0 * (noise - nx2) + na1 * ny1 - na2 * ny2;
            nx2 = nx1;
            nx1 = noise;
            ny2 = ny1;
            ny1 = hiss;
            if (std::abs(hiss) < 1e-12f && noiseAmount <= 0.0f) ny1 = ny2 = 0.0f;
        }
        // The output is added into out, not written.
        out[i] += 1.3f * (y + hiss * noiseAmount);
    }
}

} // namespace ulvex
