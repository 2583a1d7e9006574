/*
 * Tests live recording. MIDI notes played during playback become trigs whose length is counted in
 * steps, and nothing is written unless recording is armed. A touched knob becomes a lock on the
 * next trig; the lock stays absolute until the knob rests and then takes a relative reference.
 * Queued events reach the pattern only when service() runs. The last test drives Enregistrement on
 * its own, with a hand-built EtatPublie, Sequencer, RecQueue and three callbacks in place of the
 * processor.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
struct RecRig : test::Rig
{
    // At 48 kHz with 1000-sample blocks and 120 BPM, a sixteenth is 48000 × 60 / 120 / 4 = 6000
    // samples, which is six blocks. An empty pattern goes in slot 0, the transport starts, and one
    // block runs.
    RecRig() : test::Rig(48000.0, 1000)
    {
        processor->setPatternAt(0, seq::Pattern{});
        processor->transportLocal(true);
        block();
    }
    // Reads the newest pattern the sequencer holds, which service() replaces when it records
    // something.
    const seq::Pattern& playing() { return *processor->getSequencer().latest(); }
    // Runs to the given sixteenth of the first bar (six blocks a sixteenth at 120 BPM).
    void toStep(int step)
    {
        // Advances in whole blocks, so a following midi() lands in the first block whose display
        // step equals step.
        while (processor->getSequencer().displayStep(0) != step)
            block();
    }
    void midi(const juce::MidiMessage& m)
    {
        juce::MidiBuffer b;
        // The event sits at sample offset 0 of the single block that follows.
        b.addEvent(m, 0);
        block(b);
    }
};
} // namespace

TEST(LiveRecording, NotesBecomeTrigsWithTheirGate)
{
    RecRig rig;
    rig.processor->getSequencer().recArme = 1;
    rig.toStep(2);
    // Channel 1 feeds track 0, and 200 - 137 gives note 63, matched by the note-off below.
    rig.midi(juce::MidiMessage::noteOn(1, 200 - 137, 0.5f));
    rig.toStep(5);
    rig.midi(juce::MidiMessage::noteOff(1, 63));
    // Moves the queued note and its release into the pattern; before this call the pattern is
    // unchanged.
    rig.processor->enregistrementLive().service();
    const auto& step = rig.playing().tracks[0].steps[2];
    EXPECT_TRUE(step.on);
    EXPECT_EQ(step.note, 63);
    EXPECT_NEAR(step.vel, 0.5f, 0.01f);
    EXPECT_EQ(step.longueur, 3) << "from step 2 to the release at step 5";
}

TEST(LiveRecording, AGateRunsRoundTheEndOfTheTrack)
{
    RecRig rig;
    rig.processor->getSequencer().recArme = 1;
    // Channel 2 feeds track index 1. The note is held from step 14 to step 1, wrapping 14 → 15 → 0
    // → 1, which gives three steps.
    rig.toStep(14);
    rig.midi(juce::MidiMessage::noteOn(2, 60, 1.0f));
    rig.toStep(1);
    rig.midi(juce::MidiMessage::noteOff(2, 60));
    rig.processor->enregistrementLive().service();
    EXPECT_EQ(rig.playing().tracks[1].steps[14].longueur, 3);
}

TEST(LiveRecording, NothingIsRecordedUnlessArmed)
{
    RecRig rig;
    rig.toStep(3);
    rig.midi(juce::MidiMessage::noteOn(1, 60, 1.0f));
    rig.processor->enregistrementLive().service();
    EXPECT_FALSE(rig.playing().tracks[0].steps[3].on);
}

TEST(LiveRecording, AKnobMoveBecomesLocksThatTurnRelativeWhenItRests)
{
    RecRig rig;
    auto& p = *rig.processor;
    seq::Pattern pattern;
    for (int s = 0; s < 16; s += 4)
        pattern.tracks[0].steps[(size_t)s].on = true;
    p.setPatternAt(0, pattern);
    p.setLiveRecording(true);
    EXPECT_EQ(p.getSequencer().recArme.load(), 1) << "live recording arms recording";

    // Cell 10 is page row 1, eight cells a row, plus knob 2; this matches pageParamId(0, 1, 2) for
    // track 0.
    const int cell = 8 + 2; // AMP page, knob C
    auto* param = p.parameters().getParameter(ParamIds::pageParamId(0, 1, 2));
    ASSERT_NE(param, nullptr);
    // 38/127 sits exactly on one of the knob's 128 positions.
    param->setValueNotifyingHost(38.0f / 127.0f);
    p.markParameterTouched(0, cell);
    rig.toStep(5); // the trig on step 4 takes the touch
    p.enregistrementLive().service();
    const auto* lock = rig.playing().tracks[0].steps[4].lockFor(cell);
    ASSERT_NE(lock, nullptr);
    EXPECT_NEAR(lock->valeur, 38.0f / 127.0f, 1e-4f) << "the knob moves in 128 steps";
    EXPECT_EQ(lock->ref, kRefEnAttente) << "absolute while the knob moves";
    EXPECT_EQ(rig.playing().tracks[0].steps[8].lockFor(cell), nullptr) << "one touch, one trig";

    param->setValueNotifyingHost(0.5f);
    // The touch time recorded for this move is the base for the rest check: 100 ms later is too
    // soon, and kReposMs later counts as rest.
    const uint32_t moved = p.vue.touchTime[0][(size_t)cell].load();
    p.enregistrementLive().finaliseReferences(moved + 100);
    EXPECT_EQ(rig.playing().tracks[0].steps[4].lockFor(cell)->ref, kRefEnAttente) << "not yet at rest";
    p.enregistrementLive().finaliseReferences(moved + kReposMs);
    lock = rig.playing().tracks[0].steps[4].lockFor(cell);
    // 0.5 × 127 = 63.5, which is stored as 64.
    EXPECT_EQ(lock->ref, 64) << "relative to where the knob came to rest (0.5 x 127)";
    EXPECT_TRUE(lock->isRelative());

    p.setLiveRecording(false);
    // Turning live recording off also clears the track's touched-cell mask.
    EXPECT_EQ(p.vue.touchedMask[0].load(), 0u);
}

// Recording alone, without a processor: a played note and a turned knob land in the pattern as one
// gesture, and the knob's lock takes its reference once recording stops.
TEST(LiveRecording, RecordsWithoutAProcessor)
{
    EtatPublie vue;
    seq::Sequencer sequencer;
    sequencer.installPattern(std::make_unique<seq::Pattern>(), false, false);
    RecQueue file;
    int gestes = 0;
    // Edits a copy of the current pattern and installs it only when the edit reports a change.
    auto edite = [&](const std::function<bool(seq::Pattern&)>& edit)
    {
        auto copie = sequencer.snapshot();
        const bool change = edit(*copie);
        if (change) sequencer.installPattern(std::move(copie), false, false);
        return change;
    };
    // The value callback returns cell / 100, so cell 5 reads 0.05. The second callback counts
    // gestures, and the third applies edits.
    Enregistrement rec({vue, sequencer, file, [](int, int cellule) { return (float)cellule / 100.0f; },
                        [&] { ++gestes; }, edite});
    rec.active(true);
    EXPECT_EQ(sequencer.recArme.load(), 1);

    // Marks cell 5 of track index 1 as touched, with a touch time of now so it is still fresh.
    vue.touchedMask[1] = uint64_t{1} << 5; // track 2's cell 5 turned, just now
    vue.touchTime[1][5] = juce::Time::getMillisecondCounter();
    // Attaches the touched cells as locks to track index 1, step 3.
    rec.captureVerrousTouches(1, 3);
    RecEvent note;
    note.track = 0;
    note.step = 2;
    note.note = 64;
    note.velocity = 0.5f;
    file.push(note);
    rec.service();
    // The note and the lock arrive in one service() call and count as a single gesture.
    EXPECT_EQ(gestes, 1);
    const auto pattern = sequencer.snapshot();
    EXPECT_TRUE(pattern->tracks[0].steps[2].on);
    EXPECT_EQ(pattern->tracks[0].steps[2].note, 64);
    const auto* lock = pattern->tracks[1].steps[3].lockFor(5);
    ASSERT_NE(lock, nullptr);
    EXPECT_FLOAT_EQ(lock->valeur, 0.05f);
    EXPECT_EQ(lock->ref, kRefEnAttente) << "absolute while the knob may still move";

    rec.active(false);
    rec.finaliseReferences(juce::Time::getMillisecondCounter());
    // 0.05 × 127 = 6.35, which is stored as 6.
    EXPECT_EQ(sequencer.snapshot()->tracks[1].steps[3].lockFor(5)->ref, 6) << "0.05 of 127";
}
