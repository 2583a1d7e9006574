/*
 * Holds the effect machines and the shared Fdn4 reverb network. Each processEffect reads optional
 * stereo inputs, where a null channel counts as silence. It applies the input gain of slots[7],
 * runs the effect one sample at a time, and writes outL and outR as a blend of the gained dry
 * signal and the effect set by knob 3. Delay-based effects allocate their lines in prepare, sized
 * for the longest delay their knobs reach. resetState clears the lines, LFOs and filter state that
 * carry over between calls.
 */
#include "engine/machines/fx/FxMachines.h"

#include "engine/dsp/DspCommon.h"

#include <cmath>

namespace ulvex
{

namespace fx
{

void Fdn4::prepare(double sampleRate)
{
    // The four line lengths in seconds, chosen unequal so that echoes spread out. Each line gets
    // 0.06 s plus 4 samples, which is more than the longest, 0.0437 s.
    static constexpr double kDelays[4] = {0.0297, 0.0371, 0.0411, 0.0437};
    for (int k = 0; k < 4; ++k)
    {
        lines[(size_t)k].allocate((int)(0.06 * sampleRate) + 4);
        delays[(size_t)k] = kDelays[k] * sampleRate;
    }
    clear();
}

void Fdn4::clear()
{
    for (auto& l : lines)
        l.clear();
    lowpass.fill(0.0f);
}

void Fdn4::next(float input, float damping, float feedback, float taps[4])
{
    // The oldest sample of each line is its delay ago; read before writing the new one.
    for (int k = 0; k < 4; ++k)
        taps[k] = lines[(size_t)k].read(delays[(size_t)k] - 1.0);
    // A 4x4 Hadamard mix scaled by 0.5. The matrix is orthonormal, so it spreads energy across the
    // lines without adding any.
    const float y[4] = {
        (taps[0] + taps[1] + taps[2] + taps[3]) * 0.5f, (taps[0] - taps[1] + taps[2] - taps[3]) * 0.5f,
        (taps[0] + taps[1] - taps[2] - taps[3]) * 0.5f, (taps[0] - taps[1] - taps[2] + taps[3]) * 0.5f};
    for (int k = 0; k < 4; ++k)
    {
        auto& s = lowpass[(size_t)k];
        // A one-pole lowpass per line, with damping as its coefficient: 0.9 barely filters, while
        // 0.05 darkens the tail strongly.
        s += (y[k] - s) * damping;
        // What goes back in is the filtered mix times feedback, plus the same mono input on every
        // line.
        lines[(size_t)k].push(s * feedback + input);
    }
}

float inputGain(float inp)
{
    if (inp <= 0.0f) return 0.0f;
    // A knob at 0 mutes the input. Otherwise the range is ±12 dB around 64: 64 gives 1 and 127
    // gives about +11.8 dB.
    return std::pow(10.0f, (std::min(inp, 127.0f) - 64.0f) / 64.0f * 12.0f / 20.0f);
}

} // namespace fx

using fx::inputGain;

namespace
{
inline float in(const float* p, int i)
{
    // A null input reads as silence.
    return p != nullptr ? p[i] : 0.0f;
}
inline float blend(float dry, float wet, float m)
{
    // m = 0 gives dry only and m = 1 gives wet only.
    return dry * (1.0f - m) + wet * m;
}
inline double advance(double phase, double inc)
{
    phase += inc;
    // Keeps the phase in [0, 1).
    return phase - std::floor(phase);
}
} // namespace

void FxPass::processEffect(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float g = inputGain(slots[7]);
    for (int i = 0; i < n; ++i)
    {
        outL[i] = in(inL, i) * g;
        outR[i] = in(inR, i) * g;
    }
}

void FxVerb::prepare(double rate, int maxBlock)
{
    network.prepare(rate > 0.0 ? rate : 48000.0);
    KnobMachine::prepare(rate, maxBlock);
    // GATE at 127 leaves the reverb ungated, since gating only applies below 127.
    slots[2] = 127.0f; // GATE open
    slots[5] = 127.0f; // LP wide open
    slots[7] = 64.0f;
}

void FxVerb::resetState()
{
    network.clear();
    gateTime = 0.0;
    gateGain = 1.0f;
    for (auto* s : {&high[0], &high[1], &low[0], &low[1]})
        s->reset();
}

void FxVerb::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    gateTime = 0.0;
    gateGain = 1.0f;
}

void FxVerb::processEffect(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float g = inputGain(slots[7]), m = knobUnit(slots[3]), d = knobUnit(slots[1]);
    // The same law as DpBbox's insert: 0.2 to 0.98, reduced by up to a quarter as d rises.
    const float feedback = (knobUnit(slots[0]) * 0.78f + 0.2f) * (1.0f - 0.25f * d);
    const float damping = 0.9f - 0.85f * d;
    const bool gated = slots[2] < 127.0f;
    const double gateLength = knobUnit(slots[2]) * 1.2 + 0.02;
    const float follow = 1.0f - (float)std::pow(0.9992, 48000.0 / sampleRate);
    // The highpass sits at 20 Hz when slots[4] is 0. The lowpass at slots[5] = 127 sits near 49
    // kHz, far above audio.
    const auto hp = svfCoeffs(svfGain(20.0 * std::exp2(slots[4] / 12.0), sampleRate), 1.414f);
    const auto lp = svfCoeffs(svfGain(200.0 * std::exp2(slots[5] / 16.0), sampleRate), 1.414f);
    for (int i = 0; i < n; ++i)
    {
        const float dryL = in(inL, i) * g, dryR = in(inR, i) * g;
        float t[4];
        network.next(0.5f * (dryL + dryR), damping, feedback, t);
        gateTime += 1.0 / sampleRate;
        // The gate clock runs from the last noteOn. Past gateLength, the gain glides to 0 at the
        // same rate-corrected speed as DpBbox.
        const float target = !gated || gateTime <= gateLength ? 1.0f : 0.0f;
        gateGain += (target - gateGain) * follow;
        float wet[2] = {0.5f * (t[0] + t[2]) * gateGain, 0.5f * (t[1] + t[3]) * gateGain};
        for (int c = 0; c < 2; ++c)
        {
            float highOut, unused;
            high[(size_t)c].process(wet[c], hp, highOut);
            // The highpass output feeds the lowpass, and the lowpass return becomes the wet
            // channel.
            wet[c] = low[(size_t)c].process(highOut, lp, unused);
        }
        outL[i] = blend(dryL, wet[0], m);
        outR[i] = blend(dryR, wet[1], m);
    }
}

void FxDouble::prepare(double rate, int maxBlock)
{
    const double r = rate > 0.0 ? rate : 48000.0;
    // 50 ms covers the deepest read: 32 ms base times 1.45 with full depth is 46.4 ms.
    left.allocate((int)(0.05 * r) + 4);
    right.allocate((int)(0.05 * r) + 4);
    KnobMachine::prepare(rate, maxBlock);
}

void FxDouble::resetState()
{
    left.clear();
    right.clear();
    lfo = 0.0;
    fbL = fbR = 0.0f;
}

void FxDouble::processEffect(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float g = inputGain(slots[7]), m = knobUnit(slots[3]);
    // The LFO runs from 0.03 Hz up to 7.03 Hz, rising with the square of the knob.
    const double rate = 7.0 * knobUnit(slots[2]) * knobUnit(slots[2]) + 0.03;
    const double delay = (knobUnit(slots[0]) * 0.03 + 0.002) * sampleRate;
    // Depth reaches at most 45% of the base delay, so the taps never cross zero delay.
    const double depth = knobUnit(slots[1]) * delay * 0.45;
    const double width = knobUnit(slots[5]) * 0.8 + 0.2;
    const float feedback = knobUnit(slots[4]) * 0.85f;
    // A one-pole coefficient for a cutoff of 200 Hz times 2^(slots[6] / 18), which smooths the
    // feedback.
    const float c = (float)std::exp(-kTwoPi * 200.0 * std::exp2(slots[6] / 18.0) / sampleRate);
    for (int i = 0; i < n; ++i)
    {
        const float dryL = in(inL, i) * g, dryR = in(inR, i) * g;
        const double s = std::sin(kTwoPi * lfo);
        lfo = advance(lfo, rate / sampleRate);
        // Input and feedback go in before reading, so the taps see the current sample.
        left.push(fbL * feedback + dryL);
        right.push(fbR * feedback + dryR);
        const double e = depth * s, w = depth * s * width;
        // Two taps per side move in opposite directions at a 1:2 weighting. The right side uses
        // the opposite LFO sign, scaled by width.
        const float wetL = (left.read(delay + e) + 2.0f * left.read(delay - 0.5 * e)) / 3.0f;
        const float wetR = (right.read(delay - w) + 2.0f * right.read(delay + 0.5 * w)) / 3.0f;
        // The feedback is the lowpassed wet signal, at most 0.85 of it, which goes into the next
        // sample's push.
        fbL += (wetL - fbL) * (1.0f - c);
        fbR += (wetR - fbR) * (1.0f - c);
        outL[i] = blend(dryL, wetL, m);
        outR[i] = blend(dryR, wetR, m);
    }
}

void FxComp::processEffect(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float g = inputGain(slots[7]), m = knobUnit(slots[3]);
    // A detector knob at 0 gives a = 1, so the level follows the rectified input with no
    // smoothing.
    const float a = slots[6] <= 0.0f
                        ? 1.0f
                        : 1.0f - (float)std::exp(-1.0 / ((knobUnit(slots[6]) * 0.2 + 0.0005) * sampleRate));
    const float threshold = knobUnit(slots[2]);
    // The ratio runs from 1 at 0 up to 255 at 127.
    const float ratio = slots[4] <= 0.0f ? 1.0f : std::pow(255.0f, slots[4] / 127.0f);
    const float attack =
        1.0f - (float)std::exp(-1.0 / (0.0005 * std::pow(200.0, slots[0] / 127.0) * sampleRate));
    const float release =
        1.0f - (float)std::exp(-1.0 / (0.05 * std::pow(100.0, slots[1] / 127.0) * sampleRate));
    const float makeUp = std::pow(10.0f, knobUnit(slots[5]) * 24.0f / 20.0f);
    for (int i = 0; i < n; ++i)
    {
        const float dryL = in(inL, i) * g, dryR = in(inR, i) * g;
        level += (0.5f * (std::abs(dryL) + std::abs(dryR)) - level) * a;
        float target = 1.0f;
        if (level > 1e-6f)
            target =
                (threshold > 0.0f && level > threshold ? (level - threshold) / ratio + threshold : level) /
                level;
        // Falling gain uses attack, from 0.5 ms to 100 ms. Rising gain uses release, from 50 ms to
        // 5 s.
        gain += (target - gain) * (target < gain ? attack : release);
        outL[i] = blend(dryL, dryL * gain * makeUp, m);
        outR[i] = blend(dryR, dryR * gain * makeUp, m);
    }
}

void FxRing::processEffect(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float g = inputGain(slots[7]), m = knobUnit(slots[3]), e = knobUnit(slots[1]),
                shape = knobUnit(slots[0]);
    // The carrier follows the note frequency. A zero frequency freezes its phase.
    const double inc = freq > 0.0f ? freq / sampleRate : 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float p = (float)phase;
        const float sine = std::sin(6.2831853f * p);
        // shape morphs the sine into a triangle, which is 1 at p = 0 and -1 at p = 0.5.
        const float carrier = sine + (4.0f * std::abs(p - 0.5f) - 1.0f - sine) * shape;
        phase = advance(phase, inc);
        const float dryL = in(inL, i) * g, dryR = in(inR, i) * g;
        // e sets how much of the signal is ring-modulated. The rest passes unchanged.
        outL[i] = blend(dryL, dryL * (1.0f - e) + dryL * carrier * e, m);
        outR[i] = blend(dryR, dryR * (1.0f - e) + dryR * carrier * e, m);
    }
}

void FxPhase::resetState()
{
    lfo = 0.0;
    counter = 0;
    stateL.fill(0.0f);
    stateR.fill(0.0f);
    lastL = lastR = 0.0f;
}

void FxPhase::processEffect(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float g = inputGain(slots[7]), m = knobUnit(slots[3]), feedback = knobUnit(slots[4]) * 0.9f;
    const double rate = 6.0 * knobUnit(slots[2]) * knobUnit(slots[2]) + 0.02;
    // Eight first-order allpass sections, (a + z^-1) / (1 + a z^-1), in series with their state
    // kept per channel.
    auto chain = [](std::array<float, 8>& state, float x, float a)
    {
        for (auto& s : state)
        {
            const float y = a * x + s;
            s = x - a * y;
            x = y;
        }
        return x;
    };
    for (int i = 0; i < n; ++i)
    {
        // The coefficients are refreshed once every 16 samples. The LFO still advances on every
        // sample.
        if (counter == 0)
        {
            const float o = (float)std::sin(kTwoPi * lfo) * knobUnit(slots[1]);
            const float q = knobUnit(slots[0]) * 0.85f + 0.05f;
            coefL = std::clamp(q + 0.45f * o, 0.02f, 0.98f);
            // The right channel's sweep is scaled by 1 - 2 * knobUnit(slots[5]): the same as the
            // left at 0, and inverted at full.
            coefR = std::clamp(q + 0.45f * o * (1.0f - 2.0f * knobUnit(slots[5])), 0.02f, 0.98f);
        }
        counter = (counter + 1) & 15;
        lfo = advance(lfo, rate / sampleRate);
        const float dryL = in(inL, i) * g, dryR = in(inR, i) * g;
        // Up to 0.9 of the previous chain output is fed back into the chain input.
        lastL = chain(stateL, dryL + feedback * lastL, coefL);
        lastR = chain(stateR, dryR + feedback * lastR, coefR);
        outL[i] = blend(dryL, lastL, m);
        outR[i] = blend(dryR, lastR, m);
    }
}

void FxFlange::prepare(double rate, int maxBlock)
{
    const double r = rate > 0.0 ? rate : 48000.0;
    // 13 ms plus 4 samples per line.
    left.allocate((int)(0.013 * r) + 4);
    right.allocate((int)(0.013 * r) + 4);
    KnobMachine::prepare(rate, maxBlock);
}

void FxFlange::resetState()
{
    left.clear();
    right.clear();
    lfo = 0.0;
    tapL = tapR = 0.0f;
}

void FxFlange::processEffect(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    const float g = inputGain(slots[7]), m = knobUnit(slots[3]), feedback = knobUnit(slots[4]) * 0.9f;
    const double rate = 5.0 * knobUnit(slots[2]) * knobUnit(slots[2]) + 0.02;
    // The base delay runs from 0.2 ms to 8.2 ms, with depth up to 0.9 of it.
    const double delay = (knobUnit(slots[0]) * 0.008 + 0.0002) * sampleRate;
    const double depth = knobUnit(slots[1]) * delay * 0.9;
    const double spread = 1.0 - 2.0 * knobUnit(slots[5]);
    for (int i = 0; i < n; ++i)
    {
        const double s = std::sin(kTwoPi * lfo);
        lfo = advance(lfo, rate / sampleRate);
        const float dryL = in(inL, i) * g, dryR = in(inR, i) * g;
        left.push(tapL * feedback + dryL);
        right.push(tapR * feedback + dryR);
        // The read is kept at least one sample back. tapL also serves as the next sample's
        // feedback.
        tapL = left.read(std::max(1.0, depth * s + delay));
        // spread scales the right channel's sweep, from the same as the left at 0 to mirrored at
        // full.
        tapR = right.read(std::max(1.0, depth * s * spread + delay));
        outL[i] = blend(dryL, tapL, m);
        outR[i] = blend(dryR, tapR, m);
    }
}

} // namespace ulvex
