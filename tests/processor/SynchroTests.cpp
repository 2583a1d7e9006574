#include "MaisonTemporaire.h"
#include "ProcessorRig.h"
#include "pelmar/autonome/HoteStandalone.h"
#include "processor/parametres/ParamLayout.h"
#include "processor/synchro/DepartLink.h"
#include "processor/synchro/EchangeTempo.h"

#include <gtest/gtest.h>

using namespace ulvex;

TEST(LinkGrille, TheStartWaitsForTheNextBarLine)
{
    // 120 bpm, 48 kHz, 480-sample blocks: 0.02 beats a block.
    struct Case
    {
        double b;
        double depart;
    } cases[] = {{5.3, 8.0}, {8.0, 8.0}, {8.0 - 1e-10, 8.0 - 1e-10}, {8.1, 12.0}, {0.0, 0.0}, {-1.5, 0.0}};
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(debutAligne(c.b), c.depart) << c.b;
        DepartLink d;
        double b = c.b;
        int blocs = 0;
        auto p = d.avance(b, 120.0, true, 480, 48000.0);
        while (!p.joue && blocs < 1000)
        {
            b += 0.02;
            ++blocs;
            p = d.avance(b, 120.0, true, 480, 48000.0);
        }
        // The block that holds the bar line plays, with the bar line inside it.
        EXPECT_LE(b, c.depart + 1e-9) << c.b;
        EXPECT_GT(b + 0.02, c.depart) << c.b;
        EXPECT_DOUBLE_EQ(p.beats, b - c.depart) << c.b;
    }
}

TEST(LinkGrille, StoppingOrAnInterruptionStartsOver)
{
    DepartLink d;
    d.avance(8.0, 120.0, true, 480, 48000.0);
    EXPECT_TRUE(d.avance(9.0, 120.0, true, 480, 48000.0).joue);
    EXPECT_FALSE(d.avance(9.5, 120.0, false, 480, 48000.0).joue) << "the local transport stopped";
    EXPECT_FALSE(d.avance(9.6, 120.0, true, 480, 48000.0).joue) << "a new start waits for beat 12";
    const auto p = d.avance(11.99, 120.0, true, 480, 48000.0);
    EXPECT_TRUE(p.joue);
    EXPECT_NEAR(p.beats, -0.01, 1e-12);
    d.interrompt();
    EXPECT_FALSE(d.avance(13.0, 120.0, true, 480, 48000.0).joue) << "Link switched off and on: bar 16";
}

TEST(LinkTempo, TheGracePeriodThenTheExchange)
{
    // No peers: the local tempo is kept through the grace period, then pushed once.
    EchangeTempo e;
    e.commence();
    for (int i = 1; i < EchangeTempo::kGrace; ++i)
    {
        const auto a = e.pas(133.0, 120.0, 0);
        ASSERT_FALSE(a.pousse || a.pose) << i;
    }
    auto a = e.pas(133.0, 120.0, 0);
    EXPECT_EQ(a.pousse, 133.0);
    a = e.pas(133.0, 133.0, 0);
    EXPECT_FALSE(a.pousse || a.pose);

    // A peer at 97: its tempo is taken at once, whether it answers after a tick or on the very first
    // one (joining a running session), and ours is never pushed before it was heard.
    EchangeTempo f;
    f.commence();
    f.pas(133.0, 120.0, 0);
    a = f.pas(133.0, 97.0, 1);
    EXPECT_FALSE(a.pousse);
    EXPECT_EQ(a.pose, 97.0);
    EchangeTempo h;
    h.commence();
    a = h.pas(133.0, 0.0, 1);
    EXPECT_FALSE(a.pousse || a.pose) << "the session not heard yet: nothing either way";
    a = h.pas(133.0, 97.0, 1);
    EXPECT_FALSE(a.pousse) << "joining never pushes our tempo";
    EXPECT_EQ(a.pose, 97.0);
    a = h.pas(97.0, 97.0, 1);
    EXPECT_FALSE(a.pousse || a.pose);

    struct Case
    {
        double c, a;
        bool pousse;
        std::optional<double> pose;
    } cases[] = {
        {120.004, 120.0, false, std::nullopt}, // too small to be a change
        {120.01, 120.0, true, std::nullopt},   // the user moved it
        {120.0, 97.5, false, 97.5},            // another member moved it
        {120.0, 400.0, false, 300.0},          // clamped to the parameter's range
        {300.0, 400.0, false, std::nullopt},   // already as close as it can be
        {120.0, 0.0, false, std::nullopt},     // nothing seen yet
    };
    for (const auto& c : cases)
    {
        EchangeTempo g;
        g.dernierPousse = 120.0;
        if (c.c == 300.0) g.dernierPousse = 300.0;
        const auto r = g.pas(c.c, c.a, 1);
        EXPECT_EQ(r.pousse.has_value(), c.pousse) << c.c << " " << c.a;
        EXPECT_EQ(r.pose, c.pose) << c.c << " " << c.a;
    }
}

TEST(LinkTempo, APlugInNeverJoinsLink)
{
    test::MaisonTemporaire maison;
    for (auto type : {juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2,
                      juce::AudioProcessor::wrapperType_Undefined})
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
        test::Rig rig;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        rig.processor->setAblLink(true);
        EXPECT_FALSE(rig.processor->ablActif());
        EXPECT_EQ(rig.processor->nombrePairs(), 0);
        EXPECT_FALSE(pelmar::hoteStandalone().linkDisponible) << "only the standalone offers Link";
    }
}

TEST(LinkTempo, ThePlayHeadInUsePublishesItsTempoAndNoneLeavesNone)
{
    struct Hote : juce::AudioPlayHead
    {
        std::optional<double> bpm;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            if (bpm) info.setBpm(*bpm);
            return info;
        }
    } hote;
    test::Rig rig;
    rig.processor->setPlayHead(&hote);
    hote.bpm = 140.0;
    rig.block();
    EXPECT_EQ(rig.processor->vue.hostTempo.load(), 140.0f);
    hote.bpm.reset();
    rig.block();
    EXPECT_EQ(rig.processor->vue.hostTempo.load(), 0.0f);
    rig.processor->setPlayHead(nullptr);
}
