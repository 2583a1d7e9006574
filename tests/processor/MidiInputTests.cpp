/*
 * Tests how the processor handles incoming MIDI. Note channels map to tracks, and notes start at
 * their sample offset. MIDI learn assigns a controller to a slot and counts presses and releases.
 * Note capture swallows a note and its off, held notes are tracked and cleared by CC 123, and
 * other message kinds are ignored. MidiRig puts the gnd_nois machine on every track and reads each
 * track's triggerCount.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
struct MidiRig : test::Rig
{
    MidiRig()
    {
        // A noise machine makes the output non-zero from a note's first sample, which the
        // sample-position test relies on.
        for (int t = 0; t < kNumTracks; ++t)
            setParam(ParamIds::machine(t), (float)MachineRegistry::indexOfId("gnd_nois"));
        // Requests the machine changes, then runs a block so the swaps complete before any test
        // sends MIDI.
        processor->serviceMachineChanges();
        block();
    }
    void send(const juce::MidiMessage& m, int at = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent(m, at);
        block(midi);
    }
    int triggers(int track) { return processor->getKit().tracks[(size_t)track].triggerCount.load(); }
};
} // namespace

TEST(MidiInput, ChannelsOneToSixPlayTracksOthersNothing)
{
    MidiRig rig;
    // Every track ends with exactly one trigger, so only one channel reaches each track and the
    // channels above kNumTracks trigger nothing.
    for (int ch = 1; ch <= 16; ++ch)
        rig.send(juce::MidiMessage::noteOn(ch, 60, 1.0f));
    for (int t = 0; t < kNumTracks; ++t)
        EXPECT_EQ(rig.triggers(t), 1) << t;
    EXPECT_EQ(rig.processor->getKit().tracks[0].currentNote(), 60);
    rig.send(juce::MidiMessage::noteOff(1, 60));
    EXPECT_EQ(rig.processor->getKit().tracks[0].currentNote(), -1);
}

TEST(MidiInput, NoteStartsAtItsSamplePosition)
{
    MidiRig rig;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 300);
    rig.block(midi);
    const float* l = rig.buffer.getReadPointer(0);
    // Every sample before the event's offset of 300 stays silent.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(l[i], 0.0f) << i;
    EXPECT_NE(l[300], 0.0f);
}

TEST(MidiInput, LearnArmTakesTheNextControllerAndCountsSwitches)
{
    MidiRig rig;
    auto& p = *rig.processor;
    // Arms learn slot 20. The next controller message assigns its controller number to the slot
    // and resets learnArm to -1.
    p.vue.learnArm = 20;
    rig.send(juce::MidiMessage::controllerEvent(9, 74, 30));
    EXPECT_EQ(p.vue.learnControllers[20].load(), 74);
    EXPECT_EQ(p.vue.learnArm.load(), -1);
    EXPECT_EQ(p.entreeMidi.learnValues[20].load(), -1.0f) << "the assigning message has no other effect";
    rig.send(juce::MidiMessage::controllerEvent(3, 74, 127));
    // Once assigned, the controller drives the slot from any channel; 127 maps to 1.0.
    EXPECT_FLOAT_EQ(p.entreeMidi.learnValues[20].load(), 1.0f);

    p.vue.learnControllers[30] = 21;
    p.vue.learnControllers[5] = 21; // a controller may drive several slots; low slots count no presses
    // From 0, 100, 100, 10, slot 30 counts one press and one release, so the repeated 100 is not
    // counted twice. Slot 5 keeps only the last value.
    for (int v : {0, 100, 100, 10})
        rig.send(juce::MidiMessage::controllerEvent(1, 21, v));
    EXPECT_EQ(p.entreeMidi.learnPresses[30].load(), 1);
    EXPECT_EQ(p.entreeMidi.learnReleases[30].load(), 1);
    EXPECT_EQ(p.entreeMidi.learnPresses[5].load(), 0);
    EXPECT_FLOAT_EQ(p.entreeMidi.learnValues[5].load(), 10.0f / 127.0f);
    for (int t = 0; t < kNumTracks; ++t)
        EXPECT_EQ(rig.triggers(t), 0) << "controllers never reach a track";
}

TEST(MidiInput, NoteCaptureSwallowsTheNoteAndItsOff)
{
    MidiRig rig;
    auto& p = *rig.processor;
    // While armed, the next note-on is stored in capturedNote instead of playing.
    p.entreeMidi.noteCaptureArmed = true;
    rig.send(juce::MidiMessage::noteOn(2, 64, 1.0f));
    EXPECT_EQ(p.entreeMidi.capturedNote.load(), 64);
    EXPECT_EQ(rig.triggers(1), 0);
    p.entreeMidi.noteCaptureArmed = false;
    rig.send(juce::MidiMessage::noteOn(2, 50, 1.0f));
    rig.send(juce::MidiMessage::noteOff(2, 64));
    EXPECT_EQ(p.getKit().tracks[1].currentNote(), 50) << "the captured note's off is swallowed";

    p.entreeMidi.noteCaptureArmed = true;
    // The keyboard note plays track index 2 and leaves capturedNote at 64.
    p.pousseClavier(true, 3, 70, 1.0f); // the on-screen keyboard is never captured
    rig.block();
    EXPECT_EQ(rig.triggers(2), 1);
    EXPECT_EQ(p.entreeMidi.capturedNote.load(), 64);
}

TEST(MidiInput, HeldNotesAndAllNotesOff)
{
    MidiRig rig;
    auto& p = *rig.processor;
    rig.send(juce::MidiMessage::noteOn(3, 60, 1.0f));
    EXPECT_TRUE(p.entreeMidi.heldNotes[2].contains(60));
    // A note matching this track's audition note is not added to the held set.
    p.vue.auditionNote[3] = 62;
    rig.send(juce::MidiMessage::noteOn(4, 62, 1.0f));
    EXPECT_FALSE(p.entreeMidi.heldNotes[3].contains(62)) << "an audition is not a held note";
    // Controller 123 empties the held set for track index 2.
    rig.send(juce::MidiMessage::controllerEvent(3, 123, 0));
    EXPECT_FALSE(p.entreeMidi.heldNotes[2].any());
    EXPECT_EQ(p.getKit().tracks[2].currentNote(), 60) << "CC 123 does not silence a sounding note";
    rig.send(juce::MidiMessage::noteOn(3, 61, 1.0f));
    rig.send(juce::MidiMessage::noteOff(3, 61));
    EXPECT_FALSE(p.entreeMidi.heldNotes[2].contains(61));
}

TEST(MidiInput, IgnoresOtherMessages)
{
    MidiRig rig;
    rig.send(juce::MidiMessage::pitchWheel(1, 9000));
    rig.send(juce::MidiMessage::programChange(1, 5));
    rig.send(juce::MidiMessage::channelPressureChange(1, 40));
    juce::MidiBuffer midi;
    // A short system exclusive message, which like the other message kinds must trigger no track.
    const juce::uint8 sysex[] = {0xf0, 0x7d, 0x01, 0x02, 0xf7};
    midi.addEvent(sysex, 5, 0);
    rig.block(midi);
    for (int t = 0; t < kNumTracks; ++t)
        EXPECT_EQ(rig.triggers(t), 0);
}
