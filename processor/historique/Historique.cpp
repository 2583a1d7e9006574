#include "processor/PluginProcessor.h"

#include <cstring>

namespace ulvex
{

bool memeEtat(const Instantane& a, const Instantane& b)
{
    if (a.index != b.index || std::memcmp(&a.pattern, &b.pattern, sizeof(seq::Pattern)) != 0 ||
        a.song.count != b.song.count || std::memcmp(&a.song.rows, &b.song.rows, sizeof(a.song.rows)) != 0 ||
        a.shared.machines != b.shared.machines)
        return false;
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
