#include "processor/synchro/SuiviTransport.h"

#include <gtest/gtest.h>

using namespace ulvex;

// A host's messages, then blocks of 480 samples at 48 kHz: the quarter note each block starts on.
TEST(SuiviTransport, PositionsFromEveryKindOfMessage)
{
    struct Cas
    {
        const char* quoi;
        MessagePosition message;
        double premier, second; // quarter notes at the first and second block
    };
    auto m = [](auto f)
    {
        MessagePosition p;
        p.vitesse = 1.0;
        p.bpm = 120.0;
        f(p);
        return p;
    };
    const Cas cas[] = {
        {"time:beat", m([](auto& p) { p.beat = 9.5; }), 9.5, 9.52},
        {"bar and barBeat, no beat", m([](auto& p) { p.bar = 2, p.barBeat = 1.5; }), 9.5, 9.52},
        {"6/8 counts eighth notes",
         m([](auto& p) { p.bar = 1, p.barBeat = 3.0, p.beatsPerBar = 6.0, p.beatUnit = 8.0; }), 4.5, 4.52},
        {"sent 240 samples into the block", m([](auto& p) { p.beat = 4.0, p.frame = 240; }), 3.99, 4.01},
        {"stopped: the position stays", m([](auto& p) { p.beat = 4.0, p.vitesse = 0.0; }), 4.0, 4.0},
    };
    for (const auto& c : cas)
    {
        SuiviTransport s;
        s.prepare(48000.0);
        s.recoit(c.message);
        const auto a = s.bloc(480, 100.0);
        const auto b = s.bloc(480, 100.0);
        ASSERT_TRUE(a.ppq && b.ppq) << c.quoi;
        EXPECT_NEAR(*a.ppq, c.premier, 1e-9) << c.quoi;
        EXPECT_NEAR(*b.ppq, c.second, 1e-9) << c.quoi;
    }
}

// Between messages the transport plays on at the last tempo; a host without a tempo is paced by
// the local one; a new message replaces the position at once.
TEST(SuiviTransport, PlaysOnBetweenMessagesAndObeysTheNext)
{
    SuiviTransport s;
    s.prepare(48000.0);
    EXPECT_FALSE(s.aParle());
    MessagePosition debut;
    debut.vitesse = 1.0;
    s.recoit(debut);
    EXPECT_FALSE(s.bloc(480, 90.0).ppq.has_value()) << "no position told: the sequencer keeps its own";

    debut.beat = 0.0;
    s.recoit(debut);
    s.bloc(48000, 90.0);
    EXPECT_NEAR(*s.bloc(480, 90.0).ppq, 1.5, 1e-9) << "a second at the local 90 BPM";

    MessagePosition arret;
    arret.vitesse = 0.0;
    s.recoit(arret);
    const auto t = s.bloc(480, 90.0);
    EXPECT_FALSE(t.joue);
    EXPECT_NEAR(*t.ppq, 1.515, 1e-9);
    EXPECT_NEAR(*s.bloc(480, 90.0).ppq, 1.515, 1e-9) << "stopped, it stays";
}
