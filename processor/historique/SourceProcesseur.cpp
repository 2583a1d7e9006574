/*
 * Serves the history from the processor. A picture of the pattern on view is taken from the live
 * sequencer; any other pattern comes from the pattern bank. Restoring writes back to the same
 * place, along with the song and the shared sound.
 */
#include "processor/PluginProcessor.h"

namespace ulvex
{

// The processor's side of the undo history: what is edited, and how a step goes back in place.
bool UlvexAudioProcessor::basculeEnCours() const
{
    // True while a song switch is pending or a pattern waits in the bank to take over.
    return banqueMotifs.songSwitch.pending || banqueMotifs.waitingIndex >= 0;
}

void UlvexAudioProcessor::captureEtat(Instantane& s, int index)
{
    s.index = index;
    if (index == vue.currentPattern.load())
    {
        s.pattern = *sequencer.snapshot();
        s.pattern.clearRuntime();
        s.shared = shared;
        rangeSonDans(s.pattern, s.shared);
    }
    else
    {
        s.pattern = banqueMotifs.at(index);
        s.pattern.clearRuntime();
        s.shared = shared;
    }
    s.song = banqueMotifs.song;
}

int UlvexAudioProcessor::motifCourant() const
{
    return vue.currentPattern.load();
}

void UlvexAudioProcessor::signaleModif()
{
    suiviModifs.signale();
}

void UlvexAudioProcessor::restaure(const Instantane& s)
{
    // A pending song switch to this pattern is completed, and a waiting change to it cancelled,
    // before anything is written.
    if (banqueMotifs.songSwitch.pending && banqueMotifs.songSwitch.to == s.index) soldeBasculeChanson();
    if (banqueMotifs.waitingIndex == s.index) annuleAttente();
    shared = s.shared;
    if (s.index == vue.currentPattern.load())
    {
        sequencer.installPattern(std::make_unique<seq::Pattern>(s.pattern), false, false);
        poseSon(s.pattern);
        // Bit t of mutes sets track t's mute: mutes 0b101 mutes tracks 0 and 2.
        for (int t = 0; t < kNumTracks; ++t)
            kit.muted[(size_t)t].store((s.pattern.mutes >> t) & 1u);
    }
    else
    {
        banqueMotifs.at(s.index) = s.pattern;
        // The bank copy is replaced, and the sound is set again from the live pattern with the
        // restored shared values.
        poseSon(*sequencer.snapshot());
    }
    banqueMotifs.song = s.song;
    suiviModifs.signale();
}

} // namespace ulvex
