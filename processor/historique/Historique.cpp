/*
 * Turns edits into undo steps. Each service tick captures the current pattern, song and shared
 * sound into a draft picture and compares it field by field with a reference picture. A difference
 * soon after a marked gesture waits until quiet, then becomes a step holding the old reference.
 * Any other difference just replaces the reference. Undo and redo first settle a waiting gesture,
 * then move pictures between the two stacks and put them back through the source. The reference
 * and draft are two owned buffers swapped rather than copied.
 */
#include "processor/historique/Historique.h"
#include "sequencer/Champs.h"

#include <juce_core/juce_core.h>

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
    // Compared as bits rather than with ==, so a NaN matches the same NaN bits, while 0.0 and -0.0
    // differ.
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
    // The cheap members are checked first; the loop below then compares every lock slot, not only
    // the first lockCount.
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
    // Index, pattern, song count and machines are checked before the row and value loops; the
    // shared values use ==, so any NaN among them makes two pictures differ.
    if (a.index != b.index || !memes(a.pattern, b.pattern) || a.song.count != b.song.count ||
        a.shared.machines != b.shared.machines)
        return false;
    for (size_t i = 0; i < a.song.rows.size(); ++i)
        if (!memes(a.song.rows[i], b.song.rows[i])) return false;
    for (size_t i = 0; i < a.shared.valeurs.size(); ++i)
        if (!(a.shared.valeurs[i] == b.shared.valeurs[i])) return false;
    return true;
}

void Historique::marqueGeste(double time)
{
    // A negative time reads the same high-resolution millisecond counter that service falls back
    // on.
    tempsGeste = time >= 0.0 ? time : juce::Time::getMillisecondCounterHiRes();
}

void Historique::service(double now)
{
    // While a switch is under way the capture could mix two patterns, so the tick leaves
    // everything untouched.
    if (source.basculeEnCours()) return;
    if (now < 0.0) now = juce::Time::getMillisecondCounterHiRes();
    capture(*brouillon);
    // The first capture only seeds the reference; there is nothing yet to compare it with.
    if (!aReference)
    {
        std::swap(reference, brouillon);
        aReference = true;
        return;
    }
    const bool memeIndex = brouillon->index == reference->index;
    if (memeIndex && memeEtat(*brouillon, *reference))
    {
        enAttente = false;
        return;
    }
    if (memeIndex) source.signaleModif(); // an edit, by hand or not: the preset no longer holds it
    // Example: gesture at 1000 ms; a tick at 1200 only waits (200 < 350); a tick at 1400 makes the
    // step (400 >= 350); a first difference seen at 3100 is past 2000 ms and only replaces the
    // reference. While waiting, the reference keeps the state from before the gesture.
    if (memeIndex && tempsGeste > 0.0 && now - tempsGeste < kGesteRecentMs)
    {
        enAttente = true;
        if (now - tempsGeste >= kSilenceMs) poseMarche();
        return;
    }
    // Another pattern, or a change nobody made by hand (automation, a loaded state): no step.
    std::swap(reference, brouillon);
    enAttente = false;
}

void Historique::poseMarche()
{
    // The reference, the state before the gesture, becomes the undo step, and the oldest step
    // beyond 100 is dropped. The redo stack empties because a new edit starts another branch. The
    // draft becomes the reference, and a fresh draft replaces the moved one.
    annulations.push_back(std::move(reference));
    while ((int)annulations.size() > kEtapesMax)
        annulations.pop_front();
    retablissements.clear();
    reference = std::move(brouillon);
    brouillon = std::make_unique<Instantane>();
    enAttente = false;
    tempsGeste = 0.0;
}

// Like a tick without the timing: a difference after a marked gesture becomes a step at once, so
// an undo right after an edit also takes back that edit.
void Historique::soldeGesteEnCours()
{
    if (source.basculeEnCours()) return;
    capture(*brouillon);
    if (!aReference)
    {
        std::swap(reference, brouillon);
        aReference = true;
        return;
    }
    if (brouillon->index != reference->index)
    {
        std::swap(reference, brouillon);
        enAttente = false;
        return;
    }
    if (memeEtat(*brouillon, *reference)) return;
    if (tempsGeste > 0.0)
        poseMarche();
    else
        std::swap(reference, brouillon);
    enAttente = false;
}

// Settles first so the stack top matches the present state. The present state is captured for the
// popped picture's own pattern index, so the opposite move returns that pattern. The reference is
// captured again after restoring, so the next tick does not see the restore as an edit.
bool Historique::deplace(bool versLArriere)
{
    soldeGesteEnCours();
    auto& depuis = versLArriere ? annulations : retablissements;
    auto& vers = versLArriere ? retablissements : annulations;
    if (depuis.empty()) return false;
    auto s = std::move(depuis.back());
    depuis.pop_back();
    auto actuel = std::make_unique<Instantane>();
    source.captureEtat(*actuel, s->index);
    vers.push_back(std::move(actuel));
    source.restaure(*s);
    capture(*reference);
    aReference = true;
    tempsGeste = 0.0;
    restaureEnDernier = s->index;
    return true;
}

// The reference is seeded again by the next tick; the last restored index is kept.
void Historique::oublie()
{
    annulations.clear();
    retablissements.clear();
    aReference = false;
    enAttente = false;
    tempsGeste = 0.0;
}

} // namespace ulvex
