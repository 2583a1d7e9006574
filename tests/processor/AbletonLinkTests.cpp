// Ableton Link sends discovery on every network interface that is up: these tests run only in a
// private network namespace with loopback alone (the "netns.link" test starts them there).
#include "AllocTrap.h"
#include "MaisonTemporaire.h"
#include "processor/PluginProcessor.h"
#include "processor/parametres/ParamLayout.h"

#include <ableton/Link.hpp>
#include <gtest/gtest.h>

#include <ifaddrs.h>

using namespace ulvex;

namespace
{
bool loopbackSeul()
{
    ifaddrs* liste = nullptr;
    if (getifaddrs(&liste) != 0) return false;
    bool seul = true;
    for (auto* i = liste; i != nullptr; i = i->ifa_next)
        if (std::strcmp(i->ifa_name, "lo") != 0) seul = false;
    freeifaddrs(liste);
    return seul;
}

#define EXIGE_RESEAU_PRIVE()                                                                                 \
    if (!loopbackSeul()) GTEST_SKIP() << "runs only in a private network namespace (netns.link)"

// A standalone processor: its silent clock runs it in real time, as Link's wall clock needs.
std::unique_ptr<UlvexAudioProcessor> autonome()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<UlvexAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    p->setAutoService(false);
    return p;
}

// Service ticks every 30 ms until the condition holds or the time runs out.
template <typename F> bool servir(UlvexAudioProcessor& p, double secondes, F condition)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + secondes * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < fin)
    {
        p.timerCallback();
        if (condition()) return true;
        juce::Thread::sleep(30);
    }
    return condition();
}

float bpm(UlvexAudioProcessor& p)
{
    return p.parameters().getRawParameterValue(ParamIds::seqBpm)->load();
}

void poseBpm(UlvexAudioProcessor& p, float v)
{
    auto* param = p.parameters().getParameter(ParamIds::seqBpm);
    param->setValueNotifyingHost(param->convertTo0to1(v));
}

double tempoDe(ableton::Link& l)
{
    return l.captureAppSessionState().tempo();
}
} // namespace

TEST(AbletonLink, APeerAt97GivesItsTempoAndTakesOurs)
{
    EXIGE_RESEAU_PRIVE();
    test::MaisonTemporaire maison;
    ableton::Link pair(97.0);
    pair.enable(true);
    juce::Thread::sleep(800); // an older session: the newcomer joins it
    auto p = autonome();
    p->setAblLink(true);
    ASSERT_TRUE(p->ablActif());
    ASSERT_TRUE(servir(*p, 5.0, [&] { return p->nombrePairs() == 1; })) << "the peer is found";
    EXPECT_TRUE(servir(*p, 2.0, [&] { return std::abs(bpm(*p) - 97.0f) < 0.01f; }));

    poseBpm(*p, 97.004f);
    servir(*p, 0.3, [] { return false; });
    EXPECT_NEAR(tempoDe(pair), 97.0, 1e-6) << "0.004 bpm is not a change";
    poseBpm(*p, 97.01f);
    EXPECT_TRUE(servir(*p, 2.0, [&] { return std::abs(tempoDe(pair) - 97.01) < 1e-3; }));

    // The other member at 400: the parameter stops at 300 and the sequencer plays at 300.
    auto etat = pair.captureAppSessionState();
    etat.setTempo(400.0, pair.clock().micros());
    pair.commitAppSessionState(etat);
    EXPECT_TRUE(servir(*p, 2.0, [&] { return bpm(*p) == 300.0f; }));
    EXPECT_TRUE(servir(*p, 1.0, [&] { return p->getSequencer().tempo.load() == 300.0; }));
    p->setAblLink(false);
    EXPECT_EQ(p->nombrePairs(), 0);
}

TEST(AbletonLink, AloneTheLocalTempoIsKeptThenPushed)
{
    EXIGE_RESEAU_PRIVE();
    test::MaisonTemporaire maison;
    auto p = autonome();
    poseBpm(*p, 133.0f);
    p->setAblLink(true);
    // The grace period (60 ticks, about 1.8 s) passes without peers; then the group has our tempo.
    servir(*p, 2.5, [] { return false; });
    EXPECT_EQ(bpm(*p), 133.0f);
    ableton::Link pair(120.0);
    pair.enable(true);
    EXPECT_TRUE(servir(*p, 5.0, [&] { return std::abs(tempoDe(pair) - 133.0) < 1e-3; }))
        << "a newcomer takes the group's tempo";
    EXPECT_EQ(bpm(*p), 133.0f);
}

TEST(AbletonLink, TheFirstStepFallsOnAPeersBarLine)
{
    EXIGE_RESEAU_PRIVE();
    test::MaisonTemporaire maison;
    ableton::Link pair(120.0);
    pair.enable(true);
    juce::Thread::sleep(800);
    auto p = autonome();
    p->setAblLink(true);
    ASSERT_TRUE(servir(*p, 5.0, [&] { return p->nombrePairs() == 1; }));
    servir(*p, 0.2, [] { return false; });

    const double beatAuDepart = pair.captureAppSessionState().beatAtTime(pair.clock().micros(), 4.0);
    p->transportLocal(true);
    ASSERT_TRUE(servir(*p, 3.0, [&] { return p->getSequencer().running.load(); }));
    servir(*p, 0.5, [] { return false; });

    // Where the sequencer stands against where the peer's timeline is, now.
    const double pas = p->getSequencer().position.load();
    const double beat = pair.captureAppSessionState().beatAtTime(pair.clock().micros(), 4.0);
    const double depart = beat - pas / 4.0; // the peer's beat at our first step
    std::cout << "play pressed at beat " << beatAuDepart << ", first step at the peer's beat " << depart
              << "\n";
    // Within a few blocks (0.1 beat is 50 ms here): the sequencer's place is read after its last block.
    EXPECT_NEAR(depart, std::ceil(beatAuDepart / 4.0) * 4.0, 0.1);

    // Following Link costs the audio thread no allocation.
    juce::AudioBuffer<float> buffer(p->getTotalNumOutputChannels(), 480);
    juce::MidiBuffer midi;
    const juce::ScopedLock verrou(p->getCallbackLock());
    test::AllocTrap trap;
    for (int i = 0; i < 50; ++i)
        p->processBlock(buffer, midi);
    EXPECT_EQ(trap.count(), 0);
    EXPECT_TRUE(p->getSequencer().linkDrives);
    p->transportLocal(false);
}

// A block is heard the device's output latency after its callback: Link's beat for it is read that
// far ahead (JACK reports two periods, which other members compensate too).
TEST(AbletonLink, TheDevicesOutputLatencyIsAnOffsetInTheMapping)
{
    EXIGE_RESEAU_PRIVE();
    LinkSync l;
    l.prepare(48000.0, 512);
    l.setEnabled(true);
    const auto unBloc = l.capture(); // no latency known: one block
    l.setLatenceSortie(0);
    const auto aucune = l.capture();
    l.setLatenceSortie(4800);
    const auto dixiemeDeSeconde = l.capture();
    ASSERT_TRUE(aucune.valid && aucune.tempo == 120.0);
    // 0.1 s is 0.2 beats at 120 BPM; the three captures are microseconds apart.
    EXPECT_NEAR(dixiemeDeSeconde.beat - aucune.beat, 0.2, 0.002);
    EXPECT_NEAR(unBloc.beat - aucune.beat, 512.0 / 48000.0 * 2.0, 0.002);
    l.setEnabled(false);
}
