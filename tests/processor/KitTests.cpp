#include "ProcessorRig.h"
#include "TestMachines.h"

#include "engine/machines/MachineRegistry.h"
#include "engine/machines/vo/VoRomMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace ulvex;

namespace
{
// A processor with every separate output available and test machines put straight into its tracks.
struct KitRig : test::Rig
{
    KitRig()
    {
        juce::AudioProcessor::BusesLayout all;
        for (int b = 0; b <= kNumTracks; ++b)
            all.outputBuses.add(juce::AudioChannelSet::stereo());
        processor->setBusesLayout(all);
        processor->prepareToPlay(rate, blockSize);
        buffer.setSize(processor->getTotalNumOutputChannels(), blockSize);
        for (int t = 0; t < kNumTracks; ++t)
            put(t, std::make_unique<GndNone>());
        setParam(ParamIds::kitLev, 100.0f); // the levels below are the tracks' own, at unity
    }
    Kit& kit() { return processor->getKit(); }
    void put(int track, std::unique_ptr<Machine> m)
    {
        kit().tracks[(size_t)track].installMachine(std::move(m), 17);
    }
    void play(int track)
    {
        setParam(ParamIds::dec(track), 127);
        kit().tracks[(size_t)track].noteOn(60, 1.0f, true, true, true);
    }
    // RMS of the main output (bus 0) or of a track's own bus over a few blocks.
    double level(int bus, int blocks = 8)
    {
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            block();
            const int first = processor->getChannelIndexInProcessBlockBuffer(false, bus, 0);
            sum += buffer.getRMSLevel(first, 0, blockSize);
        }
        return sum / blocks;
    }
};
} // namespace

TEST(Kit, AnEffectCanReadALaterTrack)
{
    for (const int source : {0, 3})
    {
        KitRig rig;
        rig.put(0, std::make_unique<test::PassEffect>());
        rig.put(2, std::make_unique<test::SquareSource>());
        rig.processor->setTrackSource(0, source); // "Prev" (nothing before track 1) or "T3"
        rig.processor->setTrackOutput(0, 1);
        rig.play(0);
        rig.play(2);
        const double heard = rig.level(1);
        if (source == 0)
            EXPECT_EQ(heard, 0.0) << "track 1 has no previous track";
        else
            EXPECT_GT(heard, 0.2) << "track 1 processes track 3, rendered before it";
    }
}

TEST(Kit, EffectsNamingEachOtherHearNothing)
{
    KitRig rig;
    rig.put(0, std::make_unique<test::PassEffect>());
    rig.put(1, std::make_unique<test::PassEffect>());
    rig.put(2, std::make_unique<test::SquareSource>());
    rig.processor->setTrackSource(0, 2);
    rig.processor->setTrackSource(1, 1);
    rig.processor->setTrackOutput(0, 1);
    rig.processor->setTrackOutput(1, 1);
    for (int t : {0, 1, 2})
        rig.play(t);
    EXPECT_EQ(rig.level(1), 0.0);
    EXPECT_EQ(rig.level(2), 0.0);
    EXPECT_GT(rig.level(0), 0.2) << "track 3 still reaches the main output";
}

TEST(Kit, MutedTrackFeedsSilenceToTheEffectAfterIt)
{
    KitRig rig;
    rig.put(1, std::make_unique<test::SquareSource>());
    rig.put(2, std::make_unique<test::PassEffect>());
    rig.processor->setTrackOutput(2, 1);
    rig.play(1);
    rig.play(2);
    EXPECT_GT(rig.level(3), 0.2) << "chain mode: track 3 hears track 2";
    rig.processor->setTrackMuted(1, true);
    rig.level(3, 3); // let the filter ring out
    EXPECT_LT(rig.level(3), 1e-4);
}

TEST(Kit, SoloSilencesOthersButKeepsThemRunning)
{
    KitRig rig;
    rig.put(0, std::make_unique<test::SquareSource>());
    rig.put(2, std::make_unique<test::SquareSource>());
    rig.setParam(ParamIds::hold(0), 30); // a short hold, then decay: the envelope moves on its own
    rig.play(0);
    rig.setParam(ParamIds::dec(0), 20);
    rig.play(2);
    const double both = rig.level(0, 1);
    rig.kit().soloMask = 1 << 2;
    const double solo = rig.level(0, 40);
    EXPECT_LT(solo, both);
    EXPECT_GT(solo, 0.2);
    EXPECT_TRUE(rig.kit().tracks[0].envelopeIdle()) << "the unsoloed envelope ran out meanwhile";
}

TEST(Kit, ConsumedSourceIsNotMixed)
{
    KitRig rig;
    rig.put(2, std::make_unique<test::SquareSource>());
    rig.play(2);
    const double alone = rig.level(0);
    rig.put(3, std::make_unique<test::ConsumingSource>()); // silent until played
    EXPECT_EQ(rig.level(0), 0.0) << "track 3 only reaches the track that consumes it";
    EXPECT_GT(alone, 0.2);
}

TEST(Kit, KitLevel)
{
    struct Case
    {
        float lev;
        double gain;
    } cases[] = {{100, 1.0}, {127, 1.6129}, {0, 0.0}, {50, 0.25}};
    double unity = 0.0;
    for (const auto& c : cases)
    {
        KitRig rig;
        rig.put(0, std::make_unique<test::SquareSource>());
        rig.play(0);
        rig.setParam(ParamIds::kitLev, c.lev);
        rig.level(0, 4); // past the 20 ms ramp
        const double level = rig.level(0);
        if (c.lev == 100) unity = level;
        EXPECT_NEAR(level, unity * c.gain, 0.002) << c.lev;
    }
}

TEST(Kit, SourceOfEachTrack)
{
    KitRig rig;
    auto& kit = rig.kit();
    EXPECT_EQ(kit.sourceDe(0), -1);
    EXPECT_EQ(kit.sourceDe(3), 2);
    rig.processor->setTrackSource(3, 4); // itself
    EXPECT_EQ(kit.sourceDe(3), -1);
    rig.processor->setTrackSource(3, 6);
    EXPECT_EQ(kit.sourceDe(3), 5);
}

TEST(Kit, VocoderHearsThePreviousTrackAndConsumesIt)
{
    KitRig rig;
    rig.put(1, std::make_unique<VoRom>());
    rig.setParam(ParamIds::machineParam(1, 1), 116.0f); // MODE VOCO
    rig.setParam(ParamIds::machineParam(1, 0), 0.0f);   // VOWL at its lowest: the bands shifted down
    rig.setParam(ParamIds::machineParam(1, 2), 0.0f);   // no grit
    rig.play(1);
    EXPECT_EQ(rig.level(0), 0.0) << "nothing on the previous track: the vocoder is silent";

    rig.put(0, std::make_unique<test::SquareSource>());
    rig.play(0);
    EXPECT_GT(rig.level(0), 0.005) << "the square speaks through the vocoder";

    rig.processor->setTrackOutput(0, 1);
    rig.kit().tracks[1].noteOff(60, false);
    rig.setParam(ParamIds::rel(1), 0.0f);
    rig.level(0, 20);
    EXPECT_EQ(rig.level(0), 0.0) << "with the vocoder silent, its source is still not heard directly";
    EXPECT_GT(rig.level(1), 0.05) << "the square plays on its own track";
}

namespace
{
// One of two kits that play the same thing: its tracks may sleep, or are all kept awake.
struct KitEveille : KitRig
{
    KitEveille(const std::array<const char*, kNumTracks>& machines, bool eveillee)
    {
        for (int t = 0; t < kNumTracks; ++t)
        {
            const int index = MachineRegistry::indexOfId(machines[(size_t)t]);
            kit().tracks[(size_t)t].installMachine(MachineRegistry::create(index), index);
            kit().tracks[(size_t)t].gardeEveillee(eveillee);
            setParam(ParamIds::dec(t), 30);
            setParam(ParamIds::lfoParam(t, 0, kLfoDest), 40);
            setParam(ParamIds::lfoParam(t, 0, kLfoSpd), 50.0f + 7.0f * (float)t);
            setParam(ParamIds::lfoParam(t, 0, kLfoDpth), 30);
            setParam(ParamIds::lfoParam(t, 1, kLfoPage), 50); // the delay time
            setParam(ParamIds::lfoParam(t, 1, kLfoDest), 55);
            setParam(ParamIds::lfoParam(t, 1, kLfoWave), 127);
            setParam(ParamIds::lfoParam(t, 1, kLfoSpd), 60);
            setParam(ParamIds::lfoParam(t, 1, kLfoDpth), 20);
        }
        setParam(ParamIds::port(0), 127);               // a glide that outlasts its note
        setParam(ParamIds::machineParam(1, 4), 110.0f); // synced to track 1's pitch
        setParam(ParamIds::dec(1), 127);
        setParam(ParamIds::dec(2), 127); // sounding until cut
        setParam(ParamIds::dec(3), 127); // an effect listening to it
    }
};
} // namespace

// A kit whose silent tracks sleep plays what it plays with every track awake, to the bit: the
// main mix and the tracks' own outputs, whatever the calls' lengths, with the tracks side by
// side or an effect listening to a track that falls asleep.
TEST(Kit, SleepingTracksChangeNothingHeard)
{
    const std::array<const char*, kNumTracks> kits[] = {
        {"sw_saw", "dp_wave", "gnd_sin", "sw_pulse", "sw_ens", "dp_dens"},
        {"sw_saw", "dp_wave", "gnd_sin", "fx_thru", "sw_ens", "dp_dens"},
    };
    struct Note
    {
        int sample, track, note;
        bool on;
        bool cut = false; // the voice stops at once
    };
    // Track 1 glides into its second note long after the sound has gone while track 2 follows
    // its pitch; later every track is asleep while the kit's level moves (track -1), and a note
    // wakes one.
    std::vector<Note> notes = {
        {0, 0, 48, true},       {0, 1, 60, true},       {0, 3, 57, true},       {2000, 2, 67, true},
        {9000, 2, 67, false},   {20000, 0, 55, true},   {30000, 4, 50, true},   {31000, 4, 50, false},
        {60000, 5, 62, true},   {61000, 5, 62, false},  {150000, 0, 55, false}, {200000, 1, 60, false},
        {200000, 3, 57, false}, {300000, -1, 0, false}, {330000, 5, 65, true},  {332000, 5, 65, false}};
    // Short notes on the track the effect listens to, cut at once, the next call one sample
    // long: the track falls asleep with its buffer full of the last stretch's sound.
    for (int s = 100000; s < 200000; s += 7919)
    {
        notes.push_back({s, 2, 64, true});
        notes.push_back({s + 1500, 2, 64, false, true});
        notes.push_back({s + 1501, 2, 0, false});
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note& a, const Note& b) { return a.sample < b.sample; });
    const int lengths[] = {512, 97, 31, 1, 200, 64, 300};
    const int total = 360000;
    for (const auto& machines : kits)
    {
        KitEveille dort(machines, false), veille(machines, true);
        std::vector<float> out[2][2 + 2 * kNumTracks];
        for (auto& o : out)
            for (auto& v : o)
                v.assign((size_t)total, 0.0f);
        size_t next = 0;
        int asleep = 0;
        for (int s = 0, call = 0; s < total; ++call)
        {
            for (const auto& track : dort.kit().tracks)
                asleep += track.silencieuse() ? 1 : 0;
            for (; next < notes.size() && notes[next].sample <= s; ++next)
                for (auto* rig : {&dort, &veille})
                {
                    if (notes[next].track < 0)
                    {
                        rig->setParam(ParamIds::kitLev, 70.0f);
                        continue;
                    }
                    auto& track = rig->kit().tracks[(size_t)notes[next].track];
                    if (notes[next].cut)
                        track.coupe();
                    else if (notes[next].on)
                        track.noteOn(notes[next].note, 0.8f, true, true, true);
                    else
                        track.noteOff(notes[next].note, false);
                }
            int n = std::min(lengths[call % std::size(lengths)], total - s);
            if (next < notes.size()) n = std::min(n, notes[next].sample - s);
            for (int k = 0; k < 2; ++k)
            {
                auto& o = out[k];
                float* sepL[kNumTracks]{};
                float* sepR[kNumTracks]{};
                for (int t : {0, 4}) // two tracks on their own outputs
                {
                    sepL[t] = o[(size_t)(2 + 2 * t)].data();
                    sepR[t] = o[(size_t)(3 + 2 * t)].data();
                }
                (k == 0 ? dort : veille).kit().render(o[0].data() + s, o[1].data() + s, n, sepL, sepR, s);
            }
            s += n;
        }
        for (size_t c = 0; c < std::size(out[0]); ++c)
        {
            const auto diff = std::mismatch(out[0][c].begin(), out[0][c].end(), out[1][c].begin());
            EXPECT_TRUE(diff.first == out[0][c].end())
                << machines[3] << " output " << c << " differs from sample "
                << (diff.first - out[0][c].begin());
        }
        EXPECT_GT(test::rms(out[0][0]), 0.01) << "the kit plays";
        EXPECT_GT(asleep, 1000) << "and its tracks sleep";
    }
}
