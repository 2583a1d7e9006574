/*
 * Moves the processor between stored patterns, either at once or at a sequencer boundary. A
 * deferred switch hands the sequencer a copy prepared by prepareScene and records what is pending:
 * songSwitch for a song segment, waitingIndex for the pattern end. Later calls take back the
 * outgoing pattern with reprendMotifSortant, store it into its bank slot, then apply the new one
 * with becomeCurrent. A pending song switch is settled by soldeBasculeChanson, either cancelled or
 * completed, before another switch starts.
 */
#include "processor/PluginProcessor.h"

#include "engine/machines/MachineRegistry.h"

namespace ulvex
{

// The live parameter and machine values are captured into this copy before it is stored, so edits
// made while the pattern played are kept. An out-of-range index is clamped, not rejected.
void UlvexAudioProcessor::storeLeavingPattern(int index, seq::Pattern pattern)
{
    pattern.clearRuntime();
    rangeSonDans(pattern, shared);
    banqueMotifs.motifs[(size_t)juce::jlimit(0, seq::kNumPatterns - 1, index)] = pattern;
}

// Expects an index already in range, because callers clamp it. Bit t of mutes is track t's flag,
// so mutes 0b101 mutes tracks 0 and 2.
void UlvexAudioProcessor::becomeCurrent(int index)
{
    vue.currentPattern.store(index);
    const auto& p = banqueMotifs.motifs[(size_t)index];
    poseSon(p);
    for (int t = 0; t < kNumTracks; ++t)
        kit.muted[(size_t)t].store((p.mutes >> t) & 1u);
}

void UlvexAudioProcessor::prepareScene(seq::Pattern& next)
{
    next.sceneMask = {};
    const seq::Pattern* playing = sequencer.playing();
    // A slot joins the scene if either the next or the playing pattern locks it. Values locked
    // only by the outgoing pattern are therefore reset at the switch instead of lingering.
    for (int s = 0; s < kNumParamSlots; ++s)
    {
        const bool nextLocks = next.lockMask.test(s);
        if (!nextLocks && !(playing != nullptr && playing->lockMask.test(s))) continue;
        next.sceneMask.set(s);
        // The old pattern's locks go back to the shared sound.
        next.sceneValues[(size_t)s] = nextLocks ? next.lockValues[(size_t)s] : shared.valeurs[(size_t)s];
    }
    // Each track's machine follows the same rule. It is the next pattern's own machine, else the
    // shared machine when the playing pattern had overridden it, else the track's current machine.
    for (int t = 0; t < kNumTracks; ++t)
    {
        int machine = kit.tracks[(size_t)t].machineIndex();
        if ((next.machineMask >> t) & 1u)
            machine = next.machines[(size_t)t];
        else if (playing != nullptr && ((playing->machineMask >> t) & 1u))
            machine = shared.machines[(size_t)t];
        const int index = MachineRegistry::effective(machine);
        auto& track = kit.tracks[(size_t)t];
        // Tracks already on that machine, or unable to swap now, keep theirs. Otherwise the new
        // machine is built and prepared before being handed over as a deferred request.
        if (index == track.machineIndex() || !track.canSwap()) continue;
        auto m = fabriqueMachine(t, index);
        m->prepare(sampleRate, preparedBlockSize);
        track.requestMachineDeferred(std::move(m), index);
    }
}

bool UlvexAudioProcessor::basculeVersMotif(int index, bool atEnd)
{
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    // Any pending song switch is settled first, so its outgoing pattern is stored before this
    // switch begins.
    if (!soldeBasculeChanson()) return false;
    const int current = vue.currentPattern.load();
    // Immediate path: the sequencer's live pattern is stored into the current slot before the
    // chosen one is installed.
    if (!atEnd)
    {
        storeLeavingPattern(current, *sequencer.snapshot());
        becomeCurrent(index);
        sequencer.installPattern(std::make_unique<seq::Pattern>(banqueMotifs.motifs[(size_t)index]), true,
                                 false);
        return true;
    }
    if (index == current) return true;
    auto copy = std::make_unique<seq::Pattern>(banqueMotifs.motifs[(size_t)index]);
    prepareScene(*copy);
    copy->isPatternChange = true;
    // The record holds from, to, the longest track length and the segment count at the request.
    // finaliseBasculeChanson compares that count to tell whether the boundary has passed.
    banqueMotifs.songSwitch = {true, current, index, seq::largestTrackLength(*copy),
                               sequencer.segmentCounter.load()};
    sequencer.demandeBascule(std::move(copy), seq::Sequencer::Moment::Segment);
    return true;
}

bool UlvexAudioProcessor::finaliseBasculeChanson(bool force)
{
    if (!banqueMotifs.songSwitch.pending) return true;
    // Unforced, nothing completes until the segment counter has moved and the outgoing pattern
    // comes back. Forced, the target becomes current even with no outgoing pattern, in which case
    // nothing is stored.
    if (!force && sequencer.segmentCounter.load() == banqueMotifs.songSwitch.segmentAtRequest) return false;
    auto old = sequencer.reprendMotifSortant();
    if (old == nullptr && !force) return false;
    if (old != nullptr) storeLeavingPattern(banqueMotifs.songSwitch.from, *old);
    becomeCurrent(banqueMotifs.songSwitch.to);
    banqueMotifs.songSwitch = {};
    return true;
}

bool UlvexAudioProcessor::soldeBasculeChanson()
{
    if (!banqueMotifs.songSwitch.pending) return true;
    // If the boundary is not yet reached and the queued request can still be withdrawn, the switch
    // is abandoned and the machines queued by prepareScene are dropped. Otherwise it is completed
    // by force.
    if (sequencer.segmentCounter.load() == banqueMotifs.songSwitch.segmentAtRequest &&
        sequencer.retireDemande(seq::Sequencer::Moment::Segment) != nullptr)
    {
        cancelDeferredMachines();
        banqueMotifs.songSwitch = {};
        banqueMotifs.currentSongPattern = -1;
        return true;
    }
    return finaliseBasculeChanson(true);
}

void UlvexAudioProcessor::cancelDeferredMachines()
{
    for (auto& t : kit.tracks)
        t.cancelDeferred();
}

void UlvexAudioProcessor::finaliseBasculeSeq()
{
    // Handles only the pattern-end wait, and not while a song switch is pending. Until the
    // outgoing pattern comes back it does nothing, and it is retried on the next call.
    if (banqueMotifs.songSwitch.pending || banqueMotifs.waitingIndex < 0) return;
    auto old = sequencer.reprendMotifSortant();
    if (old == nullptr) return;
    storeLeavingPattern(vue.currentPattern.load(), *old);
    const int next = banqueMotifs.waitingIndex;
    banqueMotifs.waitingIndex = -1;
    banqueMotifs.waitingShared.store(-1);
    becomeCurrent(next);
}

void UlvexAudioProcessor::annuleAttente()
{
    sequencer.retireDemande(seq::Sequencer::Moment::FinDeMotif);
    cancelDeferredMachines();
    banqueMotifs.waitingIndex = -1;
    banqueMotifs.waitingShared.store(-1);
}

void UlvexAudioProcessor::servicePatternChanges()
{
    if (vue.songMode.load()) return;
    finaliseBasculeSeq();
    const int wanted = juce::jlimit(0, seq::kNumPatterns - 1, juce::roundToInt(patternSelectRaw->load()));
    // Still waiting for the pattern end; a different choice meanwhile replaces or cancels the wait.
    if (banqueMotifs.waitingIndex >= 0 && sequencer.demandeEnAttente(seq::Sequencer::Moment::FinDeMotif) &&
        wanted == banqueMotifs.waitingIndex)
        return;
    const int current = vue.currentPattern.load();
    const int target = banqueMotifs.songSwitch.pending ? banqueMotifs.songSwitch.to : current;
    if (wanted != target && !soldeBasculeChanson()) return;

    // JUMP (choice 1), a stopped sequencer or a chain of more than one pattern switches at once;
    // SEQ while running queues for the pattern end.
    const bool jump = juce::roundToInt(patternChangeRaw->load()) == 1;
    if (jump || !sequencer.running.load() || banqueMotifs.chain.size() > 1)
    {
        if (banqueMotifs.waitingIndex >= 0) annuleAttente();
        // A chain or song switch already heading for this pattern is left to land on its boundary.
        const int heading =
            banqueMotifs.songSwitch.pending ? banqueMotifs.songSwitch.to : vue.currentPattern.load();
        if (wanted != heading) basculeVersMotif(wanted, false);
        return;
    }
    // Example: while pattern 0 plays in SEQ, selecting 5 queues a copy of 5 and sets waitingIndex
    // to 5. Selecting 7 before the end withdraws that and queues 7, and selecting 0 just cancels
    // the wait.
    if (wanted == banqueMotifs.waitingIndex) return;
    if (banqueMotifs.waitingIndex >= 0) annuleAttente();
    if (wanted == vue.currentPattern.load()) return;
    auto copy = std::make_unique<seq::Pattern>(banqueMotifs.motifs[(size_t)wanted]);
    prepareScene(*copy);
    copy->isPatternChange = true;
    sequencer.demandeBascule(std::move(copy), seq::Sequencer::Moment::FinDeMotif);
    banqueMotifs.waitingIndex = wanted;
    banqueMotifs.waitingShared.store(wanted);
}

} // namespace ulvex
