#include "processor/PluginProcessor.h"

namespace ulvex
{

int UlvexAudioProcessor::nextSegmentLength() const
{
    const int index = songSwitch.pending ? songSwitch.to : vue.currentPattern.load();
    return seq::largestTrackLength(bank[(size_t)juce::jlimit(0, seq::kNumPatterns - 1, index)]);
}

void UlvexAudioProcessor::annuleAttenteDure()
{
    annuleAttente();
    sequencer.retireDemande(seq::Sequencer::Moment::Segment);
    if (auto old = sequencer.reprendMotifSortant())
        storeLeavingPattern(songSwitch.pending ? songSwitch.from : vue.currentPattern.load(), *old);
    songSwitch = {};
}

void UlvexAudioProcessor::setSongMode(bool on)
{
    if (on)
    {
        annuleAttenteDure();
        vue.songMode.store(true);
        return;
    }
    soldeBasculeChanson();
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
        p->setValueNotifyingHost(p->convertTo0to1((float)vue.currentPattern.load()));
    vue.songMode.store(false);
    sequencer.segmentLength.store(0);
    vue.songTransp.store(0);
    currentSongPattern = -1;
    sequencer.stagedRow.store(0);
}

void UlvexAudioProcessor::setSongPlaying(bool on)
{
    vue.songPlaying.store(on);
    if (!on)
    {
        // A stop while already stopped rewinds the song; a first stop only pauses.
        if (!sequencer.localPlay.load())
        {
            player.reset();
            currentSongPattern = -1;
            sequencer.stagedRow.store(0);
        }
        sequencer.scheduledStart.store(0);
    }
    sequencer.localPlay.store(on);
}

void UlvexAudioProcessor::transportLocal(bool play)
{
    if (vue.songMode.load())
    {
        setSongPlaying(play);
        if (play) serviceSong();
        return;
    }
    if (!play) sequencer.scheduledStart.store(0);
    sequencer.localPlay.store(play);
}

void UlvexAudioProcessor::serviceSong()
{
    if (!vue.songMode.load()) return;
    finaliseBasculeChanson(false);
    sequencer.segmentLength.store(nextSegmentLength());

    const int counter = sequencer.segmentCounter.load();
    if (vue.songPlaying.load())
        for (int crossed = counter - songLastSegment; crossed > 0; --crossed)
            player.advance();
    songLastSegment = counter;

    int pattern = player.patternForRow(song);
    int row = player.row;
    vue.songTransp.store(pattern >= 0 ? song.rows[(size_t)row].transp : 0);
    if (player.ended || player.halted)
    {
        if (vue.songPlaying.load())
        {
            vue.songPlaying.store(false);
            sequencer.scheduledStart.store(0);
            sequencer.localPlay.store(false);
        }
        return;
    }

    const bool running = sequencer.running.load();
    if (currentSongPattern >= 0 && running && sequencer.anchorShared.load())
    {
        seq::SongPlayer ahead = player;
        ahead.advance();
        const int next = ahead.patternForRow(song);
        if (next < 0) return;
        pattern = next;
        row = ahead.row;
    }
    if (pattern != currentSongPattern && sequencer.peutBasculerAuSegment() &&
        basculeVersMotif(pattern, running))
        currentSongPattern = pattern;
    if (pattern == currentSongPattern)
    {
        const auto& r = song.rows[(size_t)row];
        sequencer.stagedRow.store(seq::Sequencer::packRow(row, r.depart, r.longueur, r.bpm, r.mutes));
    }
}

void UlvexAudioProcessor::chainAdd(int index)
{
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    if (chain.empty())
    {
        chain.push_back(vue.currentPattern.load());
        chainPosition = 0;
        chainPending = -1;
        chainLastSegment = sequencer.segmentCounter.load();
    }
    if (chain.back() != index) chain.push_back(index);
}

void UlvexAudioProcessor::chainClear()
{
    soldeBasculeChanson();
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
        p->setValueNotifyingHost(p->convertTo0to1((float)vue.currentPattern.load()));
    chain.clear();
    chainPosition = 0;
    chainPending = -1;
    sequencer.segmentLength.store(0);
}

void UlvexAudioProcessor::serviceChain()
{
    if (vue.songMode.load() || chain.size() < 2) return;
    finaliseBasculeChanson(false);
    sequencer.segmentLength.store(nextSegmentLength());
    const int previousCounter = chainLastSegment;
    chainLastSegment = sequencer.segmentCounter.load();
    if (!sequencer.running.load() || !sequencer.anchorShared.load()) return;

    int i = chainPending >= 0 ? chainPending : chainPosition;
    if (chainPending >= 0)
    {
        if (!chainAtTarget)
        {
            if (songSwitch.pending) return;
            if (vue.currentPattern.load() != chain[(size_t)i]) chainPending = -1;
        }
        else if (chainLastSegment == previousCounter)
        {
            chainLastSegment = previousCounter;
            return;
        }
        chainPosition = i;
        chainPending = -1;
    }
    const int k = (i + 1) % (int)chain.size();
    const int next = chain[(size_t)k];
    if (next == vue.currentPattern.load())
    {
        chainPending = k;
        chainAtTarget = true;
        return;
    }
    if (!sequencer.peutBasculerAuSegment()) return;
    if (basculeVersMotif(next, true))
    {
        chainPending = k;
        chainAtTarget = false;
        if (auto* p = tree->getParameter(ParamIds::patternSelect))
            p->setValueNotifyingHost(p->convertTo0to1((float)next));
    }
}

} // namespace ulvex
