#include "Commands.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/PluginProcessor.h"

namespace ulvex::cli
{

void setPlain(UlvexAudioProcessor& p, const juce::String& id, float value)
{
    if (auto* param = p.parameters().getParameter(id))
        param->setValueNotifyingHost(param->convertTo0to1(value));
}

void poseMachine(UlvexAudioProcessor& p, int track, const char* id)
{
    setPlain(p, ParamIds::machine(track), (float)MachineRegistry::indexOfId(id));
    p.serviceMachineChanges(); // puts the machine's own knob defaults in place
}

namespace
{
seq::Step& on(seq::Pattern& p, int track, int step, int note, float vel = 0.8f, int length = 1)
{
    auto& s = p.tracks[(size_t)track].steps[(size_t)step];
    s.on = true;
    s.note = (uint8_t)note;
    s.vel = vel;
    s.longueur = (uint8_t)length;
    return s;
}
} // namespace

// A short groove on all six tracks: swing, a ratchet, a conditional trig, a slide and locks.
void chargeDemo(UlvexAudioProcessor& p)
{
    const char* machines[] = {"sw_saw", "sw_pulse", "sw_ens", "dp_wave", "dp_ddrw", "gnd_nois"};
    for (int t = 0; t < kNumTracks; ++t)
        poseMachine(p, t, machines[t]);
    // The groove was mixed at full kit level; it peaks near -5 dBFS there.
    setPlain(p, ParamIds::kitLev, 100);

    // T1 bass: a detuned saw through a resonant low-pass with a plucked filter envelope.
    setPlain(p, ParamIds::machineParam(0, 0), 60);
    setPlain(p, ParamIds::machineParam(0, 1), 20);
    setPlain(p, ParamIds::machineParam(0, 5), 70);
    setPlain(p, ParamIds::dec(0), 70);
    setPlain(p, ParamIds::rel(0), 40);
    setPlain(p, ParamIds::wdth(0), 20);
    setPlain(p, ParamIds::lpq(0), 70);
    setPlain(p, ParamIds::bofs(0), 40);
    setPlain(p, ParamIds::fdec(0), 55);
    // T2 lead: pulse with a slow duty sweep, an echo on the off-beats.
    setPlain(p, ParamIds::machineParam(1, 5), 30);
    setPlain(p, ParamIds::dec(1), 60);
    setPlain(p, ParamIds::vol(1), 70);
    setPlain(p, ParamIds::dsnd(1), 35);
    setPlain(p, ParamIds::dtim(1), 48);
    setPlain(p, ParamIds::pan(1), 20);
    // T3 pad: a major chord, wide.
    setPlain(p, ParamIds::machineParam(2, 0), 29);
    setPlain(p, ParamIds::machineParam(2, 1), 32);
    setPlain(p, ParamIds::machineParam(2, 2), 37);
    setPlain(p, ParamIds::machineParam(2, 5), 90);
    setPlain(p, ParamIds::machineParam(2, 6), 110);
    setPlain(p, ParamIds::atk(2), 70);
    setPlain(p, ParamIds::dec(2), 127);
    setPlain(p, ParamIds::rel(2), 90);
    setPlain(p, ParamIds::vol(2), 42);
    // T4 plucks from a wavetable scanned by an LFO.
    setPlain(p, ParamIds::machineParam(3, 0), 40);
    setPlain(p, ParamIds::dec(3), 50);
    setPlain(p, ParamIds::vol(3), 65);
    setPlain(p, ParamIds::pan(3), -25);
    setPlain(p, ParamIds::lfoParam(3, 0, kLfoPage), 0);
    setPlain(p, ParamIds::lfoParam(3, 0, kLfoDest), 20);
    setPlain(p, ParamIds::lfoParam(3, 0, kLfoSpd), 32);
    setPlain(p, ParamIds::lfoParam(3, 0, kLfoDpth), 30);
    // T5 a morphing stab.
    setPlain(p, ParamIds::machineParam(4, 0), 90);
    setPlain(p, ParamIds::machineParam(4, 2), 20);
    setPlain(p, ParamIds::dec(4), 45);
    setPlain(p, ParamIds::vol(4), 85);
    // T6 hats: bright noise, very short.
    setPlain(p, ParamIds::machineParam(5, 7), 127);
    setPlain(p, ParamIds::dec(5), 55);
    setPlain(p, ParamIds::rel(5), 10);
    setPlain(p, ParamIds::base(5), 26);
    setPlain(p, ParamIds::vol(5), 60);

    seq::Pattern pat;
    pat.swing = 62;
    const int bass[] = {36, 36, 48, 36, 39, 36, 43, 41};
    for (int i = 0; i < 8; ++i)
        on(pat, 0, i * 2, bass[i], i % 4 == 0 ? 1.0f : 0.75f);
    on(pat, 0, 6, 48).setLock(kCellBase, 0.35f); // a brighter note
    auto& slideFrom = on(pat, 0, 12, 39);
    slideFrom.slide = true;
    slideFrom.setLock(kCellBase, 0.05f);
    pat.tracks[0].steps[14].setLock(kCellBase, 0.45f); // the slide's destination

    on(pat, 1, 2, 72);
    on(pat, 1, 7, 75).ratch = 3;
    on(pat, 1, 10, 79).cond = 1; // every other pass
    on(pat, 1, 14, 77).accent = true;

    on(pat, 2, 0, 60, 0.7f, 8);
    on(pat, 2, 8, 57, 0.7f, 8);

    const int plucks[] = {72, 79, 84, 79, 74, 79, 86, 79};
    for (int i = 0; i < 8; ++i)
        on(pat, 3, i * 2 + 1, plucks[i], 0.6f);

    on(pat, 4, 4, 62).setLock(0, 0.2f);
    on(pat, 4, 12, 65);

    for (int i = 0; i < 16; ++i)
    {
        auto& h = on(pat, 5, i, 90, i % 4 == 2 ? 0.9f : 0.5f);
        if (i % 2 == 1) h.prob = 70;
    }

    p.setPatternAt(0, pat);
}

} // namespace ulvex::cli
