/*
 * Checks the arpeggiator. A helper holds a list of keys in a given order, then asks Arp for a run
 * of notes under one ArpSettings. The tests compare those runs across the sens values, the octaves
 * setting and saut. Further tests press and release keys in the kArpAdd, kArpSid and kArpKey modes
 * and read count, started and notes directly. One test steps the rhythm position with
 * prochainePositionRythme.
 */
#include "sequencer/Arp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ulvex::seq;

namespace
{
// Keys are pressed in the order given, so a list such as {64, 60, 67} lets the cases tell the
// arrival order apart from the sorted order. Each returned value is one call to prochaineNote with
// the same settings.
std::vector<int> figure(std::vector<int> held, int sens, int octaves, int saut, int count, int mode = kArpKey)
{
    ArpSettings s;
    s.sens = (uint8_t)sens;
    s.octaves = (uint8_t)octaves;
    s.saut = (uint8_t)saut;
    Arp arp;
    for (int n : held)
        arp.noteOn(n, mode);
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(arp.prochaineNote(s));
    return out;
}
} // namespace

TEST(ArpFigure, DirectionsOctavesAndJumps)
{
    struct Case
    {
        const char* name;
        int sens, octaves, saut;
        std::vector<int> expected;
    } cases[] = {
        {"UP, 1 OCT", 1, 0, 0, {60, 64, 67, 60, 64, 67}},
        {"TRUE keeps the order of arrival", 0, 0, 0, {64, 60, 67, 64}},
        {"DOWN", 2, 0, 0, {67, 64, 60, 67}},
        {"CYCL turns at the ends", 3, 0, 0, {60, 64, 67, 64, 60, 64, 67}},
        {"UP, 2 OCT", 1, 43, 0, {60, 64, 67, 72, 76, 79, 60}},
        {"UP, 4 OCT", 1, 127, 0, {60, 64, 67, 72, 76, 79, 84, 88, 91, 96, 100, 103, 60}},
        // Jump 1: the octave counter moves on from the second-last position, so the figure
        // reaches the upper octave a note early and skips back.
        {"UP, 2 OCT, jump 1", 1, 43, 1, {60, 64, 79, 60, 64, 79}},
    };
    // Octaves 43 is expected to span two octaves and 127 four: the chord 60, 64, 67 repeats 12,
    // then 24 and 36 higher before the run comes back to 60.
    for (const auto& c : cases)
        EXPECT_EQ(figure({64, 60, 67}, c.sens, c.octaves, c.saut, (int)c.expected.size()), c.expected)
            << c.name;
}

TEST(ArpFigure, JumpCountsAgainstTheChordSize)
{
    // Traced: 60 and 62 in the base octave, then 76 (64 + 12) and 89 (65 + 24), then 96 and 98 (60
    // and 62 + 36), then 64 back in the base octave and 77 (65 + 12).
    EXPECT_EQ(figure({60, 62, 64, 65}, 1, 127, 2, 8), (std::vector<int>{60, 62, 76, 89, 96, 98, 64, 77}))
        << "jump 2 over four notes, 4 octaves";
    // Saut 5 over two notes behaves as saut 1: after 60 the figure goes straight to 76, which is
    // 64 one octave up.
    EXPECT_EQ(figure({60, 64}, 1, 43, 5, 4), (std::vector<int>{60, 76, 60, 76}))
        << "the jump is taken modulo the size";
}

TEST(ArpFigure, RandomIsRepeatableAndStaysInTheChord)
{
    const auto a = figure({60, 64, 67}, 4, 0, 0, 32);
    EXPECT_EQ(a, figure({60, 64, 67}, 4, 0, 0, 32)) << "the seed makes it repeatable";
    for (int n : a)
        EXPECT_TRUE(n == 60 || n == 64 || n == 67) << n;
    // Fails only if all 32 notes are 60, so a random order stuck on its first note is caught.
    EXPECT_NE(std::count(a.begin(), a.end(), 60), (long)a.size());
}

TEST(ArpFigure, ReleaseRulesOfTheModes)
{
    Arp add;
    add.noteOn(60, kArpAdd);
    add.noteOn(64, kArpAdd);
    add.retire(60, kArpAdd);
    EXPECT_EQ(add.count, 2) << "ADD keeps the chord while a key is down";
    add.retire(64, kArpAdd);
    EXPECT_EQ(add.count, 0);
    EXPECT_FALSE(add.started);

    Arp sid;
    sid.noteOn(60, kArpSid);
    EXPECT_FALSE(sid.started) << "SID starts with the second note";
    sid.noteOn(64, kArpSid);
    EXPECT_TRUE(sid.started);
    sid.retire(60, kArpSid);
    sid.retire(64, kArpSid);
    EXPECT_EQ(sid.count, 2) << "SID keeps playing the chord after the keys are up";
    EXPECT_TRUE(sid.started);
    sid.noteOn(70, kArpSid);
    EXPECT_EQ(sid.count, 1) << "a key pressed while none is held starts a new chord";
    EXPECT_EQ(sid.notes[0], 70);

    Arp key;
    key.noteOn(60, kArpKey);
    key.noteOn(64, kArpKey);
    // sounding is set by hand because no prochaineNote call has run, so retire has a note to
    // report.
    key.sounding = 64;
    EXPECT_EQ(key.retire(60, kArpKey), -1);
    EXPECT_EQ(key.count, 1);
    EXPECT_EQ(key.retire(64, kArpKey), 64) << "the last key up silences the sounding note";
    EXPECT_FALSE(key.started);
}

TEST(ArpFigure, RhythmPositionWrapsAtItsLength)
{
    ArpSettings s;
    s.rlen = 3;
    Arp arp;
    std::vector<int> got;
    for (int i = 0; i < 7; ++i)
        got.push_back(arp.prochainePositionRythme(s));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    s.rlen = 0;
    // The position is still 0 after the seven earlier calls, since a length of 1 leaves nothing to
    // advance to.
    EXPECT_EQ(arp.prochainePositionRythme(s), 0) << "a length of 0 counts as 1";
}
