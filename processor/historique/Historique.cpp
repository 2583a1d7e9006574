#include "processor/PluginProcessor.h"
#include "sequencer/Champs.h"

#include <cstring>

namespace ulvex
{

namespace
{
// Field by field: the structures have padding, whose bytes no copy promises to carry, so comparing
// whole structures as bytes would see changes nobody made. The stored fields come from their lists
// (Champs.h); the members stored another way, or not at all, are named here.
bool memes(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <size_t N> bool memes(const std::array<float, N>& a, const std::array<float, N>& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(float) * N) == 0; // no padding between floats
}

bool memes(const seq::Lock& a, const seq::Lock& b)
{
    return seq::memesChamps(a, b, [](auto& l, auto&& v) { seq::champsDuVerrou(l, v); });
}

bool memes(const seq::Step& a, const seq::Step& b)
{
    if (!(a.on == b.on && a.lockCount == b.lockCount &&
          seq::memesChamps(a, b, [](auto& s, auto&& v) { seq::champsDuPas(s, v); })))
        return false;
    for (size_t i = 0; i < a.locks.size(); ++i)
        if (!memes(a.locks[i], b.locks[i])) return false;
    return true;
}

bool memes(const seq::ArpSettings& a, const seq::ArpSettings& b)
{
    return seq::memesChamps(a, b, [](auto& r, auto&& v) { seq::champsDeLArpege(r, v); }) &&
           a.coupes == b.coupes && a.decal == b.decal;
}

bool memes(const seq::Track& a, const seq::Track& b)
{
    if (!(seq::memesChamps(a, b, [](auto& t, auto&& v) { seq::champsDeLaPiste(t, v); }) &&
          memes(a.arp, b.arp) && a.swingpas == b.swingpas))
        return false;
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (!memes(a.steps[i], b.steps[i])) return false;
    return true;
}

bool memes(const seq::Pattern& a, const seq::Pattern& b)
{
    for (size_t t = 0; t < a.tracks.size(); ++t)
        if (!memes(a.tracks[t], b.tracks[t])) return false;
    return seq::memesChamps(a, b, [](auto& p, auto&& v) { seq::champsDuMotif(p, v); }) &&
           a.lockMask.bits == b.lockMask.bits && memes(a.lockValues, b.lockValues) &&
           a.machineMask == b.machineMask && a.machines == b.machines &&
           a.isPatternChange == b.isPatternChange && a.sceneMask.bits == b.sceneMask.bits &&
           memes(a.sceneValues, b.sceneValues) && a.cutHolds == b.cutHolds && a.clearHolds == b.clearHolds;
}

bool memes(const seq::SongRow& a, const seq::SongRow& b)
{
    return seq::memesChamps(a, b, [](auto& r, auto&& v) { seq::champsDeLaLigne(r, v); });
}
} // namespace

bool memeEtat(const Instantane& a, const Instantane& b)
{
    if (a.index != b.index || !memes(a.pattern, b.pattern) || a.song.count != b.song.count ||
        a.shared.machines != b.shared.machines)
        return false;
    for (size_t i = 0; i < a.song.rows.size(); ++i)
        if (!memes(a.song.rows[i], b.song.rows[i])) return false;
    for (size_t i = 0; i < a.shared.valeurs.size(); ++i)
        if (!(a.shared.valeurs[i] == b.shared.valeurs[i])) return false;
    return true;
}

void UlvexAudioProcessor::marqueGeste(double time)
{
    historique.tempsGeste = time >= 0.0 ? time : juce::Time::getMillisecondCounterHiRes();
}

bool UlvexAudioProcessor::basculeEnCours() const
{
    return banqueMotifs.songSwitch.pending || banqueMotifs.waitingIndex >= 0;
}

void UlvexAudioProcessor::captureEtat(Instantane& s)
{
    s.index = vue.currentPattern.load();
    s.pattern = *sequencer.snapshot();
    s.pattern.clearRuntime();
    s.shared = shared;
    rangeSonDans(s.pattern, s.shared);
    s.song = banqueMotifs.song;
}

void UlvexAudioProcessor::serviceHistorique(double now)
{
    auto& h = historique;
    if (basculeEnCours()) return;
    if (now < 0.0) now = juce::Time::getMillisecondCounterHiRes();
    captureEtat(*h.brouillon);
    if (!h.aReference)
    {
        std::swap(h.reference, h.brouillon);
        h.aReference = true;
        return;
    }
    const bool memeIndex = h.brouillon->index == h.reference->index;
    if (memeIndex && memeEtat(*h.brouillon, *h.reference))
    {
        h.gesteEnAttente = false;
        return;
    }
    if (memeIndex) suiviModifs.signale(); // an edit, by hand or not: the preset no longer holds it
    if (memeIndex && h.tempsGeste > 0.0 && now - h.tempsGeste < Historique::kGesteRecentMs)
    {
        h.gesteEnAttente = true;
        if (now - h.tempsGeste >= Historique::kSilenceMs) poseMarche();
        return;
    }
    // Another pattern, or a change nobody made by hand (automation, a loaded state): no step.
    std::swap(h.reference, h.brouillon);
    h.gesteEnAttente = false;
}

void UlvexAudioProcessor::poseMarche()
{
    auto& h = historique;
    h.annulations.push_back(std::move(h.reference));
    while ((int)h.annulations.size() > Historique::kEtapesMax)
        h.annulations.pop_front();
    h.retablissements.clear();
    h.reference = std::move(h.brouillon);
    h.brouillon = std::make_unique<Instantane>();
    h.gesteEnAttente = false;
    h.tempsGeste = 0.0;
}

void UlvexAudioProcessor::soldeGesteEnCours()
{
    auto& h = historique;
    if (basculeEnCours()) return;
    captureEtat(*h.brouillon);
    if (!h.aReference)
    {
        std::swap(h.reference, h.brouillon);
        h.aReference = true;
        return;
    }
    if (h.brouillon->index != h.reference->index)
    {
        std::swap(h.reference, h.brouillon);
        h.gesteEnAttente = false;
        return;
    }
    if (memeEtat(*h.brouillon, *h.reference)) return;
    if (h.tempsGeste > 0.0)
        poseMarche();
    else
        std::swap(h.reference, h.brouillon);
    h.gesteEnAttente = false;
}

std::unique_ptr<Instantane> UlvexAudioProcessor::etatDuMotif(int index)
{
    auto s = std::make_unique<Instantane>();
    if (index == vue.currentPattern.load())
    {
        captureEtat(*s);
        return s;
    }
    s->index = index;
    s->pattern = banqueMotifs.at(index);
    s->pattern.clearRuntime();
    s->song = banqueMotifs.song;
    s->shared = shared;
    return s;
}

bool UlvexAudioProcessor::deplaceHistorique(bool versLArriere)
{
    auto& h = historique;
    soldeGesteEnCours();
    auto& depuis = versLArriere ? h.annulations : h.retablissements;
    auto& vers = versLArriere ? h.retablissements : h.annulations;
    if (depuis.empty()) return false;
    auto s = std::move(depuis.back());
    depuis.pop_back();
    vers.push_back(etatDuMotif(s->index));
    restaure(*s);
    captureEtat(*h.reference);
    h.aReference = true;
    h.tempsGeste = 0.0;
    h.dernierRestaure = s->index;
    return true;
}

bool UlvexAudioProcessor::annuler()
{
    return deplaceHistorique(true);
}

bool UlvexAudioProcessor::retablir()
{
    return deplaceHistorique(false);
}

void UlvexAudioProcessor::restaure(const Instantane& s)
{
    if (banqueMotifs.songSwitch.pending && banqueMotifs.songSwitch.to == s.index) soldeBasculeChanson();
    if (banqueMotifs.waitingIndex == s.index) annuleAttente();
    shared = s.shared;
    if (s.index == vue.currentPattern.load())
    {
        sequencer.installPattern(std::make_unique<seq::Pattern>(s.pattern), false, false);
        poseSon(s.pattern);
        for (int t = 0; t < kNumTracks; ++t)
            kit.muted[(size_t)t].store((s.pattern.mutes >> t) & 1u);
    }
    else
    {
        banqueMotifs.at(s.index) = s.pattern;
        poseSon(*sequencer.snapshot());
    }
    banqueMotifs.song = s.song;
    suiviModifs.signale();
}

void UlvexAudioProcessor::oublieHistorique()
{
    auto& h = historique;
    h.annulations.clear();
    h.retablissements.clear();
    h.aReference = false;
    h.gesteEnAttente = false;
    h.tempsGeste = 0.0;
}

} // namespace ulvex
