/*
 * Runs the FM machines at four times the track rate. FmBase::process has the subclass render 4n
 * internal samples straight into the oversampler's buffer, applies the reprise at that rate, and
 * then decimates through two half-band stages, adding into out. controle runs once per control
 * block. Through targets, it sets the glides that renderAt4x steps through one internal sample at
 * a time. A new note instead sets its values at once. prepare sizes every buffer for maxBlock, so
 * process refuses any larger block.
 */
#include "engine/machines/fm/FmMachines.h"

#include "engine/dsp/DspCommon.h"
#include "engine/machines/Rapports.h"

namespace ulvex
{

namespace fm
{

namespace
{
// Designs a half-band lowpass with JUCE's equiripple method and copies its order + 1 taps into a
// vector.
std::vector<float> demiBande(float transition, float attenuationDb)
{
    const auto design =
        juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod(transition, attenuationDb);
    const auto* taps = design->getRawCoefficients();
    return std::vector<float>(taps, taps + design->getFilterOrder() + 1);
}
} // namespace

void Oversampler::prepare(int maxBlock)
{
    maxBlock = std::max(1, maxBlock);
    // Holds room for the three rates: 4n samples rendered, 2n after the first stage, and n after
    // the second.
    buffer.assign((size_t)(4 * maxBlock), 0.0f);
    twice.assign((size_t)(2 * maxBlock), 0.0f);
    down.assign((size_t)maxBlock, 0.0f);
    // The stages of a 4x equiripple decimation: the wider transition where the rate is higher.
    static const auto quatreADeux = demiBande(0.15f, -52.0f);
    // Both designs are statics, made once and shared by every instance.
    static const auto deuxAUn = demiBande(0.075f, -60.0f);
    versDeux.prepare(quatreADeux, 2 * maxBlock);
    versUn.prepare(deuxAUn, maxBlock);
}

void Oversampler::reset()
{
    versDeux.reset();
    versUn.reset();
}

void Oversampler::decimate(float* out, int n)
{
    // Clamps n so the stages never write past the buffers sized in prepare.
    n = std::clamp(n, 0, (int)down.size());
    versDeux.decimate(buffer.data(), twice.data(), 2 * n);
    versUn.decimate(twice.data(), down.data(), n);
    for (int i = 0; i < n; ++i)
        out[i] += down[(size_t)i];
}

EnvLaw envLaw(float v, double internalRate)
{
    EnvLaw law;
    if (v <= 64.0f)
    {
        // For v at or below 64 the level is static: 32 gives 0.5 and negative values give 0.
        law.level = std::max(0.0f, v) / 64.0f;
        return law;
    }
    law.decays = true;
    law.level = 1.0f;
    // v = 127 gives T = 0.065 s and v = 65 gives T = 4.095 s. The factor is the per-sample
    // multiplier that decays by e once every T seconds at the internal rate.
    const double t = 4.095 / (std::min(v, 127.0f) - 64.0);
    law.factor = std::exp(-1.0 / (t * internalRate));
    return law;
}

float toneIndex(float tone)
{
    const float t = clampKnob(tone) / 127.0f;
    // TONE 64 gives about 1.27. At 127, 5 + 7 = 12.
    float index = 5.0f * t * t;
    if (tone > 64.0f)
    {
        const float u = (std::min(tone, 127.0f) - 64.0f) / 63.0f;
        index += 7.0f * u * u * u;
    }
    return index;
}

float ratioFor(float v)
{
    return kRatios[(size_t)ratioIndex(v)];
}

// Self-shaping of a VOL knob above 64: y (1 + s y1) / (1 + s).
float shape(float y, float previous, float vol)
{
    if (vol <= 64.0f) return y;
    const float s = (std::min(vol, 127.0f) - 64.0f) / 63.0f;
    // At VOL 127, s = 1 and the output is y (1 + y1) / 2. Without the division by (1 + s), the
    // peak would double.
    return y * (1.0f + s * previous) / (1.0f + s);
}

void FmBase::prepare(double rate, int block)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // Every operator increment and decay factor is computed against this 4x rate.
    internalRate = 4.0 * sampleRate;
    reprise.prepare(internalRate);
    maxBlock = std::max(1, block);
    oversampler.prepare(maxBlock);
    reset();
}

void FmBase::resetState()
{
    resetTune();
    carrier.reset();
    carrier.level = 1.0f;
    oversampler.reset();
    reprise.reset();
}

void FmBase::controle(int n)
{
    // A new note takes its values at once, as noteOn set them.
    const bool atOnce = prendNouvelleNote();
    // The glide covers the block's 4n internal samples. A new note takes a single step so its
    // values land at once.
    glideLeft = atOnce ? 1 : 4 * std::max(n, 1);
    targets(glideLeft, atOnce);
}

void FmBase::process(float* out, int n)
{
    // Skips blocks that are empty, larger than maxBlock, or larger than the buffer, leaving out
    // untouched.
    if (n < 1 || n > maxBlock || 4 * n > oversampler.capacity()) return;
    renderAt4x(oversampler.upsampled(), 4 * n);
    // The reprise runs at 4x, ahead of the decimation filters, in the same buffer.
    reprise.process(oversampler.upsampled(), 4 * n);
    oversampler.decimate(out, n);
}

} // namespace fm

using fm::envLaw;
using fm::ratioFor;
using fm::shape;
using fm::toneIndex;

void FmDuo::resetState()
{
    FmBase::resetState();
    m1.reset();
    m2.reset();
    index = indexStep = feedback = feedbackStep = 0.0f;
}

void FmDuo::targets(int m, bool atOnce)
{
    const double f = tuneRatio(slots[7]) * (double)freq;
    const double c = slots[1] <= 0.0f ? -1.0 : (slots[1] - 64.0) / 64.0;
    // The first modulator is detuned by ±50 cents through slots[1]. For example, f = 440 Hz gives
    // a carrier increment of 440 / 192000, about 0.00229, at 48 kHz.
    const double incs[3] = {f / internalRate,
                            f * ratioFor(slots[0]) * std::exp2(c * 50.0 / 1200.0) / internalRate,
                            f * ratioFor(slots[4]) / internalRate};
    fm::Operator* ops[3] = {&carrier, &m1, &m2};
    for (int k = 0; k < 3; ++k)
        if (atOnce)
            ops[k]->jump(incs[k]);
        else
            ops[k]->glide(incs[k], m);
    m1.setLevelTarget(envLaw(slots[2], internalRate), m);
    fm::EnvLaw level2;
    // The second modulator's level is static at slots[5] / 127, and is never a decay.
    level2.level = slots[5] / 127.0f;
    m2.setLevelTarget(level2, m);
    // The index moves linearly to its TONE target over m samples. max keeps m = 0 from dividing by
    // zero.
    indexStep = (toneIndex(slots[6]) - index) / (float)std::max(m, 1);
    feedbackStep = (slots[3] / 127.0f - feedback) / (float)std::max(m, 1);
}

void FmDuo::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    carrier.phase = m1.phase = m2.phase = 0.0;
    // At 64 or more, m1 starts at full level so its decay starts from the top. Below 64, it starts
    // at its static level.
    m1.level = slots[2] >= 64.0f ? 1.0f : slots[2] / 64.0f;
    targets(1, true);
}

void FmDuo::renderAt4x(float* buffer, int m)
{
    for (int i = 0; i < m; ++i)
    {
        if (glideLeft > 0)
        {
            index += indexStep;
            feedback += feedbackStep;
            --glideLeft;
        }
        // m1 feeds its own phase from its last two outputs. m2 is shaped by its own previous
        // output through VOL.
        const float y1 = m1.tick(m1.feedbackOffset(feedback));
        m1.remember(y1);
        const float y2 = shape(m2.tick(0.0f), m2.y1, slots[5]);
        m2.remember(y2);
        // The summed modulator outputs, times the index, become the carrier's phase offset. The
        // 0.5 leaves headroom.
        buffer[i] = 0.5f * carrier.tick(index * (y1 + y2));
    }
}

void FmTrio::resetState()
{
    FmBase::resetState();
    for (auto& o : mods)
        o.reset();
    index = indexStep = 0.0f;
}

void FmTrio::targets(int m, bool atOnce)
{
    const double f = tuneRatio(slots[7]) * (double)freq;
    const double carrierInc = f / internalRate;
    if (atOnce)
        carrier.jump(carrierInc);
    else
        carrier.glide(carrierInc, m);
    for (int k = 0; k < 3; ++k)
    {
        // Modulator k takes its ratio from slots[2k] and its level law from slots[2k + 1]: slots 0
        // and 1, then 2 and 3, then 4 and 5.
        const double inc = f * ratioFor(slots[(size_t)(2 * k)]) / internalRate;
        if (atOnce)
            mods[(size_t)k].jump(inc);
        else
            mods[(size_t)k].glide(inc, m);
        mods[(size_t)k].setLevelTarget(envLaw(slots[(size_t)(2 * k + 1)], internalRate), m);
    }
    indexStep = (toneIndex(slots[6]) - index) / (float)std::max(m, 1);
}

void FmTrio::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    for (int k = 0; k < 3; ++k)
    {
        mods[(size_t)k].phase = 0.0; // the carrier keeps its phase across notes
        const float env = slots[(size_t)(2 * k + 1)];
        mods[(size_t)k].level = env >= 64.0f ? 1.0f : env / 64.0f;
    }
    targets(1, true);
}

void FmTrio::renderAt4x(float* buffer, int m)
{
    for (int i = 0; i < m; ++i)
    {
        if (glideLeft > 0)
        {
            index += indexStep;
            --glideLeft;
        }
        float sum = 0.0f;
        for (auto& o : mods)
            sum += o.tick(0.0f);
        buffer[i] = 0.5f * carrier.tick(index * sum);
    }
}

void FmSweep::resetState()
{
    FmBase::resetState();
    m1.reset();
    m2.reset();
    pitchEnv = levelEnv = 0.0;
    feedback = 0.0f;
}

void FmSweep::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    carrier.phase = m1.phase = m2.phase = 0.0;
    const double fen = slots[1] / 127.0, ven = slots[3] / 127.0;
    pitchEnv = fen * fen;
    levelEnv = ven * ven;
    m2.level = slots[5] >= 64.0f ? 1.0f : slots[5] / 64.0f;
    targets(1, true);
}

void FmSweep::targets(int m, bool atOnce)
{
    h = tuneRatio(slots[7]) * (double)freq / internalRate;
    // base is m1's ratio to the carrier, slots[0] / 8, so 127 gives about 15.9.
    base = std::max(0.0f, slots[0]) / 8.0;
    // The sweep time constants run from 0.4 s at 0 down to 0.02 s at 127.
    pitchDecay = std::exp(-1.0 / (internalRate * 0.4 * std::pow(0.05, slots[1] / 127.0)));
    levelDecay = std::exp(-1.0 / (internalRate * 0.4 * std::pow(0.05, slots[3] / 127.0)));
    vol = slots[2] / 127.0f;
    // Two to the (v - 64) / 16: 1/16 at 0, 1 at 64, and about 15.3 at 127.
    const double ratio2 = slots[4] <= 0.0f ? 0.0625 : std::exp2((slots[4] - 64.0) / 16.0);
    if (atOnce)
    {
        carrier.jump(h);
        m2.jump(ratio2 * h);
    }
    else
    {
        carrier.glide(h, m);
        m2.glide(ratio2 * h, m);
    }
    m2.setLevelTarget(envLaw(slots[5], internalRate), m);
    feedbackStep = (slots[6] / 127.0f - feedback) / (float)std::max(m, 1);
}

void FmSweep::renderAt4x(float* buffer, int m)
{
    for (int i = 0; i < m; ++i)
    {
        // The sweep: its own pitch and level envelopes, worked out sample by sample.
        const float level = juce::jlimit(0.0f, 1.0f, vol + (float)levelEnv);
        // m1 is not driven through tick. Its level comes from vol plus the level envelope, clamped
        // to [0, 1], and its phase is advanced by hand below.
        float y1 = sinCycles((float)m1.phase) * level;
        y1 = shape(y1, m1.y1, slots[2]);
        m1.remember(y1);
        // A full pitch envelope adds 8 times the carrier frequency on top of base. It fades as
        // pitchEnv decays.
        m1.phase += (base + 8.0 * pitchEnv) * h;
        if (m1.phase >= 1.0) m1.phase -= std::floor(m1.phase);
        pitchEnv *= pitchDecay;
        levelEnv *= levelDecay;

        if (glideLeft > 0)
        {
            feedback += feedbackStep;
            --glideLeft;
        }
        const float y2 = m2.tick(m2.feedbackOffset(feedback));
        m2.remember(y2);
        // A fixed index of 1.5 on the sum of both modulators.
        buffer[i] = 0.5f * carrier.tick(1.5f * (y2 + y1));
    }
}

} // namespace ulvex
