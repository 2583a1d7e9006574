/*
 * VoRobo wraps a VoRom voice and adds a robot stage after it. Knob changes pass through a Layout
 * table that maps each outer slot to an inner knob, or to none, and note, pitch and tempo calls
 * are forwarded to the inner voice. process renders the inner voice into a scratch buffer one
 * chunk at a time, then blends each sample with a ring modulator, a feedback comb or a
 * sample-and-hold, by the RBO amount. VoChord uses a layout that hides grit and voice count, turns
 * CHRD and INVR into frequency ratios through chordSemitones, and passes them to the inner voice
 * with setChord. prepare must run before process, because it sizes the buffer and the comb.
 */
#include "engine/machines/vo/VoRoboMachines.h"

#include "engine/dsp/DspCommon.h"
#include "engine/machines/Rapports.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

namespace
{
// count is how many of the four notes a chord uses; the entries past it stay zero.
struct Accord
{
    int count;
    std::array<int, 4> notes;
};

// OFF, OCT, 5TH, MAJ, MIN, SUS2, SUS4, DIM, AUG, MAJ6, MIN6, DOM7, MAJ7, MIN7, M7B5, ADD9
constexpr std::array<Accord, 16> kAccords{{{0, {}},
                                           {2, {0, 12}},
                                           {3, {0, 7, 12}},
                                           {3, {0, 4, 7}},
                                           {3, {0, 3, 7}},
                                           {3, {0, 2, 7}},
                                           {3, {0, 5, 7}},
                                           {3, {0, 3, 6}},
                                           {3, {0, 4, 8}},
                                           {4, {0, 4, 7, 9}},
                                           {4, {0, 3, 7, 9}},
                                           {4, {0, 4, 7, 10}},
                                           {4, {0, 4, 7, 11}},
                                           {4, {0, 3, 7, 10}},
                                           {4, {0, 3, 6, 10}},
                                           {4, {0, 4, 7, 14}}}};

// Outer slots 0..3 drive inner knobs 0..3, slot 6 drives inner 5 (CHOR) and slot 7 drives inner 7
// (TUNE), while RTYP sits at slot 4 and RBO at slot 5. The chord layout also drops slots 2 and 3,
// which VoChord reads as CHRD and INVR.
constexpr VoRobo::Layout kRoboLayout{{0, 1, 2, 3, -1, -1, 5, 7}, 4, 5};
constexpr VoRobo::Layout kChordLayout{{0, 1, -1, -1, -1, -1, 5, 7}, 4, 5};
} // namespace

// Each inversion step sorts the used notes and raises the lowest by an octave. For MAJ {0,4,7},
// one step gives {4,7,12} and two give {7,12,16}. The number of steps is capped at count-1 and at
// 3, so inversion 3 on a triad acts as 2. An out-of-range chord is clamped to 0..15, and OFF
// returns 0 with every semitone at zero.
int chordSemitones(int chord, int inversion, std::array<int, 4>& semitones)
{
    const auto& a = kAccords[(size_t)std::clamp(chord, 0, 15)];
    semitones = a.notes;
    if (a.count == 0) return 0;
    const int raises = std::min({std::max(0, inversion), a.count - 1, 3});
    auto begin = semitones.begin(), end = semitones.begin() + a.count;
    for (int i = 0; i < raises; ++i)
    {
        std::sort(begin, end);
        *begin += 12;
    }
    // The final sort leaves the result ascending even when no raise happened.
    std::sort(begin, end);
    return a.count;
}

VoRobo::VoRobo() : VoRobo(kRoboLayout) {}

VoRobo::VoRobo(const Layout& l) : layout(l)
{
    slots = {64, 0, 60, 44, 0, 64, 0, 64};
    fixInnerKnobs();
}

void VoRobo::fixInnerKnobs()
{
    // The knobs this machine does not expose: detune 25, no vowel sequence, and (for VO-CHORD,
    // which hides them too) no grit and one voice.
    inner.setParam(4, 25.0f);
    inner.setParam(6, 0.0f);
    // Only mapped slots are pushed; the values are the stored slots, not defaults.
    for (int s = 0; s < 8; ++s)
        if (layout.inner[(size_t)s] >= 0) inner.setParam(layout.inner[(size_t)s], slots[(size_t)s]);
    if (layout.inner[2] < 0) inner.setParam(2, 0.0f);
    if (layout.inner[3] < 0) inner.setParam(3, 0.0f);
}

void VoRobo::prepare(double rate, int maxBlock)
{
    // A rate that is not positive falls back to 48 kHz, so the divisions below stay finite.
    sampleRate = rate > 0.0 ? rate : 48000.0;
    inner.prepare(sampleRate, maxBlock);
    buffer.assign((size_t)std::max(1, maxBlock), 0.0f);
    // The comb delay is about 4.5 ms, which is 216 samples at 48 kHz, and never shorter than one
    // sample.
    comb.assign((size_t)std::max(1, (int)(0.0045 * sampleRate)), 0.0f);
    // This is the per-sample rotation of the 55 Hz ring-modulator phasor.
    const double w = kTwoPi * 55.0 / sampleRate;
    ringRotRe = (float)std::cos(w);
    ringRotIm = (float)std::sin(w);
    KnobMachine::prepare(rate, maxBlock);
}

void VoRobo::resetState()
{
    resetTune();
    inner.reset();
    // The inner knobs are set again after the inner reset, so the hidden and mapped values hold
    // after each reset.
    fixInnerKnobs();
    std::fill(comb.begin(), comb.end(), 0.0f);
    combIndex = 0;
    // The ring phasor restarts at angle zero, so the ring output starts from silence.
    ringRe = 1.0f;
    ringIm = 0.0f;
    ringPas = 0;
    holdPhase = 0.0;
    held = 0.0f;
}

void VoRobo::setParam(int slot, float value)
{
    // The base call stores the value first; the inner knob then gets the stored slot rather than
    // the raw argument. Slots outside 0..7 are never forwarded.
    KnobMachine::setParam(slot, value);
    if (slot < 0 || slot >= 8) return;
    const int target = layout.inner[(size_t)slot];
    if (target >= 0) inner.setParam(target, slots[(size_t)slot]);
}

void VoRobo::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    inner.noteOn(hz, velocity);
}

void VoRobo::noteOff()
{
    KnobMachine::noteOff();
    inner.noteOff();
}

void VoRobo::setPitch(float hz)
{
    KnobMachine::setPitch(hz);
    inner.setPitch(hz);
}

void VoRobo::process(float* out, int n)
{
    if (n <= 0 || buffer.empty()) return;
    const float a = knobUnit(slots[(size_t)layout.rbo]);
    const int type = choiceIndexOf(slots[(size_t)layout.rtyp], 3);
    // The sample-and-hold takes a new value at 6000 Hz, which is every 8 samples at 48 kHz.
    const float holdStep = (float)(6000.0 / sampleRate);
    const int combSize = (int)comb.size();
    for (int done = 0; done < n;)
    {
        // The inner voice renders (and hears its input) one prepared block at a time.
        const int m = std::min(n - done, (int)buffer.size());
        float* x = buffer.data();
        std::fill(x, x + m, 0.0f);
        // The input pointers are offset by done, so the inner voice hears the slice that matches
        // this chunk.
        inner.setAudioInput(inputL ? inputL + done : nullptr, inputR ? inputR + done : nullptr);
        inner.process(x, m);
        float* o = out + done;
        if (a <= 0.0f)
        {
            for (int i = 0; i < m; ++i)
                o[i] += x[i];
        }
        else
        {
            for (int i = 0; i < m; ++i)
            {
                float h;
                if (type == 0)
                {
                    // Ring mode multiplies the signal by the phasor's sine at 55 Hz, scaled by
                    // 1.41.
                    h = 1.41f * x[i] * ringIm;
                    const float re = ringRe * ringRotRe - ringIm * ringRotIm;
                    ringIm = ringRe * ringRotIm + ringIm * ringRotRe;
                    ringRe = re;
                    // Brought back to the unit circle on its own count of turns, never where a
                    // host's block happens to end.
                    if (++ringPas == kRingPasNormalise)
                    {
                        const float mag = std::sqrt(ringRe * ringRe + ringIm * ringIm);
                        ringRe /= mag;
                        ringIm /= mag;
                        ringPas = 0;
                    }
                }
                else if (type == 1)
                {
                    // Tube mode is a feedback comb with gain 0.8a. Its DC gain is 1/(1-0.8a), so
                    // scaling by (1-0.8a) keeps it near unity; at a=1 the gain is 5 times 0.2.
                    const float b = 0.8f * a * comb[(size_t)combIndex] + x[i];
                    comb[(size_t)combIndex] = b;
                    if (++combIndex >= combSize) combIndex = 0;
                    h = b * (1.0f - 0.8f * a);
                }
                else
                {
                    holdPhase += holdStep;
                    if (holdPhase >= 1.0)
                    {
                        holdPhase -= std::floor(holdPhase);
                        // The held value is round(14x)/14, in steps of 1/14; x=0.3 gives 4/14,
                        // about 0.286.
                        held = std::round(14.0f * x[i]) / 7.0f * 0.5f;
                    }
                    h = held;
                }
                // The RBO amount crossfades linearly from dry to robot.
                o[i] += x[i] * (1.0f - a) + h * a;
            }
        }
        done += m;
    }
}

VoChord::VoChord() : VoRobo(kChordLayout)
{
    // CHRD starts at 36 and INVR at 0; the slots then pass through setParam so the chord reaches
    // the inner voice.
    slots = {64, 0, 36, 0, 0, 0, 0, 64};
    fixInnerKnobsForChord();
}

void VoChord::fixInnerKnobsForChord()
{
    // The -1 values make the change check in setParam fail, so the current chord is always sent
    // again.
    chord = inversion = -1;
    setParam(2, slots[2]);
}

void VoChord::resetState()
{
    VoRobo::resetState();
    fixInnerKnobsForChord();
}

void VoChord::setParam(int slot, float value)
{
    VoRobo::setParam(slot, value);
    if (slot != 2 && slot != 3) return;
    const int c = choiceIndexOf(slots[2], 16);
    const int inv = choiceIndexOf(slots[3], 4);
    // The ratios are rebuilt only when the chosen chord or inversion has changed, not on every
    // knob tick inside one choice.
    if (c == chord && inv == inversion) return;
    chord = c;
    inversion = inv;
    std::array<int, 4> semitones{};
    const int count = chordSemitones(c, inv, semitones);
    // Entries past count stay at 1.
    std::array<float, VoRom::kMaxVoices> ratios{1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < count; ++i)
        ratios[(size_t)i] = std::exp2((float)semitones[(size_t)i] / 12.0f);
    // For OFF, count is 0, which hands the voice count back to the inner VOIC knob; the chord
    // layout holds that knob at 0.
    inner.setChord(ratios, count);
}

} // namespace ulvex
