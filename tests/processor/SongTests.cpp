#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "sequencer/SongPlayer.h"

#include <gtest/gtest.h>

using namespace ulvex;
using namespace ulvex::seq;

namespace
{
Song songOf(std::initializer_list<SongRow> rows)
{
    Song s;
    s.count = (int)rows.size();
    int i = 0;
    for (const auto& r : rows)
        s.rows[(size_t)i++] = r;
    return s;
}

SongRow patternRow(int pattern, int tours = 1)
{
    SongRow r;
    r.motif = (int16_t)pattern;
    r.tours = (uint8_t)tours;
    return r;
}

SongRow jumpRow(int target, int tours = 1)
{
    SongRow r;
    r.motif = -1;
    r.cible = (uint8_t)target;
    r.tours = (uint8_t)tours;
    return r;
}

// The patterns a player yields, one per segment, until it stops (or `limit`).
std::vector<int> walk(const Song& song, int limit = 50)
{
    SongPlayer p;
    std::vector<int> played;
    for (int i = 0; i < limit; ++i)
    {
        const int pattern = p.patternForRow(song);
        if (pattern < 0) break;
        played.push_back(pattern);
        p.advance();
    }
    return played;
}
} // namespace

TEST(SongPlayer, RepeatsLoopsJumpsAndHalts)
{
    SongRow end; // motif -2
    struct Case
    {
        const char* what;
        Song song;
        std::vector<int> expected;
    } cases[] = {
        {"A1 x2 inside a loop of 3", songOf({patternRow(0, 2), jumpRow(0, 3), end}), {0, 0, 0, 0, 0, 0}},
        {"a LOOP of 1 repeats nothing", songOf({patternRow(1), jumpRow(0, 1), patternRow(2), end}), {1, 2}},
        {"a JUMP skips rows", songOf({patternRow(1), jumpRow(3), patternRow(2), patternRow(4)}), {1, 4}},
        {"a HALT stops", songOf({patternRow(5), jumpRow(1), patternRow(6)}), {5}},
        {"0 repeats play once", songOf({patternRow(3, 0), end}), {3}},
        {"nested loops",
         songOf({patternRow(0), jumpRow(0, 2), patternRow(1), jumpRow(2, 2), end}),
         {0, 0, 1, 1}},
        {"no playable row", songOf({jumpRow(0, 0)}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(c.song), c.expected) << c.what;
    EXPECT_EQ(walk(songOf({patternRow(7), jumpRow(0, 0)}), 20).size(), 20u) << "LOOP with 0 plays forever";
}

namespace
{
struct SongRig : test::Rig
{
    long now = 0;
    std::vector<std::pair<long, int>> switches; // sample, current pattern
    std::vector<float> left;                    // the main output's left channel
    int serviceEvery = 3;                       // blocks between service ticks

    explicit SongRig(int size = 512) : test::Rig(48000.0, size)
    {
        setParam("t1_machine", (float)MachineRegistry::indexOfId("gnd_sin"));
        processor->serviceMachineChanges();
        block();
        processor->serviceMachineChanges();
    }
    // Plays a song from its first row in song mode for `seconds`.
    void playSong(const Song& song, double seconds)
    {
        processor->getSong() = song;
        processor->setSongMode(true);
        processor->transportLocal(true);
        run(seconds);
    }
    void run(double seconds)
    {
        const long end = now + (long)(seconds * rate);
        int last = switches.empty() ? -1 : switches.back().second;
        while (now < end)
        {
            block();
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
            now += blockSize;
            if ((now / blockSize) % serviceEvery == 0) processor->timerCallback();
            const int current = processor->vue.currentPattern.load();
            if (current != last) switches.push_back({now, last = current});
        }
    }
};

Pattern lengthPattern(int length)
{
    Pattern p;
    for (auto& t : p.tracks)
        t.longueur = length;
    p.tracks[0].steps[0].on = true;
    return p;
}
} // namespace

TEST(SongPlayback, RowsPlayInOrderWithTheirLengthsAndTheSongStops)
{
    SongRig rig;
    auto& p = *rig.processor;
    p.setPatternAt(1, lengthPattern(16));
    p.setPatternAt(2, lengthPattern(8));
    SongRow tempo = patternRow(2);
    tempo.bpm = 240;
    rig.playSong(songOf({patternRow(1, 2), tempo, SongRow{}}), 12.0);
    // Two bars of pattern 1 (2 s each at 120 BPM), then half a bar of pattern 2 at 240 BPM.
    ASSERT_GE(rig.switches.size(), 2u);
    EXPECT_EQ(rig.switches[0].second, 1);
    EXPECT_EQ(rig.switches[1].second, 2);
    EXPECT_NEAR(rig.switches[1].first / 48000.0, 4.0, 0.1);
    EXPECT_FALSE(p.vue.songPlaying.load()) << "the END row stops the transport";
    EXPECT_FALSE(p.getSequencer().running.load());
    EXPECT_FLOAT_EQ(p.getSequencer().songTempo.load(), 240.0f);
}

TEST(ChainPlayback, EachPatternForItsOwnLengthThenBackToTheFirst)
{
    SongRig rig;
    auto& p = *rig.processor;
    p.setPatternAt(0, lengthPattern(16));
    p.setPatternAt(1, lengthPattern(8));
    p.setPatternAt(2, lengthPattern(4));
    p.chainAdd(1);
    p.chainAdd(1);
    p.chainAdd(2);
    EXPECT_EQ(p.getChain(), (Chain{0, 1, 2})) << "a repeated entry is stored once";
    p.transportLocal(true);
    rig.run(6.0);
    std::vector<int> order;
    for (const auto& s : rig.switches)
        order.push_back(s.second);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
    // 16 steps (2 s), then 8 (1 s), then 4 (0.5 s).
    EXPECT_NEAR(rig.switches[1].first / 48000.0, 2.0, 0.1);
    EXPECT_NEAR(rig.switches[2].first / 48000.0, 3.0, 0.1);
    EXPECT_NEAR(rig.switches[3].first / 48000.0, 3.5, 0.1);
    p.chainClear();
    EXPECT_TRUE(p.getChain().empty());
    EXPECT_EQ(p.getSequencer().segmentLength.load(), 0);
}

TEST(SongPlayback, ARowsTranspositionAppliesFromItsFirstStep)
{
    SongRig rig;
    auto& p = *rig.processor;
    Pattern held; // A3 held for the whole bar
    held.tracks[0].steps[0].on = true;
    held.tracks[0].steps[0].note = 57;
    held.tracks[0].steps[0].longueur = 16;
    p.setPatternAt(1, held);
    p.setPatternAt(2, held);
    SongRow up = patternRow(1);
    up.transp = 12;
    rig.playSong(songOf({up, patternRow(2), SongRow{}}), 3.0);
    const auto& out = rig.left;
    // The second row starts at 2 s, an octave down from the first.
    const auto firstRow = std::vector<float>(out.begin() + 48000, out.begin() + 72000);
    const auto secondRowStart = std::vector<float>(out.begin() + 96500, out.begin() + 101000);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(firstRow, rig.rate), 440.0), 0.0, 3.0);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(secondRowStart, rig.rate), 220.0), 0.0, 3.0)
        << "the row's first trig already plays with the row's transposition";
}

TEST(SongPlayback, ASongStartedFromAnotherPatternPlaysItsFirstRowAtThatRowsLength)
{
    SongRig rig;
    auto& p = *rig.processor;
    p.setPatternAt(1, lengthPattern(16));
    p.setPatternAt(2, lengthPattern(12));
    rig.setParam("pattern_select", 2.0f);
    p.timerCallback();
    ASSERT_EQ(p.vue.currentPattern.load(), 2) << "A3 is selected when the song starts";
    rig.playSong(songOf({patternRow(1), patternRow(2), SongRow{}}), 6.0);
    // 16 steps of the first row (2 s at 120 BPM), then 12 of the second (1.5 s).
    ASSERT_GE(rig.switches.size(), 2u);
    EXPECT_EQ(rig.switches[0].second, 1);
    EXPECT_EQ(rig.switches[1].second, 2);
    EXPECT_NEAR(rig.switches[1].first / 48000.0, 2.0, 0.1);
    EXPECT_FALSE(p.vue.songPlaying.load()) << "the song has ended";
}

// The song stops on the last sample of its last segment, whatever the tempo and the host's block:
// no extra hit, and the same samples at every block size.
TEST(SongPlayback, ASongEndsOnItsLastBoundary)
{
    auto play = [](int block)
    {
        SongRig rig(block);
        rig.setParam("t1_dec", 127.0f);
        auto& p = *rig.processor;
        auto held = lengthPattern(16);
        held.tracks[0].steps[0].longueur = 16; // the note lasts the whole segment
        p.setPatternAt(1, held);
        SongRow slow = patternRow(1, 2);
        slow.bpm = 97;
        rig.playSong(songOf({slow, jumpRow(0, 3), SongRow{}}), 16.0);
        EXPECT_EQ(p.getKit().tracks[0].triggerCount.load(), 6)
            << "A1 twice, three times over, at block " << block;
        EXPECT_FALSE(p.vue.songPlaying.load());
        return rig.left;
    };
    const auto reference = play(64);
    // Six segments of 16 steps at 97 BPM end at 14.845 s: only the release sounds after.
    const auto end = (size_t)std::lround(6 * 16 * 60.0 / 97.0 / 4.0 * 48000.0);
    auto peak = [&](size_t from, size_t to)
    {
        float p = 0.0f;
        for (size_t i = from; i < to; ++i)
            p = std::max(p, std::abs(reference[i]));
        return p;
    };
    EXPECT_GT(peak(end - 480, end), 0.05f) << "the last segment sounds up to its end";
    EXPECT_LT(peak(end + 4800, end + 9600), 0.01f * peak(end - 480, end)) << "and nothing starts after it";
    for (const int block : {97, 4096})
    {
        const auto other = play(block);
        ASSERT_GE(other.size(), (size_t)end + 9600);
        size_t worst = 0;
        for (size_t i = 0; i < (size_t)end + 9600; ++i)
            if (std::abs(other[i] - reference[i]) > std::abs(other[worst] - reference[worst])) worst = i;
        EXPECT_LT(std::abs(other[worst] - reference[worst]), 1e-4f)
            << "block " << block << " at sample " << worst;
    }
}

// Rows that switch patterns every segment and rows with their own tempo: each row's switch and
// tempo land on its boundary at every block size, and the song ends on its last one.
TEST(SongPlayback, RowTemposApplyOnTheirBoundaryAtEveryBlockSize)
{
    auto play = [](int block)
    {
        SongRig rig(block);
        rig.serviceEvery = 1; // a tick right after a block that crossed a boundary
        auto& p = *rig.processor;
        Pattern hits; // a hit every beat
        for (int s = 0; s < 16; s += 4)
            hits.tracks[0].steps[(size_t)s].on = true;
        p.setPatternAt(0, hits);
        p.setPatternAt(1, hits);
        SongRow fast2 = patternRow(1), fast1 = patternRow(0);
        fast2.bpm = fast1.bpm = 150;
        rig.playSong(songOf({patternRow(0), patternRow(0), patternRow(1), patternRow(0), patternRow(0),
                             patternRow(1), fast2, fast1, SongRow{}}),
                     17.0);
        EXPECT_EQ(p.getKit().tracks[0].triggerCount.load(), 32)
            << "eight rows of four hits, at block " << block;
        EXPECT_FALSE(p.vue.songPlaying.load());
        return rig.left;
    };
    const auto reference = play(64);
    // Six rows of 2 s at 120 BPM, then two of 1.6 s at 150: the last hit is at 14.8 s.
    const auto end = (size_t)(15.2 * 48000.0);
    for (const int block : {4096, 1000})
    {
        const auto other = play(block);
        ASSERT_GE(other.size(), end);
        size_t worst = 0;
        for (size_t i = 0; i < end; ++i)
            if (std::abs(other[i] - reference[i]) > std::abs(other[worst] - reference[worst])) worst = i;
        EXPECT_LT(std::abs(other[worst] - reference[worst]), 1e-4f)
            << "block " << block << " at " << (double)worst / 48000.0 << " s";
    }
}
