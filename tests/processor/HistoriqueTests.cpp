/*
 * Tests undo and redo through the whole processor. Horloge starts the service tick at 1000 ms and
 * advances it in 30 ms ticks, marks gestures at the current time, and toggles steps through
 * editeSteps after a gesture. The tests cover a knob turn counted as one step, changes without a
 * gesture, the depth limit, a state load that empties the history, an undo that goes back into
 * another pattern in the bank, and memeEtat ignoring padding bytes.
 */
#include "ProcessorRig.h"

#include "processor/historique/Historique.h"
#include "processor/parametres/ParamLayout.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace ulvex;

namespace
{
// The service tick at chosen times, so that the 350 ms quiet time is exact.
struct Horloge
{
    test::Rig rig;
    UlvexAudioProcessor& p = *rig.processor;
    double t = 1000.0;

    Horloge() { p.serviceHistorique(t); } // the first tick takes the reference
    void avance(double ms)
    {
        // Ticks every 30 ms from t, and t keeps the time reached, so consecutive calls continue
        // the same clock; the last tick falls before t + ms.
        for (double fin = t + ms; t < fin; t += 30.0)
            p.serviceHistorique(t);
    }
    void geste() { p.marqueGeste(t); }
    float valeur(const juce::String& id) { return p.parameters().getParameter(id)->getValue(); }
    void pose(const juce::String& id, float v) { p.parameters().getParameter(id)->setValueNotifyingHost(v); }
    bool pas(int track, int step)
    {
        return p.getSequencer().latest()->tracks[(size_t)track].steps[(size_t)step].on;
    }
    void bascule(int track, int step)
    {
        geste();
        p.editeSteps(track, uint64_t{1} << step, [](seq::Step& s) { s.on = !s.on; });
    }
};
} // namespace

TEST(Undo, AKnobTurnIsOneStepRecordedWhenItHasBeenQuiet)
{
    Horloge h;
    const auto id = ParamIds::lev(0);
    const float avant = h.valeur(id);
    // 66 moves 30 ms apart, about two seconds, each with its own gesture.
    for (int i = 0; i < 66; ++i) // two seconds of turning
    {
        h.geste();
        h.pose(id, 0.2f + 0.01f * (float)(i % 50));
        h.avance(30);
    }
    const float apres = h.valeur(id);
    EXPECT_FALSE(h.p.peutAnnuler()) << "still turning";
    EXPECT_TRUE(h.p.gesteEnAttente());
    // The last gesture's own tick came at its time, so here the ticks run from 30 to 330 ms after
    // it, still short of 350.
    h.avance(330);
    EXPECT_FALSE(h.p.peutAnnuler()) << "330 ms after the last move";
    // Adds ticks at 360 and 390 ms after the last gesture, past the quiet time.
    h.avance(60);
    ASSERT_TRUE(h.p.peutAnnuler()) << "about 350 ms after it";
    ASSERT_TRUE(h.p.annuler());
    EXPECT_NEAR(h.valeur(id), avant, 1e-6f) << "one step undoes the whole turn";
    EXPECT_FALSE(h.p.peutAnnuler());
    ASSERT_TRUE(h.p.retablir());
    EXPECT_EQ(h.valeur(id), apres);
}

TEST(Undo, ChangesWithoutAGestureAreNoSteps)
{
    Horloge h;
    h.pose(ParamIds::lev(1), 0.3f); // automation
    const float automatise = h.valeur(ParamIds::lev(1));
    h.avance(3000);
    EXPECT_FALSE(h.p.peutAnnuler());
    h.bascule(0, 2);
    h.avance(400);
    ASSERT_TRUE(h.p.annuler());
    EXPECT_FALSE(h.pas(0, 2));
    EXPECT_EQ(h.valeur(ParamIds::lev(1)), automatise) << "the automated value stays";

    // A gesture more than two seconds old does not make a later change a step.
    h.geste();
    // The gesture is now more than two seconds old when the value changes.
    h.avance(2100);
    h.pose(ParamIds::lev(1), 0.9f);
    h.avance(400);
    EXPECT_FALSE(h.p.peutAnnuler());
}

TEST(Undo, HundredStepsDeepAndANewGestureClearsRedo)
{
    Horloge h;
    for (int i = 0; i < 101; ++i)
    {
        // i % 64 toggles steps 0..63 and then 0..36 again, so step 0 is toggled at i = 0 and at
        // 64.
        h.bascule(1, i % 64);
        h.avance(400);
    }
    int n = 0;
    while (h.p.annuler())
        ++n;
    // Undoing i = 100 down to 1 leaves the first toggle: step 0 on, step 1 off.
    EXPECT_EQ(n, 100) << "the oldest of 101 is gone";
    EXPECT_TRUE(h.pas(1, 0)) << "the first toggle was not undone";
    EXPECT_FALSE(h.pas(1, 1));
    EXPECT_TRUE(h.p.peutRetablir());
    h.bascule(2, 5);
    h.avance(400);
    EXPECT_FALSE(h.p.peutRetablir()) << "a new step empties redo";
    EXPECT_FALSE(h.p.retablir());
}

TEST(Undo, LoadingAStateEmptiesTheHistory)
{
    Horloge h;
    h.bascule(0, 0);
    h.avance(400);
    ASSERT_TRUE(h.p.peutAnnuler());
    auto doc = h.p.buildStateXml();
    h.p.applyStateXml(*doc, true);
    EXPECT_FALSE(h.p.peutAnnuler());
    EXPECT_FALSE(h.p.peutRetablir());
    h.avance(400);
    EXPECT_FALSE(h.p.peutAnnuler()) << "the loaded state is the new reference";
}

TEST(Undo, AnEditOfAnotherPatternGoesBackIntoTheBank)
{
    Horloge h;
    h.bascule(0, 3); // on A1
    h.avance(400);
    // A2 becomes current at once, without a step.
    h.pose(ParamIds::patternChange, 1.0f);
    h.pose(ParamIds::patternSelect,
           h.p.parameters().getParameter(ParamIds::patternSelect)->convertTo0to1(1.0f));
    // Renders blocks and runs the timer until A2 is current, at most ten times.
    for (int i = 0; i < 10 && h.p.vue.currentPattern.load() != 1; ++i)
    {
        h.rig.block();
        h.p.timerCallback();
    }
    ASSERT_EQ(h.p.vue.currentPattern.load(), 1);
    h.avance(400);
    h.bascule(0, 9); // on A2
    h.avance(400);
    ASSERT_TRUE(h.p.annuler());
    EXPECT_FALSE(h.pas(0, 9)) << "A2's edit undone";
    ASSERT_TRUE(h.p.annuler());
    EXPECT_EQ(h.p.vue.currentPattern.load(), 1) << "A2 still plays";
    // The first edit is undone inside the stored A1 while A2 keeps playing.
    EXPECT_FALSE(h.p.storedPattern(0).tracks[0].steps[3].on) << "A1's edit undone in the bank";
    EXPECT_EQ(h.p.dernierIndexRestaure(), 0);
    ASSERT_TRUE(h.p.retablir());
    EXPECT_TRUE(h.p.storedPattern(0).tracks[0].steps[3].on);
}

TEST(Undo, PaddingBytesAreNoChange)
{
    // Copies of a pattern need not carry the bytes between its fields: only fields count.
    auto a = std::make_unique<Instantane>(), b = std::make_unique<Instantane>();
    a->pattern.tracks[2].steps[5].on = true;
    a->pattern.tracks[2].steps[5].setLock(12, 0.25f);
    a->song.rows[3].bpm = 97;
    *b = *a;
    // There must be at least one byte between longueur and vel for the flip below to touch padding
    // only.
    ASSERT_GT(offsetof(seq::Step, vel), offsetof(seq::Step, longueur) + 1) << "a gap after longueur";
    auto* octets = reinterpret_cast<unsigned char*>(&b->pattern.tracks[2].steps[5]);
    octets[offsetof(seq::Step, longueur) + 1] ^= 0xFF;
    // memeEtat compares fields, so a changed padding byte makes no difference.
    EXPECT_TRUE(memeEtat(*a, *b));
    // locks[0] is the lock set by setLock above, so changing its value is a real difference.
    b->pattern.tracks[2].steps[5].locks[0].valeur = 0.5f;
    EXPECT_FALSE(memeEtat(*a, *b));
    b->pattern = a->pattern;
    // The song part is compared too: a changed mute in one row is enough.
    b->song.rows[3].mutes = 1;
    EXPECT_FALSE(memeEtat(*a, *b));
}
