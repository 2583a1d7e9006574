/*
 * Drives the processor's pattern and song editing calls and reads the results back from a copy of
 * the sequencer's snapshot. The tests cover how relative step locks combine with the knob,
 * Euclidean fills, rotation and shifting, page repeats, transposition, pattern-level locks, lock
 * clearing, random fills, step gestures, track scaling, the pattern knobs, and song rows. Edits go
 * through editeMotif or the named calls, and each result is read back afterwards through
 * EditRig::now.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// Scans all kMaxSteps steps, not just the track's length, so steps kept beyond the playing length
// are listed too.
std::vector<int> onSteps(const seq::Pattern& p, int track)
{
    std::vector<int> on;
    for (int i = 0; i < seq::kMaxSteps; ++i)
        if (p.tracks[(size_t)track].steps[(size_t)i].on) on.push_back(i);
    return on;
}

struct EditRig : test::Rig
{
    // Returns the pattern by value, so the copy stays as it was when later edits are made.
    seq::Pattern now() { return *processor->getSequencer().snapshot(); }
};
} // namespace

TEST(PatternEdits, RelativeLocksFollowTheKnob)
{
    EditRig rig;
    // The lock targets BASE with mode 64 and value 0.7. The played value is the lock plus the
    // knob's offset from 64/127, clamped at 1. With the knob at 0.5 that is 0.7 + 0.5 - 0.504 =
    // 0.696; with the knob at 1.0 the sum passes 1 and is clamped.
    const seq::Lock lock{kCellBase, 64, 0.7f};
    struct Case
    {
        float knob, played;
    } cases[] = {{0.5f, 0.7f + 0.5f - 64.0f / 127.0f}, {0.7f, 0.7f + 0.7f - 64.0f / 127.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        rig.processor->parameters().getParameter("t1_base")->setValueNotifyingHost(c.knob);
        // The knob is read back after setting because the parameter snaps to its grid, and the
        // expectation is built from the snapped value.
        const float knob =
            rig.processor->parameters().getParameter("t1_base")->getValue(); // on the knob's grid
        EXPECT_NEAR(rig.processor->valeurJouee(0, lock), std::min(1.0f, 0.7f + knob - 64.0f / 127.0f), 1e-6f);
    }
    // Mode 255 and a selector cell such as the LFO wave both ignore the knob and play the stored
    // 0.3.
    EXPECT_FLOAT_EQ(rig.processor->valeurJouee(0, seq::Lock{kCellBase, 255, 0.3f}), 0.3f) << "absolute";
    EXPECT_FLOAT_EQ(rig.processor->valeurJouee(0, seq::Lock{kCellLfo1 + kLfoWave, 10, 0.3f}), 0.3f)
        << "selector";
}

TEST(PatternEdits, EuclidRotateAndShift)
{
    EditRig rig;
    // Five hits over the default 16 steps land on 0, 4, 7, 10 and 13.
    rig.processor->euclid(0, 5);
    EXPECT_EQ(onSteps(rig.now(), 0), (std::vector<int>{0, 4, 7, 10, 13}));
    rig.processor->editeMotif(
        [](seq::Pattern& p)
        {
            p.tracks[1].longueur = 8;
            return true;
        });
    rig.processor->euclid(1, 3);
    EXPECT_EQ(onSteps(rig.now(), 1), (std::vector<int>{0, 3, 6}));
    // On the 8-step track, -1 moves each trig one step earlier: 3 goes to 2, 6 goes to 5, and 0
    // wraps to 7.
    rig.processor->rotateTrigs(1, -1);
    EXPECT_EQ(onSteps(rig.now(), 1), (std::vector<int>{2, 5, 7})) << "step 0's trig moves to the last step";

    rig.processor->poseVerrouPas(2, 1, kCellPan, 0.2f);
    rig.processor->editeMotif(
        [](seq::Pattern& p)
        {
            p.tracks[2].steps[1].on = true;
            return true;
        });
    // Shifting by 3 moves step 1 to step 4 together with its PAN lock; a shift of 0 returns false.
    EXPECT_TRUE(rig.processor->decaleSteps(2, 3));
    const auto p = rig.now();
    EXPECT_TRUE(p.tracks[2].steps[4].on);
    EXPECT_NE(p.tracks[2].steps[4].lockFor(kCellPan), nullptr) << "whole steps move, locks too";
    EXPECT_FALSE(rig.processor->decaleSteps(2, 0));
}

TEST(PatternEdits, PagesRepeatTheLastFullPage)
{
    EditRig rig;
    rig.processor->editeMotif(
        [](seq::Pattern& p)
        {
            for (int s : {0, 5, 15})
                p.tracks[0].steps[(size_t)s].on = true;
            return true;
        });
    // Going up to page 3 copies the last full page (steps 0 to 15) into each new 16-step page. So
    // 0, 5 and 15 recur at offsets 16, 32 and 48, and every track's length becomes 64, as the
    // fifth track shows.
    EXPECT_TRUE(rig.processor->ajoutePagesJusqua(3));
    EXPECT_EQ(onSteps(rig.now(), 0), (std::vector<int>{0, 5, 15, 16, 21, 31, 32, 37, 47, 48, 53, 63}));
    EXPECT_EQ(rig.now().tracks[4].longueur, 64);
    // Dropping back to two pages shortens the track to 32, while onSteps still sees the stored
    // step 63.
    EXPECT_TRUE(rig.processor->retireDernierePage(2));
    EXPECT_EQ(rig.now().tracks[0].longueur, 32);
    EXPECT_TRUE(rig.now().tracks[0].steps[63].on) << "contents beyond stay stored";
}

TEST(PatternEdits, TranspositionOfATrackAndOfAllPatterns)
{
    EditRig rig;
    rig.processor->editeMotif(
        [](seq::Pattern& p)
        {
            p.tracks[0].steps[0].on = true;
            p.tracks[0].steps[0].note = 120;
            p.tracks[0].steps[3].on = true;
            return true;
        });
    // Transposition is all or nothing: if any note would leave the range, the whole call is
    // refused. Step 3, turned on without a note, keeps 60.
    EXPECT_FALSE(rig.processor->transposeNotesPiste(0, 12)) << "120 + 12 leaves the range: nothing changes";
    EXPECT_EQ(rig.now().tracks[0].steps[3].note, 60);
    EXPECT_TRUE(rig.processor->transposeNotesPiste(0, -12));
    EXPECT_EQ(rig.now().tracks[0].steps[0].note, 108);
    EXPECT_FALSE(rig.processor->transposeNotesPiste(0, 0));

    seq::Pattern other;
    other.tracks[1].steps[2].note = 50;
    rig.processor->setPatternAt(9, other);
    // The all-pattern form also edits stored patterns, here slot 9 where 50 + 3 = 53, and returns
    // a status text naming the track, the amount and the scope.
    EXPECT_EQ(rig.processor->transposeTousMotifs(1, 3), "T2 +3 ALL PATT");
    EXPECT_EQ(rig.processor->storedPattern(9).tracks[1].steps[2].note, 53);
    EXPECT_EQ(rig.processor->transposeTousMotifs(1, -2), "T2 -2 ALL PATT");
}

TEST(PatternEdits, PatternLocksRememberTheSharedSound)
{
    EditRig rig;
    auto* vol = rig.processor->parameters().getRawParameterValue("t1_vol");
    // A pattern lock on VOL keeps the shared value from before it. The 40 set while locked is
    // dropped on unlock and 100 returns.
    rig.processor->poseVerrouMotif(kCellVol, true);
    EXPECT_TRUE(rig.processor->verrouMotif(kCellVol));
    rig.setParam("t1_vol", 40);
    rig.processor->poseVerrouMotif(kCellVol, false);
    EXPECT_FLOAT_EQ(vol->load(), 100.0f) << "back to the value from before the lock";
    rig.processor->poseVerrouMotif(kSlotKitLev, true);
    EXPECT_FALSE(rig.processor->verrouMotif(kSlotKitLev)) << "the kit level is never locked";

    rig.setParam("t2_machine", (float)MachineRegistry::indexOfId("gnd_sin"));
    // Locking track 2's machine counts as nine locks in pattern 0: the machine plus its eight
    // SYNTH cells.
    rig.processor->poseVerrouMachine(1, true);
    EXPECT_TRUE(rig.processor->machineVerrouilleeMotif(1));
    EXPECT_EQ(rig.processor->nbVerrousMotif(0), 1 + 8) << "the machine and its eight SYNTH cells";
    rig.processor->effaceVerrousMotif(0);
    EXPECT_EQ(rig.processor->nbVerrousMotif(0), 0);
}

TEST(PatternEdits, ClearingLocksKeepsVolAndTune)
{
    EditRig rig;
    for (int target : {(int)kCellVol, (int)kCellBase, 7, 2})
        rig.processor->poseVerrouPas(0, 4, target, 0.5f);
    // Both clears act on the steps whose bit is set in the mask, here only step 4. VOL and the
    // machine's tune cell survive; BASE and cell 2 are removed.
    rig.processor->clearLocksParams(0, uint64_t{1} << 4);
    rig.processor->clearLocksSynth(0, uint64_t{1} << 4);
    const auto p = rig.now();
    const auto& s = p.tracks[0].steps[4];
    EXPECT_NE(s.lockFor(kCellVol), nullptr);
    EXPECT_NE(s.lockFor(7), nullptr) << "SW-RAMP's eighth cell is its tune";
    EXPECT_EQ(s.lockFor(kCellBase), nullptr);
    EXPECT_EQ(s.lockFor(2), nullptr);
}

TEST(PatternEdits, RandomFamiliesStayInTheirRanges)
{
    EditRig rig;
    // Random notes stay on degrees 0, 3, 5, 7 and 10 above the root, lengths stay at 1 or 2, and
    // amp matches on.
    rig.processor->randomiseSteps(0, 0, -1);
    const auto p = rig.now();
    for (int i = 0; i < 16; ++i)
    {
        const auto& s = p.tracks[0].steps[(size_t)i];
        const int degree = (s.note - 48) % 12; // the root is 48 + (step 0's note - 48) mod 12
        EXPECT_TRUE(degree == 0 || degree == 3 || degree == 5 || degree == 7 || degree == 10) << s.note;
        EXPECT_GE(s.longueur, 1);
        EXPECT_LE(s.longueur, 2);
        EXPECT_EQ(s.amp, s.on);
    }
    // Mask 0b1010 selects steps 1 and 3. One drawn value is shared by both steps, ATK stays at or
    // below 0.35, and VOL gets no lock.
    EXPECT_TRUE(rig.processor->randomiseLocksParams(0, 0b1010));
    const auto q = rig.now();
    const auto* lock = q.tracks[0].steps[1].lockFor(kCellAtk);
    ASSERT_NE(lock, nullptr);
    EXPECT_LE(lock->valeur, 0.35f);
    EXPECT_EQ(q.tracks[0].steps[1].lockFor(kCellVol), nullptr) << "VOL has no random range";
    EXPECT_FLOAT_EQ(q.tracks[0].steps[3].lockFor(kCellAtk)->valeur, lock->valeur) << "one draw for all steps";

    rig.processor->clearSteps(0, 2, 3);
    EXPECT_FALSE(rig.now().tracks[0].steps[3].on);
    rig.processor->randomiseParams(0);
    // Cells 8 to 31 are pages 1 to 3 of eight knobs each (page c / 8, knob c % 8). Cells without a
    // random range are skipped, and 0.01 of slack is allowed around each range.
    for (int c = 8; c < 32; ++c)
    {
        float lo, hi;
        if (!plageParams(c / 8, c % 8, lo, hi)) continue;
        const float v = rig.processor->slotEntry(c).param->getValue();
        EXPECT_GE(v, lo - 0.01f) << c;
        EXPECT_LE(v, hi + 0.01f) << c;
    }
}

TEST(PatternEdits, StepGestures)
{
    EditRig rig;
    auto& p = *rig.processor;
    p.basculeRedeclenchement(0, 2, 1); // an off step: on with only the filter retrigger
    auto s = rig.now().tracks[0].steps[2];
    EXPECT_TRUE(s.on);
    EXPECT_FALSE(s.amp);
    EXPECT_TRUE(s.filtre);
    p.basculeRedeclenchement(0, 2, 1); // nothing left: the step goes off
    EXPECT_FALSE(rig.now().tracks[0].steps[2].on);

    // Sliding a note onto an off step turns it on with all four retriggers set and note 72; the
    // micro push of 40 lands at 23.
    p.glisseNote(0, 5, 72);
    p.pousseMicro(0, uint64_t{1} << 5, 40);
    p.poseVerrouPas(0, 5, kCellBase, 0.3f);
    s = rig.now().tracks[0].steps[5];
    EXPECT_TRUE(s.on && s.amp && s.filtre && s.lfo);
    EXPECT_EQ(s.note, 72);
    EXPECT_EQ(s.micro, 23);
    // remetPas clears the micro timing and the locks of the masked steps.
    p.remetPas(0, uint64_t{1} << 5);
    s = rig.now().tracks[0].steps[5];
    EXPECT_EQ(s.micro, 0);
    EXPECT_EQ(s.lockCount, 0);
    EXPECT_EQ(s.note, 72) << "the note stays";

    p.echelonnePiste(1, 0, -3, 0, false); // 1X down three: 1/4X
    EXPECT_EQ(rig.now().tracks[1].vitesse, 0);
    // With the last argument true, the result is copied to every track; the -9 step stops at index
    // 6.
    p.echelonnePiste(1, 0, -9, 0, true);
    for (const auto& t : rig.now().tracks)
        EXPECT_EQ(t.vitesse, 6) << "stops at 1/8X, copied to all tracks";
    // Both values overshoot and are held at the limit: length +70 stops at 64 and direction +5
    // stops at 3.
    p.echelonnePiste(1, 70, 0, 5, false);
    EXPECT_EQ(rig.now().tracks[1].longueur, 64);
    EXPECT_EQ(rig.now().tracks[1].sens, 3);

    // Knob 1 at full scale sets transp to 36; motifKnobText prints values with a sign, and knob 0
    // at zero reads -36.
    p.setMotifKnob(1, 1.0f);
    EXPECT_EQ(rig.now().transp, 36);
    EXPECT_EQ(p.motifKnobText(1), "+36");
    p.setMotifKnob(0, 0.0f);
    EXPECT_EQ(p.motifKnobText(0), "-36");
}

TEST(SongEditing, RowsInsertAndDeleteWithTheirJumps)
{
    EditRig rig;
    auto& song = rig.processor->getSong();
    // Row 0 plays pattern 0, row 1 plays pattern 1, row 2 is a jump (motif -1) to row 3, and row 3
    // plays pattern 3.
    song.count = 4;
    song.rows[0].motif = 0;
    song.rows[1].motif = 1;
    song.rows[2].motif = -1;
    song.rows[2].cible = 3;
    song.rows[3].motif = 3;
    // Removing row 1 moves the jump up to row 1 and lowers its target from 3 to 2; the freed last
    // slot reads -2.
    EXPECT_TRUE(rig.processor->retireLigneChanson(1));
    EXPECT_EQ(song.count, 3);
    EXPECT_EQ(song.rows[1].cible, 2) << "the jump follows its target row";
    EXPECT_EQ(song.rows[3].motif, -2);
    // An empty text means success; inserting at row 0 pushes the jump to row 2 and its target back
    // to 3.
    EXPECT_EQ(rig.processor->insereLigneChanson(0), "");
    EXPECT_EQ(song.rows[2].cible, 3);
    // With the count forced to 200, an insert is refused with a message.
    song.count = 200;
    EXPECT_EQ(rig.processor->insereLigneChanson(5), "SONG FULL");
}
