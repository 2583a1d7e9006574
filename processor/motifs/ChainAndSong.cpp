/*
 * Drives pattern chains and song playback from the message thread. serviceSong and serviceChain
 * each compare the sequencer's segment counter with the last value they saw, then ask
 * basculeVersMotif for the next pattern at a segment boundary. setSongMode, setSongPlaying,
 * joueChansonDepuis and transportLocal handle mode and transport, and annuleAttenteDure and
 * soldeBasculeChanson settle a pending switch. The shared state is banqueMotifs together with the
 * sequencer's atomics segmentLength, stagedRow, scheduledStart and localPlay.
 */
#include "processor/PluginProcessor.h"

namespace ulvex
{

// This is the pattern that plays in the next segment: the switch target if one is pending,
// otherwise the current pattern. Its longest track sets the length.
int UlvexAudioProcessor::nextSegmentLength() const
{
    const int index =
        banqueMotifs.songSwitch.pending ? banqueMotifs.songSwitch.to : vue.currentPattern.load();
    return seq::largestTrackLength(
        banqueMotifs.motifs[(size_t)juce::jlimit(0, seq::kNumPatterns - 1, index)]);
}

// Besides cancelling the wait, this withdraws the segment-boundary request. If the sequencer still
// holds the leaving pattern, that pattern is written back to the bank under the index it came
// from.
void UlvexAudioProcessor::annuleAttenteDure()
{
    annuleAttente();
    sequencer.retireDemande(seq::Sequencer::Moment::Segment);
    if (auto old = sequencer.reprendMotifSortant())
        storeLeavingPattern(
            banqueMotifs.songSwitch.pending ? banqueMotifs.songSwitch.from : vue.currentPattern.load(), *old);
    // Cleared last, because the index chosen above reads songSwitch.pending.
    banqueMotifs.songSwitch = {};
}

void UlvexAudioProcessor::setSongMode(bool on)
{
    if (on)
    {
        annuleAttenteDure();
        vue.songMode.store(true);
        return;
    }
    // Leaving song mode first settles any switch, then points the pattern selector at what plays.
    // Zeroing segmentLength, transpLigne and stagedRow drops the song's staging.
    soldeBasculeChanson();
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
        p->setValueNotifyingHost(p->convertTo0to1((float)vue.currentPattern.load()));
    vue.songMode.store(false);
    sequencer.segmentLength.store(0);
    sequencer.transpLigne.store(0);
    banqueMotifs.currentSongPattern = -1;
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
            banqueMotifs.player.reset();
            banqueMotifs.currentSongPattern = -1;
            sequencer.stagedRow.store(0);
        }
        sequencer.scheduledStart.store(0);
    }
    sequencer.localPlay.store(on);
}

void UlvexAudioProcessor::joueChansonDepuis(int row)
{
    if (!vue.songMode.load()) setSongMode(true);
    // Forcing localPlay false makes the following stop count as a second one, so the song rewinds
    // before the row is set.
    sequencer.localPlay.store(false);
    setSongPlaying(false); // stopped already: the song rewinds
    // The row is clamped to the song's rows; an empty song gives row 0.
    banqueMotifs.player.row = juce::jlimit(0, std::max(0, (int)banqueMotifs.song.count - 1), row);
    transportLocal(true);
}

void UlvexAudioProcessor::transportLocal(bool play)
{
    // With the local link on, a start is set 80 ms ahead so that every instance can start with it.
    const bool lien = patternLink.actif() && !estHeberge();
    const int64_t depart = play && lien ? maintenantNs() + 80'000'000 : 0;
    // Without the link, depart is 0 and any stored start is left as it is.
    if (depart != 0) sequencer.scheduledStart.store(depart);
    if (vue.songMode.load())
        setSongPlaying(play);
    else
    {
        // In song mode, setSongPlaying(false) clears the scheduled start instead.
        if (!play) sequencer.scheduledStart.store(0);
        sequencer.localPlay.store(play);
    }
    if (play && vue.songMode.load()) serviceSong();
    if (!lien) return;
    // serviceLink runs first, under the same lock, so pending pattern and tempo changes go out
    // before the transport message.
    const juce::ScopedLock etat(verrouEtat);
    serviceLink();
    patternLink.envoyerTransport(play, depart);
}

void UlvexAudioProcessor::serviceSong()
{
    if (!vue.songMode.load()) return;
    finaliseBasculeChanson(false);
    sequencer.segmentLength.store(nextSegmentLength());
    // A switch the audio thread has made hands its leaving pattern back at the next block: until
    // then the next row waits, or its switch would settle this one without taking it back.
    const int counter = sequencer.segmentCounter.load();
    if (banqueMotifs.songSwitch.pending && counter != banqueMotifs.songSwitch.segmentAtRequest) return;

    // Each segment crossed since the last pass advances the song one row, but only while it plays.
    // From last 10 and counter 12, it advances twice. The counter is recorded even when paused, so
    // crossings made during a pause are never replayed.
    if (vue.songPlaying.load())
        for (int crossed = counter - banqueMotifs.songLastSegment; crossed > 0; --crossed)
            banqueMotifs.player.advance();
    banqueMotifs.songLastSegment = counter;

    int pattern = banqueMotifs.player.patternForRow(banqueMotifs.song);
    int row = banqueMotifs.player.row;
    if (banqueMotifs.player.ended || banqueMotifs.player.halted)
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
    // While a song pattern plays and the sequencer runs anchored, the next row is prepared in
    // advance. The player is copied and advanced, so the real player moves only once the boundary
    // is crossed.
    if (banqueMotifs.currentSongPattern >= 0 && running && sequencer.anchorShared.load())
    {
        seq::SongPlayer ahead = banqueMotifs.player;
        ahead.advance();
        const int next = ahead.patternForRow(banqueMotifs.song);
        if (next < 0)
        {
            // The row playing is the last: the sequencer stops on its boundary.
            sequencer.stagedRow.store(seq::Sequencer::packFin());
            return;
        }
        pattern = next;
        row = ahead.row;
    }
    if (pattern != banqueMotifs.currentSongPattern && sequencer.peutBasculerAuSegment() &&
        basculeVersMotif(pattern, running))
    {
        banqueMotifs.currentSongPattern = pattern;
        // A switch made at once (the song starting) brings its own length to the first segment.
        sequencer.segmentLength.store(nextSegmentLength());
    }
    // A row's start, length, tempo, mutes and transposition are staged, packed into one atomic,
    // only once its pattern is the current song pattern.
    if (pattern == banqueMotifs.currentSongPattern)
    {
        const auto& r = banqueMotifs.song.rows[(size_t)row];
        sequencer.stagedRow.store(
            seq::Sequencer::packRow(row, r.depart, r.longueur, r.bpm, r.mutes, r.transp));
    }
}

// An empty chain first takes the playing pattern as entry 0. A repeat of the last entry is
// skipped, but an index may come back later: playing 3, then adding 5, 5 and 3, gives [3, 5, 3].
void UlvexAudioProcessor::chainAdd(int index)
{
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    if (banqueMotifs.chain.empty())
    {
        banqueMotifs.chain.push_back(vue.currentPattern.load());
        banqueMotifs.chainPosition = 0;
        banqueMotifs.chainPending = -1;
        banqueMotifs.chainLastSegment = sequencer.segmentCounter.load();
    }
    if (banqueMotifs.chain.back() != index) banqueMotifs.chain.push_back(index);
}

// Settles any switch and aligns the selector with what plays before emptying the chain;
// segmentLength 0 drops the chain's segment.
void UlvexAudioProcessor::chainClear()
{
    soldeBasculeChanson();
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
        p->setValueNotifyingHost(p->convertTo0to1((float)vue.currentPattern.load()));
    banqueMotifs.chain.clear();
    banqueMotifs.chainPosition = 0;
    banqueMotifs.chainPending = -1;
    sequencer.segmentLength.store(0);
}

void UlvexAudioProcessor::serviceChain()
{
    if (vue.songMode.load() || banqueMotifs.chain.size() < 2) return;
    finaliseBasculeChanson(false);
    sequencer.segmentLength.store(nextSegmentLength());
    const int previousCounter = banqueMotifs.chainLastSegment;
    // The counter is taken before the running check, so segments crossed while stopped never count
    // later.
    banqueMotifs.chainLastSegment = sequencer.segmentCounter.load();
    if (!sequencer.running.load() || !sequencer.anchorShared.load()) return;

    // chainPending is an entry asked for. chainAtTarget true means that entry already played and
    // waits for a segment crossing. False means a switch was requested and is settled once
    // songSwitch is no longer pending.
    int i = banqueMotifs.chainPending >= 0 ? banqueMotifs.chainPending : banqueMotifs.chainPosition;
    if (banqueMotifs.chainPending >= 0)
    {
        if (!banqueMotifs.chainAtTarget)
        {
            if (banqueMotifs.songSwitch.pending) return;
            if (vue.currentPattern.load() != banqueMotifs.chain[(size_t)i]) banqueMotifs.chainPending = -1;
        }
        else if (banqueMotifs.chainLastSegment == previousCounter)
        {
            banqueMotifs.chainLastSegment = previousCounter;
            return;
        }
        banqueMotifs.chainPosition = i;
        banqueMotifs.chainPending = -1;
    }
    // The chain wraps: in [3, 5, 7] at position 2, k is 0 and the next pattern is 3.
    const int k = (i + 1) % (int)banqueMotifs.chain.size();
    const int next = banqueMotifs.chain[(size_t)k];
    // When the next entry already plays, no switch is needed; the position moves at the next
    // segment crossing.
    if (next == vue.currentPattern.load())
    {
        banqueMotifs.chainPending = k;
        banqueMotifs.chainAtTarget = true;
        return;
    }
    if (!sequencer.peutBasculerAuSegment()) return;
    if (basculeVersMotif(next, true))
    {
        banqueMotifs.chainPending = k;
        banqueMotifs.chainAtTarget = false;
        // A switch that was accepted also moves the pattern selector, so the parameter shows the
        // chain's pattern.
        if (auto* p = tree->getParameter(ParamIds::patternSelect))
            p->setValueNotifyingHost(p->convertTo0to1((float)next));
    }
}

} // namespace ulvex
