#include "ProcessorRig.h"
#include "TestMachines.h"

#include "engine/machines/vo/VoRomMachine.h"

#include <gtest/gtest.h>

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
