/*
 * Picks, per block, the play head the sequencer follows: Link's timeline when it is enabled in the
 * standalone application and a session exists, else the LV2 message follower when that mode is
 * set, else the host's play head; it also publishes that play head's tempo.
 */
#include "Synchro.h"

#include <algorithm>

namespace ulvex
{

namespace
{
std::optional<seq::TeteLecture> lis(juce::AudioPlayHead& hote)
{
    const auto position = hote.getPosition();
    // A host without position info yields no play head; each field below is copied only when the
    // host gave it.
    if (!position.hasValue()) return std::nullopt;
    seq::TeteLecture t;
    t.joue = position->getIsPlaying();
    if (const auto bpm = position->getBpm()) t.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition()) t.ppq = *ppq;
    if (const auto ns = position->getHostTimeNs()) t.hostTimeNs = (int64_t)*ns;
    return t;
}
} // namespace

juce::AudioPlayHead* Synchro::teteLink(seq::Sequencer& sequencer, Bloc bloc)
{
    const auto c = linkSync.capture();
    if (!c.valid)
    {
        // With no session yet, the start search is dropped, so the next valid capture picks a
        // fresh bar.
        depart.interrompt();
        return nullptr;
    }
    const auto p =
        depart.avance(c.beat, c.tempo, sequencer.localPlay.load(), bloc.numSamples, bloc.sampleRate);
    tete.joue = p.joue;
    tete.beats = p.beats;
    tete.tempo = std::clamp(c.tempo, 20.0, 300.0);
    // Stored unclamped; EchangeTempo clamps it to 20..300 itself.
    dernierTempoLink.store(c.tempo, std::memory_order_relaxed);
    return &tete;
}

std::optional<seq::TeteLecture>
Synchro::choisisTeteLecture(juce::AudioPlayHead* hote, seq::Sequencer& sequencer, EtatPublie& vue, Bloc bloc)
{
    sequencer.linkDrives = false;
    if (autonome && ablActif.load(std::memory_order_relaxed))
    {
        if (auto* link = teteLink(sequencer, bloc))
        {
            hote = link;
            sequencer.linkDrives = true;
        }
    }
    else
        depart.interrompt();

    // A play head that gives no tempo leaves none behind: the tracks go back to the local tempo.
    std::optional<seq::TeteLecture> t;
    if (hoteParMessages && !sequencer.linkDrives)
    {
        // Until a first message arrives, no play head is returned.
        if (suiviHote.aParle()) t = suiviHote.bloc(bloc.numSamples, bloc.tempoLocal);
    }
    else if (hote != nullptr)
        t = lis(*hote);
    vue.hostTempo.store(t.has_value() && t->bpm.has_value() ? (float)*t->bpm : 0.0f,
                        std::memory_order_relaxed);
    return t;
}

} // namespace ulvex
