/*
 * Tests the per-track arpeggiator through the processor: held keys and step trigs feed the figure,
 * sens sets its order, the rhythm length, cuts and offsets shape it, and the processor publishes
 * its rhythm position. ArpRig plays a pattern on local transport, sends MIDI one block at a time,
 * and collects the notes track 0 starts by watching for triggerCount changes block by block.
 * arpeggiated builds a pattern whose track 0 arp advances one sixteenth per tick, over a
 * one-position rhythm and without added octaves. Other tests cover a note while stopped, which
 * plays directly, and keyboard transposition ranges.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// Six GND-SINE tracks at 120 BPM with 1000-sample blocks: six blocks to a sixteenth.
struct ArpRig : test::Rig
{
    // At 120 BPM a sixteenth lasts 0.125 s, which is 6000 samples at 48 kHz, or six blocks of
    // 1000.
    ArpRig() : test::Rig(48000.0, 1000) { machinePartout("gnd_sin"); }
    void play(const seq::Pattern& p)
    {
        // Stores the pattern at index 0, starts the transport, and renders one block so the first
        // tick at sample 0 has played.
        processor->setPatternAt(0, p);
        processor->transportLocal(true);
        block();
    }
    void midi(const juce::MidiMessage& m)
    {
        juce::MidiBuffer b;
        b.addEvent(m, 0);
        block(b);
    }
    // The notes the track starts over the next `steps` sixteenths.
    std::vector<int> heard(int track, int steps)
    {
        auto& voice = processor->getKit().tracks[(size_t)track];
        std::vector<int> notes;
        // Counts from the current trigger count, so triggers from before the call are not heard.
        int count = voice.triggerCount.load();
        for (int b = 0; b < steps * 6; ++b)
        {
            block();
            // At most one note per block is recorded: if two triggers fall in one block, only the
            // last note is kept.
            if (voice.triggerCount.load() != count) notes.push_back(voice.currentNote());
            count = voice.triggerCount.load();
        }
        return notes;
    }
};

seq::Pattern arpeggiated(int sens, int mode = seq::kArpKey)
{
    seq::Pattern p;
    auto& a = p.tracks[0].arp;
    // The same value goes to both mode and arme.
    a.mode = a.arme = (uint8_t)mode;
    a.sens = (uint8_t)sens;
    a.octaves = 0;
    a.spd = 6; // a tick a sixteenth
    a.rlen = 1;
    return p;
}
} // namespace

TEST(ArpPlayback, AHeldChordPlaysTheFigureAtTheTicks)
{
    // The keys are pressed as 64, 60, 67. sens 1 plays them from lowest to highest and sens 2 from
    // highest to lowest, whatever the press order.
    for (const auto& [sens, expected] : {std::pair{1, std::vector<int>{60, 64, 67, 60, 64, 67}},
                                         std::pair{2, std::vector<int>{67, 64, 60, 67, 64, 60}}})
    {
        ArpRig rig;
        rig.play(arpeggiated(sens));
        for (int n : {64, 60, 67})
            rig.midi(juce::MidiMessage::noteOn(1, n, 1.0f));
        // Seven sixteenths give room for six notes even when the first tick comes before the third
        // key.
        auto notes = rig.heard(0, 7);
        ASSERT_GE(notes.size(), 6u) << "sens " << sens;
        notes.resize(6);
        // The first tick may come before the third key: start from the first full figure.
        EXPECT_EQ(notes, expected) << "sens " << sens;
    }
}

TEST(ArpPlayback, RhythmCutsRestAndOffsetsTranspose)
{
    ArpRig rig;
    auto p = arpeggiated(1);
    auto& a = p.tracks[0].arp;
    // Three rhythm positions with a rest at position 2, and position 0 raised by 12 semitones.
    // Over nine sixteenths that gives three cycles of two notes each, and three of them are 60 +
    // 12 = 72.
    a.rlen = 3;
    a.coupes[2] = false;
    a.decal[0] = 12;
    rig.play(p);
    rig.midi(juce::MidiMessage::noteOn(1, 60, 1.0f));
    const auto notes = rig.heard(0, 9);
    EXPECT_EQ(notes.size(), 6u) << "two notes and a rest, three times";
    int raised = 0;
    for (int n : notes)
        raised += n == 72;
    EXPECT_EQ(raised, 3) << "position 0 is an octave up";
}

TEST(ArpPlayback, StepTrigsFeedTheArpeggiatorAndTurningItOffReleases)
{
    ArpRig rig;
    // In kArpAdd mode, step trigs feed notes into the figure; steps 0 and 1 hold 48 and 55.
    auto p = arpeggiated(1, seq::kArpAdd);
    for (int s : {0, 1})
    {
        auto& step = p.tracks[0].steps[(size_t)s];
        step.on = true;
        step.note = (uint8_t)(s == 0 ? 48 : 55);
        step.longueur = 0; // held until cut
    }
    rig.play(p);
    const auto notes = rig.heard(0, 6);
    EXPECT_NE(std::find(notes.begin(), notes.end(), 55), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), 48), notes.end());

    rig.processor->vue.uiTrack = 0;
    // toggleArp returns the new state: false means the arpeggiator is now off.
    EXPECT_FALSE(rig.processor->toggleArp());
    // A few blocks so the release reaches the voice before its note is read.
    for (int b = 0; b < 3; ++b)
        rig.block();
    EXPECT_EQ(rig.processor->getKit().tracks[0].currentNote(), -1) << "the arpeggiated note is released";
}

TEST(ArpPlayback, ANoteWhileStoppedPlaysDirectly)
{
    ArpRig rig;
    // The transport is never started, so the key goes straight to the voice within its own block.
    rig.processor->setPatternAt(0, arpeggiated(1));
    rig.midi(juce::MidiMessage::noteOn(1, 62, 1.0f));
    EXPECT_EQ(rig.processor->getKit().tracks[0].currentNote(), 62);
}

TEST(ArpPlayback, KeyboardTranspositionFollowsTheKeyRanges)
{
    ArpRig rig;
    rig.processor->vue.uiTrack = 2;
    struct Case
    {
        int note;
        bool track;
        int expected;
    } cases[] = {{10, true, -36}, {24, true, -36}, {67, true, 7}, {95, false, 35}, {120, false, 36}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(rig.processor->transposeAuClavier(c.note, c.track), c.expected) << c.note;
        const auto* p = rig.processor->getSequencer().latest();
        EXPECT_EQ(c.track ? p->tracks[2].transp : p->transp, c.expected) << c.note;
    }
}

// Quantised chords land exactly on a tick: every key of the chord is held when the tick reads them.
TEST(ArpPlayback, AChordOnATickEntersTheFigureWhole)
{
    ArpRig rig;
    rig.play(arpeggiated(1)); // samples 0..999: the transport starts with a tick at 0
    for (int b = 1; b < 6; ++b)
        rig.block(); // up to the next tick, at 6000
    juce::MidiBuffer accord;
    for (int n : {60, 64, 67})
        accord.addEvent(juce::MidiMessage::noteOn(1, n, 1.0f), 0);
    auto& voix = rig.processor->getKit().tracks[0];
    // The count before the chord's block, so any trigger seen comes from that block.
    const int avant = voix.triggerCount.load();
    rig.block(accord);
    ASSERT_NE(voix.triggerCount.load(), avant) << "the tick on the chord's sample plays";
    std::vector<int> notes{voix.currentNote()};
    for (int n : rig.heard(0, 3))
        notes.push_back(n);
    // The first note read is the one played on the chord's own tick, so all three keys were in the
    // figure from that tick.
    EXPECT_EQ(notes, (std::vector<int>{60, 64, 67, 60}));
}

// The faceplate shows where the figure's rhythm stands: each tick publishes its position, and a
// stopped transport clears it.
TEST(ArpPlayback, TheRhythmPositionIsPublished)
{
    ArpRig rig;
    auto p = arpeggiated(1);
    // A rhythm of three positions, published as 1, 2 and 3.
    p.tracks[0].arp.rlen = 3;
    rig.play(p);
    rig.midi(juce::MidiMessage::noteOn(1, 60, 1.0f));
    std::vector<int> vus;
    for (int b = 0; b < 9 * 6; ++b)
    {
        rig.block();
        const int joue = rig.processor->vue.arpRythme[0].load();
        // Records a value only when it changes, so each position appears once per tick.
        if (vus.empty() || vus.back() != joue) vus.push_back(joue);
    }
    ASSERT_GE(vus.size(), 6u);
    EXPECT_EQ(std::vector<int>(vus.end() - 6, vus.end()), (std::vector<int>{1, 2, 3, 1, 2, 3}))
        << "positions 0, 1, 2 in turn, plus one";
    rig.processor->transportLocal(false);
    rig.block();
    // A stopped transport publishes 0.
    EXPECT_EQ(rig.processor->vue.arpRythme[0].load(), 0);
}
