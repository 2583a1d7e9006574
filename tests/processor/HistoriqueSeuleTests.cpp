/*
 * Tests Historique on its own against Instrument, a SourceHistorique whose whole state is one
 * swing per pattern index. Times passed to service are in milliseconds. A change becomes one undo
 * step only when a gesture was marked, the quiet time has passed, no switch is under way, and the
 * edited pattern is still current. Undo and redo restore snapshots through restaure, and going
 * past kEtapesMax steps drops the oldest ones.
 */
#include "processor/historique/Historique.h"

#include <gtest/gtest.h>

#include <map>

using namespace ulvex;

namespace
{
// An instrument reduced to what the history reads: one swing per pattern.
struct Instrument : SourceHistorique
{
    // operator[] inserts 0 for an unread index, so every pattern starts at swing 0.
    std::map<int, int> swings;
    int courant = 0;
    bool bascule = false;
    int modifs = 0;

    bool basculeEnCours() const override { return bascule; }
    void captureEtat(Instantane& s, int index) override
    {
        s.index = index;
        s.pattern.swing = swings[index];
    }
    int motifCourant() const override { return courant; }
    // Writes back by the snapshot's own index, so restoring another pattern's state leaves the
    // current pattern alone.
    void restaure(const Instantane& s) override { swings[s.index] = s.pattern.swing; }
    void signaleModif() override { ++modifs; }
};
} // namespace

TEST(HistoriqueSeule, AQuietGestureIsOneStepThatUndoAndRedoMove)
{
    Instrument instrument;
    Historique h(instrument);
    h.service(0.0); // the reference
    h.marqueGeste(100.0);
    instrument.swings[0] = 60;
    h.service(200.0);
    EXPECT_TRUE(h.gesteEnAttente());
    EXPECT_FALSE(h.peutAnnuler()) << "not yet quiet";
    // At 460 it is 360 ms since the gesture at 100, past the quiet time; at 200 only 100 ms had
    // passed.
    h.service(460.0);
    ASSERT_TRUE(h.peutAnnuler());
    EXPECT_GT(instrument.modifs, 0);

    ASSERT_TRUE(h.annuler());
    EXPECT_EQ(instrument.swings[0], 0);
    EXPECT_EQ(h.dernierRestaure(), 0);
    ASSERT_TRUE(h.retablir());
    EXPECT_EQ(instrument.swings[0], 60);
    EXPECT_FALSE(h.retablir());
}

TEST(HistoriqueSeule, WhatNobodyDidByHandOrASwitchMakesNoStep)
{
    Instrument instrument;
    Historique h(instrument);
    h.service(0.0);
    instrument.swings[0] = 70; // automation: no gesture
    h.service(1000.0);
    EXPECT_FALSE(h.peutAnnuler());
    // signaleModif is still called once for the change, even though it makes no step.
    EXPECT_EQ(instrument.modifs, 1) << "still an edit the preset no longer holds";

    h.marqueGeste(1100.0);
    instrument.bascule = true; // a switch under way: nothing is compared
    instrument.swings[0] = 55;
    h.service(1500.0);
    EXPECT_FALSE(h.peutAnnuler());
    instrument.bascule = false;
    instrument.courant = 3; // the edit moved to another pattern
    // The change was made on pattern 0 while pattern 3 is now current, so it makes no step here.
    h.service(1600.0);
    EXPECT_FALSE(h.peutAnnuler());
}

TEST(HistoriqueSeule, TheOldestStepsGoPastTheDepthAndAGestureEndsRedo)
{
    Instrument instrument;
    Historique h(instrument);
    double t = 0.0;
    h.service(t);
    // kEtapesMax + 5 steps, each a gesture followed by a service 400 ms later.
    for (int i = 1; i <= Historique::kEtapesMax + 5; ++i)
    {
        h.marqueGeste(t += 10.0);
        instrument.swings[0] = i;
        h.service(t += 400.0);
    }
    int annulees = 0;
    while (h.annuler())
        ++annulees;
    EXPECT_EQ(annulees, Historique::kEtapesMax);
    // After undoing all kept steps the swing is 5, the value the fifth step left, so steps 1 to 5
    // were dropped.
    EXPECT_EQ(instrument.swings[0], 5) << "the five oldest steps are gone";
    h.marqueGeste(t += 10.0);
    instrument.swings[0] = 99;
    h.service(t += 400.0);
    EXPECT_FALSE(h.peutRetablir());
}
