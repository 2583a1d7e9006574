#include "MaisonTemporaire.h"
#include "processor/lien/Pairs.h"
#include "ProcessorRig.h"
#include "processor/lien/PatternLink.h"
#include "processor/parametres/ParamLayout.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using namespace ulvex;
using namespace ulvex::lien;

namespace
{
// Waits up to a second for a condition the link thread makes true.
template <typename F> bool attends(F condition)
{
    for (int i = 0; i < 200; ++i)
    {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

struct Dossier
{
    juce::TemporaryFile temp;
    juce::File f = temp.getFile();
    Dossier() { f.createDirectory(); }
    ~Dossier() { f.deleteRecursively(); }
};

// A pid no process can have (above the kernel's largest).
constexpr int kPidAbsent = 99999999;

float valeur(UlvexAudioProcessor& p, const char* id)
{
    return p.parameters().getRawParameterValue(id)->load();
}
} // namespace

// A port file is heard only when a socket of this user holds its port: one naming a live process
// and some other local service's port is passed over, and a crowd of real ones is bounded.
TEST(LienLocal, PortFilesReachOnlyOurOwnSocketsAndABoundedNumberOfThem)
{
    Dossier d;
    PatternLink lien;
    lien.dossier = d.f;
    ASSERT_TRUE(lien.demarrer());
    juce::DatagramSocket service(false); // a local service that is not an instance
    ASSERT_TRUE(service.bindToPort(0, "127.0.0.1"));
    const int libre = service.getBoundPort();
    service.shutdown();
    d.f.getChildFile(juce::String(getpid()) + "-a.port").replaceWithText(juce::String(libre) + "\r\n");
    EXPECT_EQ(lien.envoyer(5), 0) << "nobody of ours holds that port";

    std::vector<std::unique_ptr<juce::DatagramSocket>> foule;
    for (int i = 0; i < kPairsMax + 20; ++i)
    {
        foule.push_back(std::make_unique<juce::DatagramSocket>(false));
        ASSERT_TRUE(foule.back()->bindToPort(0, "127.0.0.1"));
        d.f.getChildFile(juce::String(getpid()) + "-f" + juce::String(i) + ".port")
            .replaceWithText(juce::String(foule.back()->getBoundPort()) + "\r\n");
    }
    EXPECT_EQ(lien.envoyer(5), kPairsMax);
}

TEST(LienLocal, APatternReachesEveryOtherInstanceOnceAndNeverItsSender)
{
    Dossier d;
    PatternLink liens[3];
    for (auto& l : liens)
    {
        l.dossier = d.f;
        ASSERT_TRUE(l.demarrer());
    }
    EXPECT_EQ(d.f.getNumberOfChildFiles(juce::File::findFiles, "*.port"), 3);
    EXPECT_TRUE(
        d.f.getChildFile(juce::String(getpid()) + "-" + identiteHex(liens[0].identiteLocale()) + ".port")
            .existsAsFile());
    EXPECT_EQ(liens[0].envoyer(17), 2);
    EXPECT_TRUE(attends([&] { return liens[1].datagrammesLus == 1 && liens[2].datagrammesLus == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(liens[0].datagrammesLus, 0);
    EXPECT_EQ(liens[1].datagrammesLus, 1);
    EXPECT_EQ(liens[1].motifRecu.load(), 17);
    EXPECT_EQ(liens[2].motifRecu.load(), 17);

    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    liens[1].arreter();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - t0, 1000.0);
    EXPECT_FALSE(liens[1].actif());
    EXPECT_EQ(d.f.getNumberOfChildFiles(juce::File::findFiles, "*.port"), 2);
    EXPECT_EQ(liens[1].envoyer(3), 0) << "a stopped link sends nothing";
}

TEST(LienLocal, StalePortFilesGoAndOnlyInsideTheLinkFolder)
{
    Dossier d;
    Dossier dehors;
    PatternLink l;
    l.dossier = d.f;
    ASSERT_TRUE(l.demarrer());
    const auto cibleDehors = dehors.f.getChildFile("keep.txt");
    ASSERT_TRUE(cibleDehors.replaceWithText("50000\r\n"));
    struct Case
    {
        juce::String nom;
        juce::String contenu;
        bool reste;
    } cases[] = {
        {juce::String(kPidAbsent) + "-ab.port", "50001\r\n", false}, // its process is gone
        {"abc-1.port", "50002\r\n", false},                          // no number first
        {"0-1.port", "50003\r\n", false},
        {"-5.port", "50004\r\n", false},
        {"123456789012-1.port", "50005\r\n", false},
        {juce::String(getpid()) + "-other.port", "huge" + juce::String::repeatedString("9", 5000), true},
        {juce::String(getpid()) + "-empty.port", "", true},
        {"notes.txt", "x", true}, // not a port file
    };
    for (const auto& c : cases)
        ASSERT_TRUE(d.f.getChildFile(c.nom).replaceWithText(c.contenu));
    const auto lienMort = d.f.getChildFile(juce::String(kPidAbsent) + "-link.port");
    ASSERT_TRUE(cibleDehors.createSymbolicLink(lienMort, true));

    EXPECT_EQ(l.envoyer(5), 0) << "nothing readable to send to";
    for (const auto& c : cases)
        EXPECT_EQ(d.f.getChildFile(c.nom).existsAsFile(), c.reste) << c.nom;
    EXPECT_FALSE(lienMort.exists());
    EXPECT_TRUE(cibleDehors.existsAsFile()) << "a link's target outside the folder is never deleted";
    EXPECT_TRUE(d.f.getChildFile(juce::String(getpid()) + "-" + identiteHex(l.identiteLocale()) + ".port")
                    .existsAsFile());
}

TEST(LienLocal, AFloodOfHostileDatagramsChangesNothing)
{
    ulvex::test::MaisonTemporaire maison;
    ulvex::test::Rig rig;
    auto& p = *rig.processor;
    ASSERT_TRUE(p.setLink(true));
    const int port = p.lienLocal().portLocal();
    const float bpm = valeur(p, ParamIds::seqBpm);

    std::atomic<bool> fini{false};
    std::thread audio(
        [&]
        {
            while (!fini)
                rig.block();
        });
    juce::DatagramSocket envoi(false);
    juce::Random r(11);
    const juce::String hostiles[] = {"PELMARLINK 1 PAT 200 ab",
                                     "PELMARLINK 1 BPM 0 ab",
                                     "PELMARLINK 1 BPM -97.5 ab",
                                     "PELMARLINK 1 BPM 1e308 ab",
                                     "PELMARLINK 1 PAT 17",
                                     "PELMARLINK 1 PAT 17 " + identiteHex(p.lienLocal().identiteLocale()),
                                     "PELMARLINK 1 PLAY 1 ab",
                                     "PELMARLINK 9 PAT 3 ab",
                                     "PELMARLINK 1 PAT 3 ab " + juce::String::repeatedString("x", 400)};
    for (int i = 0; i < 100000; ++i)
    {
        char octets[512];
        int n;
        if (i % 2 == 0)
        {
            const auto& h = hostiles[(size_t)(i / 2) % std::size(hostiles)];
            n = juce::jmin(512, (int)h.getNumBytesAsUTF8());
            memcpy(octets, h.toRawUTF8(), (size_t)n);
            if (i % 6 == 0) n = r.nextInt(n + 1); // truncated
        }
        else
        {
            n = r.nextInt(512);
            for (int k = 0; k < n; ++k)
                octets[k] = (char)r.nextInt(256);
        }
        envoi.write("127.0.0.1", port, octets, n);
        if (i % 1000 == 0) p.timerCallback();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.timerCallback();
    EXPECT_EQ(p.lienLocal().datagrammesLus, 0);
    EXPECT_EQ(valeur(p, ParamIds::patternSelect), 0.0f);
    EXPECT_EQ(valeur(p, ParamIds::seqBpm), bpm);

    // The link still hears a well-formed peer after the flood.
    const juce::String bon = "PELMARLINK 1 PAT 9 ab";
    envoi.write("127.0.0.1", port, bon.toRawUTF8(), (int)bon.getNumBytesAsUTF8());
    EXPECT_TRUE(attends([&] { return p.lienLocal().datagrammesLus == 1; }));
    p.timerCallback();
    EXPECT_EQ(valeur(p, ParamIds::patternSelect), 9.0f);
    fini = true;
    audio.join();
}

TEST(LienLocal, SwitchedOnAndOffRapidlyWhileAudioRuns)
{
    ulvex::test::MaisonTemporaire maison;
    ulvex::test::Rig rig;
    auto& p = *rig.processor;
    std::atomic<bool> fini{false};
    std::thread audio(
        [&]
        {
            while (!fini)
                rig.block();
        });
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_TRUE(p.setLink(true));
        p.transportLocal(i % 2 == 0);
        p.timerCallback();
        p.setLink(false);
    }
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - t0, 20000.0);
    fini = true;
    audio.join();
    EXPECT_FALSE(p.lienActif());
    EXPECT_EQ(PatternLink::dossierParDefaut().getNumberOfChildFiles(juce::File::findFiles, "*.port"), 0);
}

namespace
{
// Two instances on the local link, each with its own processor and service.
struct Paire
{
    ulvex::test::MaisonTemporaire maison;
    ulvex::test::Rig a, b;
    Paire()
    {
        EXPECT_TRUE(a.processor->setLink(true));
        EXPECT_TRUE(b.processor->setLink(true));
    }
    // Service ticks on both until the condition holds (at most a second).
    template <typename F> bool servir(F condition)
    {
        return attends(
            [&]
            {
                a.processor->timerCallback();
                b.processor->timerCallback();
                return condition();
            });
    }
};
} // namespace

TEST(LienLocal, PatternAndTempoFollowWithoutEcho)
{
    Paire paire;
    auto& a = *paire.a.processor;
    auto& b = *paire.b.processor;
    paire.a.setParam(ParamIds::patternSelect, 5.0f);
    EXPECT_TRUE(paire.servir([&] { return valeur(b, ParamIds::patternSelect) == 5.0f; }));
    EXPECT_EQ(a.messagesLienEnvoyes(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    paire.servir([] { return false; });
    EXPECT_EQ(b.messagesLienEnvoyes(), 0) << "a received pattern is not sent back";
    EXPECT_EQ(a.lienLocal().datagrammesLus, 0);

    paire.b.setParam(ParamIds::seqBpm, 97.5f);
    EXPECT_TRUE(paire.servir([&] { return valeur(a, ParamIds::seqBpm) == 97.5f; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    paire.servir([] { return false; });
    EXPECT_EQ(a.messagesLienEnvoyes(), 1) << "a received tempo is not sent back";
    EXPECT_EQ(valeur(b, ParamIds::seqBpm), 97.5f);
}

TEST(LienLocal, StateRemembersTheLink)
{
    ulvex::test::MaisonTemporaire maison;
    ulvex::test::Rig rig;
    auto& p = *rig.processor;
    ASSERT_TRUE(p.setLink(true));
    juce::MemoryBlock avec;
    p.getStateInformation(avec);
    p.setLink(false);
    juce::MemoryBlock sans;
    p.getStateInformation(sans);

    p.setStateInformation(avec.getData(), (int)avec.getSize());
    EXPECT_TRUE(p.lienActif());
    p.setStateInformation(sans.getData(), (int)sans.getSize());
    EXPECT_FALSE(p.lienActif());
}

namespace
{
// A host play head that never plays and gives each block's wall-clock time, so that two instances
// can be driven block by block on one simulated timeline.
struct HorlogeHote : juce::AudioPlayHead
{
    int64_t ns = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(false);
        info.setHostTimeNs((uint64_t)ns);
        return info;
    }
};

// When the first step of a start played, from where the sequencer stands at the end of the block;
// -1 while the instance has not started.
int64_t debut(ulvex::test::Rig& rig, const HorlogeHote& h)
{
    auto& seq = rig.processor->getSequencer();
    if (!seq.ranThisBlock) return -1;
    const double pasParSeconde = seq.tempo.load() / 60.0 * 4.0;
    const double finDuBloc = (double)h.ns + rig.blockSize * 1e9 / rig.rate;
    return (int64_t)std::llround(finDuBloc - seq.position.load() / pasParSeconde * 1e9);
}
} // namespace

TEST(LienLocal, APlayStartsBothInstancesTogether)
{
    Paire paire;
    HorlogeHote ha, hb;
    paire.a.processor->setPlayHead(&ha);
    paire.b.processor->setPlayHead(&hb);
    const int64_t bloc = (int64_t)(paire.a.blockSize * 1e9 / paire.a.rate);
    const int64_t t0 = UlvexAudioProcessor::maintenantNs();
    ha.ns = t0;
    hb.ns = t0 + bloc * 37 / 100; // the other's blocks fall elsewhere

    paire.a.processor->transportLocal(true);
    const int64_t depart = paire.a.processor->getSequencer().scheduledStart.load();
    EXPECT_NEAR((double)(depart - t0), 80e6, 5e6);
    ASSERT_TRUE(attends([&] { return paire.b.processor->getSequencer().localPlay.load(); }));
    EXPECT_EQ(paire.b.processor->getSequencer().scheduledStart.load(), depart);

    int64_t debutA = -1, debutB = -1;
    for (int i = 0; i < 40 && (debutA < 0 || debutB < 0); ++i)
    {
        paire.a.block();
        paire.b.block();
        if (debutA < 0) debutA = debut(paire.a, ha);
        if (debutB < 0) debutB = debut(paire.b, hb);
        ha.ns += bloc;
        hb.ns += bloc;
    }
    ASSERT_GE(debutA, 0);
    ASSERT_GE(debutB, 0);
    RecordProperty("startGapNs", (int)std::llabs(debutA - debutB));
    std::cout << "first steps " << std::llabs(debutA - debutB) / 1000.0 << " us apart, "
              << (debutA - depart) / 1000.0 << " us after the start time\n";
    EXPECT_LT(std::llabs(debutA - debutB), bloc);
    EXPECT_LT(std::llabs(debutA - depart), bloc);

    paire.a.processor->transportLocal(false);
    EXPECT_TRUE(attends([&] { return !paire.b.processor->getSequencer().localPlay.load(); }));
}

TEST(LienLocal, AHostedInstanceIgnoresPlayAndStop)
{
    ulvex::test::MaisonTemporaire maison;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST3);
    ulvex::test::Rig hote;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    ulvex::test::Rig autre;
    ASSERT_TRUE(hote.processor->estHeberge());
    ASSERT_TRUE(hote.processor->setLink(true));
    ASSERT_TRUE(autre.processor->setLink(true));

    autre.processor->transportLocal(true);
    EXPECT_TRUE(attends([&] { return hote.processor->lienLocal().datagrammesLus == 1; }));
    hote.processor->timerCallback();
    EXPECT_FALSE(hote.processor->getSequencer().localPlay.load());
    EXPECT_EQ(hote.processor->getSequencer().scheduledStart.load(), 0);
    autre.processor->transportLocal(false);
}

TEST(LienLocal, InstancesMeetInTheRuntimeFolder)
{
    {
        test::MaisonTemporaire runtime("XDG_RUNTIME_DIR");
        EXPECT_EQ(PatternLink::dossierParDefaut(), runtime.home.getChildFile("Pelmar Audio/Link"));
    }
    const auto ancien = juce::SystemStats::getEnvironmentVariable("XDG_RUNTIME_DIR", {});
    for (const char* pasUnDossier : {"", "relative/path", "/no/such/folder"})
    {
        setenv("XDG_RUNTIME_DIR", pasUnDossier, 1);
        EXPECT_TRUE(PatternLink::dossierParDefaut().getFullPathName().endsWith(
            "Application Support/Pelmar Audio/Link"))
            << "'" << pasUnDossier << "': the user's config folder";
    }
    if (ancien.isEmpty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", ancien.toRawUTF8(), 1);
}

namespace
{
// Two linked instances played block by block in real time, each block stamped with the wall clock
// as an audio callback is, the other's blocks a third of a block later; service ticks every three
// blocks, as the 30 ms timer runs, the other's a block later.
struct PaireEnDirect : Paire
{
    HorlogeHote ha, hb;
    int64_t t = UlvexAudioProcessor::maintenantNs();
    int n = 0, attenduParB = 0;
    PaireEnDirect()
    {
        a.processor->setPlayHead(&ha);
        b.processor->setPlayHead(&hb);
    }
    int64_t dureeBloc() const { return (int64_t)(a.blockSize * 1e9 / a.rate); }
    void bloc()
    {
        while (UlvexAudioProcessor::maintenantNs() < t)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ha.ns = t;
        hb.ns = t + dureeBloc() / 3;
        a.block();
        b.block();
        t += dureeBloc();
        ++n;
        if (n % 3 == 0)
        {
            const int lusAvant = b.processor->lienLocal().datagrammesLus;
            const int envoyesAvant = a.processor->messagesLienEnvoyes();
            a.processor->timerCallback();
            attenduParB = lusAvant + a.processor->messagesLienEnvoyes() - envoyesAvant;
        }
        if (n % 3 == 1)
        {
            // What a sent a block ago has arrived, as it does on a machine that is not overloaded.
            attends([&] { return b.processor->lienLocal().datagrammesLus >= attenduParB; });
            b.processor->timerCallback();
        }
    }
    // How far a's bar lines are ahead of b's at one wall-clock time, in ms; 0 until both play.
    double ecartMs() const
    {
        const auto pa = a.processor->getSequencer().phaseGroupe.derniere();
        const auto pb = b.processor->getSequencer().phaseGroupe.derniere();
        if (!pa || !pb) return 0.0;
        const double quand = (double)std::max(pa->finNs, pb->finNs);
        auto pas = [&](const seq::PhaseGroupe::Instantane& i)
        { return i.position + (quand - (double)i.finNs) * i.bpm / 60.0 * 4.0 * 1e-9; };
        double d = std::fmod(pas(*pa) - pas(*pb), 16.0);
        d = d > 8.0 ? d - 16.0 : (d <= -8.0 ? d + 16.0 : d);
        return d / (pa->bpm / 60.0 * 4.0) * 1000.0;
    }
};
} // namespace

// A tempo ramp on one instance: the other follows its tempo and its bar lines, within a
// millisecond all through the ramp.
TEST(LienLocal, ATempoRampLeavesNoFlam)
{
    PaireEnDirect paire;
    paire.a.processor->transportLocal(true);
    ASSERT_TRUE(attends([&] { return paire.b.processor->getSequencer().localPlay.load(); }));
    for (int i = 0; i < 40; ++i)
        paire.bloc();
    ASSERT_TRUE(paire.a.processor->getSequencer().running.load() &&
                paire.b.processor->getSequencer().running.load());
    EXPECT_LT(std::abs(paire.ecartMs()), 0.5) << "started together";

    double pire = 0.0;
    for (int i = 0; i < 240; ++i)
    {
        if (i < 180 && i % 3 == 0) paire.a.setParam(ParamIds::seqBpm, 120.0f + (float)i / 3.0f); // +60 BPM
        paire.bloc();
        if (i > 10) pire = std::max(pire, std::abs(paire.ecartMs()));
    }
    EXPECT_EQ(valeur(*paire.b.processor, ParamIds::seqBpm), 179.0f);
    RecordProperty("worstFlamUs", (int)(pire * 1000.0));
    std::cout << "worst flam through the ramp: " << pire << " ms, at the end " << paire.ecartMs() << " ms\n";
    EXPECT_LT(pire, 1.0);
    EXPECT_LT(std::abs(paire.ecartMs()), 0.1);
}

// An instance that starts while another plays takes its tempo and starts on its next bar line;
// the one playing goes on untouched.
TEST(LienLocal, AnInstanceStartingWhileAnotherPlaysJoinsInPhase)
{
    PaireEnDirect paire;
    // b comes back at its own saved tempo, its link on.
    paire.b.processor->setLink(false);
    paire.b.setParam(ParamIds::seqBpm, 97.0f);
    ASSERT_TRUE(paire.b.processor->setLink(true));
    paire.a.processor->getSequencer().localPlay.store(true); // a plays alone, not through the link
    for (int i = 0; i < 150; ++i)                            // 1.6 s: between two bar lines
        paire.bloc();
    ASSERT_FALSE(paire.b.processor->getSequencer().running.load());
    const int lusParA = paire.a.processor->lienLocal().datagrammesLus;
    paire.b.processor->transportLocal(true);
    // b's start reaches a well within its 80 ms lead, as on a machine that is not overloaded.
    ASSERT_TRUE(attends([&] { return paire.a.processor->lienLocal().datagrammesLus > lusParA; }));
    int64_t debutB = -1;
    for (int i = 0; i < 300 && debutB < 0; ++i)
    {
        paire.bloc();
        if (paire.b.processor->getSequencer().running.load()) debutB = debut(paire.b, paire.hb);
    }
    ASSERT_GE(debutB, 0) << "b started";
    EXPECT_EQ(valeur(*paire.b.processor, ParamIds::seqBpm), 120.0f) << "the group's tempo";
    EXPECT_TRUE(paire.a.processor->getSequencer().running.load()) << "a plays on";
    const auto pa = paire.a.processor->getSequencer().phaseGroupe.derniere();
    ASSERT_TRUE(pa.has_value());
    // a's bar lines are 2 s apart at 120 BPM: b's first step falls on one of them.
    const double mesure = 2e9;
    const double deA = std::fmod((double)(debutB - seq::PhaseGroupe::barreDe(*pa)), mesure);
    const double ecart = std::min(std::abs(deA), mesure - std::abs(deA));
    std::cout << "b's first step " << ecart / 1e6 << " ms from a's bar line\n";
    EXPECT_LT(ecart, 1e6);
    for (int i = 0; i < 30; ++i)
        paire.bloc();
    EXPECT_LT(std::abs(paire.ecartMs()), 1.0);
}
