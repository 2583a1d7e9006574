// The LV2 plug-in as a host sees it: the built bundle loaded through lilv.
#include "HoteLv2.h"
#include "Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace ulvex::test;

namespace
{
constexpr double kRate = 48000.0;
const std::string kUri = "https://pelmar.example/plugins/ulvex";

std::vector<HoteLv2::Instance::Evenement> evenementsDuBloc(const std::vector<NoteRef>& notes, int64_t debut,
                                                           int n)
{
    std::vector<HoteLv2::Instance::Evenement> out;
    for (const auto& note : notes)
    {
        const auto frame = (int64_t)std::llround(note.secondes * kRate);
        if (frame >= debut && frame < debut + n) out.push_back({(int)(frame - debut), note.octets, {}, 0.0f});
    }
    return out;
}

// Plays the notes through an instance in blocks of changing sizes, for `total` frames.
void joue(HoteLv2::Instance& i, const std::vector<NoteRef>& notes, int64_t total)
{
    int64_t pos = 0;
    for (int k = 0; pos < total; ++k)
    {
        const int n = (int)std::min<int64_t>(kTaillesDeBloc[k % std::size(kTaillesDeBloc)], total - pos);
        i.bloc(n, evenementsDuBloc(notes, pos, n));
        pos += n;
    }
}

bool toutFini(const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// Lets the plug-in's own service (its 30 ms timer) run while silent blocks go by.
void laisseServir(HoteLv2::Instance& i)
{
    for (int k = 0; k < 6; ++k)
    {
        i.bloc(64, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    i.gauche.clear();
    i.droite.clear();
}

struct Lv2 : ::testing::Test
{
    HoteLv2 hote{ULVEX_BUNDLE_LV2, kUri};
    void SetUp() override { ASSERT_TRUE(hote.trouve()) << "the bundle at " ULVEX_BUNDLE_LV2; }
};
} // namespace

TEST_F(Lv2, PlaysAsTheCommandLineRendersToOne24BitStep)
{
    const auto notes = notesDeReference();
    const auto ref = renduDeReference(notes);
    ASSERT_GT(ref.gauche.size(), 48000u) << ref.erreur;
    auto i = hote.instancie(kRate, 4096);
    ASSERT_NE(i, nullptr);
    joue(*i, notes, (int64_t)ref.gauche.size());
    ASSERT_EQ(i->gauche.size(), ref.gauche.size());
    double energie = 0.0;
    for (float x : ref.gauche)
        energie += (double)x * x;
    EXPECT_GT(energie, 1.0) << "the reference sounds";
    EXPECT_LE(ecartEnPas24(i->gauche, ref.gauche), 1);
    EXPECT_LE(ecartEnPas24(i->droite, ref.droite), 1);
}

TEST_F(Lv2, StateSavedAndRestoredSoundsTheSame)
{
    const auto notes = notesDeReference();
    auto a = hote.instancie(kRate, 4096);
    ASSERT_NE(a, nullptr);
    // Another machine on track 1 and another tempo: a state that differs from the default.
    a->bloc(16, {{0, {}, kUri + ":t1_machine", 5.0f}, {1, {}, kUri + ":seq_bpm", 97.0f}});
    laisseServir(*a);
    const auto etat = a->sauveEtat();
    ASSERT_FALSE(etat.empty());

    auto b = hote.instancie(kRate, 4096), c = hote.instancie(kRate, 4096), d = hote.instancie(kRate, 4096);
    ASSERT_TRUE(b->restaureEtat(etat));
    ASSERT_TRUE(c->restaureEtat(etat));
    for (auto* i : {b.get(), c.get(), d.get()})
    {
        laisseServir(*i);
        joue(*i, notes, 96000);
    }
    EXPECT_LE(ecartEnPas24(b->gauche, c->gauche), 1);
    EXPECT_GT(ecartEnPas24(b->gauche, d->gauche), 1000) << "the restored state is not the default";
    EXPECT_EQ(b->sauveEtat(), etat) << "saved again, the same state";
}

TEST_F(Lv2, ARestoredStatePlaysFromTheNextBlock)
{
    // A state with other machines, restored and played at once (an export), and restored and
    // played after the plug-in's own service has had time: the same sound from the first sample.
    auto a = hote.instancie(kRate, 4096);
    ASSERT_NE(a, nullptr);
    a->bloc(16, {{0, {}, kUri + ":t1_machine", 5.0f}, {1, {}, kUri + ":t2_machine", 9.0f}});
    laisseServir(*a);
    const auto etat = a->sauveEtat();
    const auto notes = notesDeReference();
    auto tout = hote.instancie(kRate, 4096), patient = hote.instancie(kRate, 4096);
    ASSERT_TRUE(tout->restaureEtat(etat));
    joue(*tout, notes, 48000);
    ASSERT_TRUE(patient->restaureEtat(etat));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    joue(*patient, notes, 48000);
    EXPECT_LE(ecartEnPas24(tout->gauche, patient->gauche), 1);
    EXPECT_LE(ecartEnPas24(tout->droite, patient->droite), 1);
}

TEST_F(Lv2, TheFactoryPresetsAreInTheHostsMenu)
{
    auto liste = hote.presets();
    std::sort(liste.begin(), liste.end());
    EXPECT_EQ(liste, (std::vector<std::string>{"Demo FM Bells", "Demo Groove", "Demo Half Time",
                                               "Demo Metal Kit", "Init"}));
    // Chosen in the host, a preset is what plays: two instances given it sound alike, and not as
    // the default state does.
    const auto notes = notesDeReference();
    auto a = hote.instancie(kRate, 4096), b = hote.instancie(kRate, 4096), c = hote.instancie(kRate, 4096);
    ASSERT_TRUE(a->chargePreset("Demo FM Bells"));
    ASSERT_TRUE(b->chargePreset("Demo FM Bells"));
    ASSERT_TRUE(c->chargePreset("Init"));
    EXPECT_FALSE(c->chargePreset("No Such Preset"));
    for (auto* i : {a.get(), b.get(), c.get()})
    {
        laisseServir(*i);
        joue(*i, notes, 96000);
    }
    EXPECT_LE(ecartEnPas24(a->gauche, b->gauche), 1);
    EXPECT_GT(ecartEnPas24(a->gauche, c->gauche), 1000) << "the preset is not the default state";
}

TEST_F(Lv2, HostileHostsBreakNothing)
{
    auto i = hote.instancie(kRate, 4096);
    ASSERT_NE(i, nullptr);
    const auto etat = i->sauveEtat();
    // Odd blocks, MIDI at the last frame, parameters far outside their ranges.
    const float extremes[] = {1e30f, -1e30f, NAN, INFINITY, -3.0f};
    for (int k = 0; k < 200; ++k)
    {
        const int n = k % 5 == 0 ? 0 : 1 + (k * 97) % 4096;
        std::vector<HoteLv2::Instance::Evenement> e;
        if (n > 0)
        {
            e.push_back({n - 1, {0x90, 60, 100}, {}, 0.0f});
            e.push_back({n - 1, {}, kUri + (k % 2 ? ":t1_machine" : ":seq_bpm"), extremes[k % 5]});
            e.push_back({n - 1, {0x80, 60, 0}, {}, 0.0f});
        }
        i->bloc(n, e);
        if (k % 20 == 0)
        {
            i->active(false);
            i->active(true);
        }
    }
    EXPECT_TRUE(toutFini(i->gauche));
    EXPECT_TRUE(toutFini(i->droite));

    // States that are empty, cut short or another plug-in's are refused or read as far as they go.
    const std::string cles[] = {"", etat.substr(0, etat.size() / 2),
                                "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n<urn:x> a "
                                "<http://lv2plug.in/ns/ext/presets#Preset> ;\n"
                                "lv2:appliesTo <http://example.org/other> .\n"};
    for (const auto& texte : cles)
        i->restaureEtat(texte);
    auto garbled = etat;
    for (size_t k = garbled.size() / 3; k < garbled.size() / 3 + 40 && k < garbled.size(); ++k)
        if (std::isalnum((unsigned char)garbled[k])) garbled[k] = 'Z';
    i->restaureEtat(garbled);
    laisseServir(*i);
    joue(*i, notesDeReference(), 48000);
    EXPECT_TRUE(toutFini(i->gauche));
}

TEST_F(Lv2, SavesWhilePlayingOnAnotherThread)
{
    // As a host's session save runs beside its audio thread, and an export then restarts the
    // plug-in (deactivate, activate) on the audio thread before playing on.
    auto i = hote.instancie(kRate, 1024);
    ASSERT_NE(i, nullptr);
    i->bloc(16, {{0, {}, kUri + ":seq_on", 1.0f}});
    const auto notes = notesDeReference();
    std::atomic<bool> fini{false};
    const auto joueParBlocsDe1024 = [&](int64_t total)
    {
        for (int64_t pos = 0; pos < total; pos += 1024)
            i->bloc(1024, evenementsDuBloc(notes, pos, 1024));
    };
    std::thread audio(
        [&]
        {
            joueParBlocsDe1024(4 * 48000);
            fini = true;
        });
    std::vector<std::string> etats;
    while (!fini)
        etats.push_back(i->sauveEtat());
    audio.join();
    ASSERT_FALSE(etats.empty());
    for (const auto& e : etats)
        ASSERT_FALSE(e.empty());

    std::thread redemarre(
        [&]
        {
            i->active(false);
            i->active(true);
            joueParBlocsDe1024(48000);
        });
    redemarre.join();
    EXPECT_TRUE(toutFini(i->gauche));
    double energie = 0.0;
    for (float x : i->gauche)
        energie += (double)x * x;
    EXPECT_GT(energie, 1.0);
    EXPECT_TRUE(i->restaureEtat(etats.back()));
}

namespace
{
enum class Envoi
{
    ChaqueBloc,          // every block, with time:beat (the framework's reader already follows this)
    AuChangement,        // only when the transport changes, as jalv and Ardour send it
    AuChangementSansBeat // the same without time:beat: the position is bar and barBeat
};

// A host's transport, block by block: starting mid-bar at bar 3, a tempo change, a stop, then a
// start again from the top. Returns what the instance played.
std::vector<float> joueTransport(HoteLv2& hote, Envoi envoi, double depart)
{
    constexpr int kBloc = 512;
    auto i = hote.instancie(kRate, kBloc);
    if (i == nullptr) return {};
    i->chargePreset("Demo FM Bells");
    i->bloc(16, {{0, {}, kUri + ":seq_on", 1.0f}});
    laisseServir(*i);
    double beats = depart, bpm = 120.0;
    bool joue = true;
    int64_t frame = 0;
    for (int b = 0; b < 560; ++b)
    {
        bool change = b == 0;
        if (b == 190) bpm = 90.0, change = true;
        if (b == 330) joue = false, change = true;
        if (b == 380) joue = true, beats = 0.0, change = true;
        std::vector<HoteLv2::Instance::Evenement> e;
        if (change || envoi == Envoi::ChaqueBloc)
        {
            HoteLv2::Instance::Transport t;
            t.frame = frame;
            t.vitesse = joue ? 1.0f : 0.0f;
            t.bpm = (float)bpm;
            t.bar = (int64_t)std::floor(beats / 4.0);
            t.barBeat = (float)(beats - 4.0 * (double)t.bar);
            if (envoi != Envoi::AuChangementSansBeat) t.beat = beats;
            e.push_back({0, {}, {}, 0.0f, t});
        }
        i->bloc(kBloc, e);
        if (joue)
        {
            beats += kBloc * bpm / 60.0 / kRate;
            frame += kBloc;
        }
    }
    return i->gauche;
}

double energie(const std::vector<float>& v, double de, double a)
{
    double e = 0.0;
    for (auto k = (size_t)(de * kRate); k < std::min(v.size(), (size_t)(a * kRate)); ++k)
        e += (double)v[k] * v[k];
    return e;
}
} // namespace

// A host that sends its position only when its transport changes is followed as one that sends it
// every block: it plays on between messages, from the host's bar and beat, and obeys the tempo
// change, the stop and the relocation at once.
TEST_F(Lv2, FollowsTheHostsTransportHoweverItIsSent)
{
    const auto reference = joueTransport(hote, Envoi::ChaqueBloc, 9.5);
    ASSERT_GT(reference.size(), (size_t)(5.5 * kRate));
    for (const auto& [de, a] : std::vector<std::pair<double, double>>{{0.5, 1.9}, {2.1, 3.4}, {4.2, 5.9}})
        EXPECT_GT(energie(reference, de, a), 1.0) << "playing from " << de << " to " << a << " s";
    EXPECT_GT(ecartEnPas24(reference, joueTransport(hote, Envoi::ChaqueBloc, 0.0)), 1000)
        << "a host starting mid-bar at bar 3 is not one starting at bar 1";

    for (const auto envoi : {Envoi::AuChangement, Envoi::AuChangementSansBeat})
        EXPECT_LE(ecartEnPas24(joueTransport(hote, envoi, 9.5), reference), 1)
            << (envoi == Envoi::AuChangement ? "on change" : "on change, without time:beat");
}
