/*
 * Turns sequencer events into sound on the kit's tracks. handleSeqEvent sends segment starts (kind
 * 2) to commenceSegment, arpeggiator tics to handleArpTic and note ends (kind 1) to noteOff; other
 * trigs pass through locks, slides and transposition to a note on or to the track's arpeggiator.
 * The state in arps is filled by trigs and read on each tic, and lastTrigNote/lastPlayedNote pair
 * a trig's note with the transposed note it played. The remaining methods read and write stored
 * patterns: the current pattern's index goes to the sequencer's snapshot, every other index to
 * banqueMotifs.
 */
#include "processor/PluginProcessor.h"

#include "engine/machines/MachineRegistry.h"

namespace ulvex
{

namespace
{
// A sliding step's locks glide to the same locks of the next trig that holds them, over the steps
// between; valeurDe gives the normalised value a lock plays (following the knob when relative).
template <typename ValeurDe>
void lanceGlissements(Track& voice, const seq::Track& track, const seq::Step& step, int stepIndex,
                      double perStep, ValeurDe&& valeurDe)
{
    // The length is clamped to at least 1, so the modulo below never divides by zero. Because d
    // runs up to len, the search wraps round to the sliding step itself (d == len) when no other
    // step holds the lock.
    const int len = juce::jlimit(1, seq::kMaxSteps, (int)track.longueur);
    // Only the first lockCount locks are live, capped at kMaxLocks.
    for (int i = 0; i < std::min<int>(step.lockCount, seq::kMaxLocks); ++i)
    {
        const auto& lock = step.locks[(size_t)i];
        for (int d = 1; d <= len; ++d)
        {
            // Wraps past the track's end: with len 16, stepIndex 14 and d 3, the next step is 1.
            const auto& next = track.steps[(size_t)((stepIndex + d) % len)];
            // A step that is off counts as not holding the lock, so the search goes past it.
            const seq::Lock* target = next.on ? next.lockFor(lock.cible) : nullptr;
            if (target == nullptr) continue;
            // The slide lasts d steps, in samples: d = 3 at 5512.5 samples a step gives
            // lround(16537.5) = 16538.
            voice.startSlide(lock.cible, valeurDe(*target), (int)std::lround(d * perStep));
            // Only the nearest trig that holds the lock is used.
            break;
        }
    }
}
} // namespace

// A row's tempo is applied only when it has one and the host gives no tempo (hostTempo at or below
// 1). Its mutes replace the kit's mute mask on every segment, new pattern or not.
void UlvexAudioProcessor::commenceSegment(const seq::Event& e)
{
    if (e.tempoLigne > 0.0f && vue.hostTempo.load(std::memory_order_relaxed) <= 1.0f)
        for (auto& t : kit.tracks)
            t.setTempo(e.tempoLigne);
    kit.muteMask.store(e.mutesLigne, std::memory_order_relaxed);
    // The steps below run only when the segment starts a new pattern.
    if (!e.nouveauMotif || e.motif == nullptr) return;
    // A new pattern brings its scene, its waiting machines and its mutes, and ends held notes.
    transposeLock.fill(0);
    for (auto& t : kit.tracks)
        t.coupeReporte();
    appliqueSceneAudio(*e.motif);
    for (auto& t : kit.tracks)
        t.promoteDeferred();
    // Bit t of the pattern's mutes sets track t's mute, so mutes 0b101 mutes tracks 0 and 2.
    for (int t = 0; t < kNumTracks; ++t)
        kit.muted[(size_t)t].store((e.motif->mutes >> t) & 1u);
}

void UlvexAudioProcessor::handleSeqEvent(const seq::Event& e)
{
    if (e.kind == 2)
    {
        commenceSegment(e);
        return;
    }
    // Segment events are handled before this check, so they need no valid track.
    if (e.track < 0 || e.track >= kNumTracks) return;
    const int t = e.track;
    if (e.arpTick)
    {
        // A tic uses the pattern the event carries, else the one playing.
        handleArpTic(t, e.motif != nullptr ? e.motif : sequencer.playing());
        return;
    }
    // Kind 0 trigs have their touched locks captured even when held live notes then stop the trig
    // from playing.
    if (e.kind == 0) enregistreur.captureVerrousTouches(t, e.stepIndex);
    // Live playing takes the track over.
    if (entreeMidi.heldNotes[(size_t)t].any()) return;

    auto& voice = kit.tracks[(size_t)t];
    // A trig keeps to the pattern it came from, even when a song segment changed it in this block.
    const seq::Pattern* pattern = e.motif != nullptr ? e.motif : sequencer.playing();
    const bool arpOn = pattern != nullptr && pattern->tracks[(size_t)t].arp.mode != 0;

    if (e.kind == 1)
    {
        // An end for the last trig's note releases the note that trig really played after
        // transposition. For example, trig 60 played as 63 is ended by releasing 63. Any other
        // note is released as given.
        const int note = e.note == lastTrigNote[(size_t)t] ? lastPlayedNote[(size_t)t] : e.note;
        if (arpOn)
        {
            // A note is released only when retire returns one; a negative result means nothing to
            // release.
            const int off = arps[(size_t)t].retire(note, pattern->tracks[(size_t)t].arp.mode);
            if (off >= 0) voice.noteOff(off, false);
        }
        else
            voice.noteOff(note, e.gateEnd);
        return;
    }

    const seq::Step* step = e.step;
    if (step == nullptr || step->mute || pattern == nullptr) return;
    // Accent raises velocity by 35%, capped at 1: 0.6 becomes 0.81 and 0.8 becomes 1.0 (1.08
    // clamped).
    const float velocity = step->accent ? std::min(1.0f, e.velocity * 1.35f) : e.velocity;
    voice.applyStepLocks(step);

    // A slide needs at least one lock; each target value comes from valeurJouee for this track.
    if (step->slide && step->lockCount > 0)
        lanceGlissements(voice, pattern->tracks[(size_t)t], *step, e.stepIndex, sequencer.samplesPerStep(t),
                         [this, t](const seq::Lock& lock) { return valeurJouee(t, lock); });

    // The track's own transposition always applies. For the machine at drumMachineIndex, the
    // pattern's and the row's transpositions are left out.
    int transposition = pattern->tracks[(size_t)t].transp;
    // The song row's transposition as the sequencer took it with the row (0 outside song mode), so
    // that the row's first trig already plays with it.
    if (voice.machineIndex() != drumMachineIndex) transposition += pattern->transp + e.transpLigne;
    // The lock stays for later trigs until another trnOn step replaces it or commenceSegment
    // clears it for a new pattern.
    if (step->trnOn) transposeLock[(size_t)t] = step->trn;
    // Example: track 2, pattern 0, row 1, lock 3 and note 60 play 66. The sum is clamped to
    // 0..127.
    const int played = juce::jlimit(0, 127, transposition + transposeLock[(size_t)t] + e.note);

    // Only trigs with amp become the track's last trig, and only those enter the arpeggiator.
    if (step->amp)
    {
        lastTrigNote[(size_t)t] = e.note;
        lastPlayedNote[(size_t)t] = played;
    }
    if (step->amp && arpOn)
    {
        // The arpeggiator sounds the note on its own tics, so no note on is sent here.
        arps[(size_t)t].noteOn(played, pattern->tracks[(size_t)t].arp.mode);
        return;
    }
    voice.noteOn(played, velocity, step->amp, step->filtre, step->lfo);
}

void UlvexAudioProcessor::handleArpTic(int track, const seq::Pattern* pattern)
{
    if (pattern == nullptr || track < 0 || track >= kNumTracks) return;
    const auto& settings = pattern->tracks[(size_t)track].arp;
    auto& arp = arps[(size_t)track];
    // When the arp is off, empty or not started, the display's rhythm position is cleared to 0 and
    // nothing plays.
    if (settings.mode == 0 || arp.count == 0 || !arp.started)
    {
        vue.arpRythme[(size_t)track].store(0, std::memory_order_relaxed);
        return;
    }
    const int position = arp.prochainePositionRythme(settings);
    // The display gets the position plus one, keeping 0 for none.
    vue.arpRythme[(size_t)track].store(position + 1, std::memory_order_relaxed);
    if (!settings.coupes[(size_t)position]) return; // a rest: the last note keeps sounding
    // The arp's next note plus this position's offset, clamped to 0..127.
    const int note = juce::jlimit(0, 127, arp.prochaineNote(settings) + settings.decal[(size_t)position]);
    // Only the arp's first note forces the amp, filter and LFO retrigs. Later notes retrig each of
    // them only when tamp, tflt or tlfo is set.
    const bool first = !arp.firstNotePlayed;
    arp.firstNotePlayed = true;
    kit.tracks[(size_t)track].noteOn(note, kVelociteArp, first || settings.tamp, first || settings.tflt,
                                     first || settings.tlfo);
    arp.sounding = note;
}

void UlvexAudioProcessor::appliqueSceneAudio(const seq::Pattern& pattern)
{
    for (int s = 0; s < kNumParamSlots; ++s)
    {
        const auto& entry = slots[(size_t)s];
        // Only slots marked in the scene mask and bound to both a parameter and a raw value are
        // written, converted from 0..1 to the parameter's range.
        if (pattern.sceneMask.test(s) && entry.param != nullptr && entry.raw != nullptr)
            entry.raw->store(entry.param->convertFrom0to1(pattern.sceneValues[(size_t)s]));
    }
}

bool UlvexAudioProcessor::patternHasContent(int index) const
{
    // An out-of-range index is clamped to the nearest pattern.
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    // The current index is answered from the sequencer's snapshot, every other index from the
    // bank.
    if (index == vue.currentPattern.load()) return !sequencer.snapshot()->empty();
    return !banqueMotifs.motifs[(size_t)index].empty();
}

seq::Pattern UlvexAudioProcessor::motifStocke(int index) const
{
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    if (index != vue.currentPattern.load()) return banqueMotifs.at(index);
    // The current pattern is copied from the snapshot with its runtime state cleared, matching the
    // form setPatternAt stores in the bank.
    auto p = *sequencer.snapshot();
    p.clearRuntime();
    return p;
}

void UlvexAudioProcessor::setPatternAt(int index, const seq::Pattern& pattern)
{
    index = juce::jlimit(0, seq::kNumPatterns - 1, index);
    // A pending song switch or waiting pattern aimed at this index is settled or cancelled before
    // the slot is overwritten.
    if (banqueMotifs.songSwitch.pending && banqueMotifs.songSwitch.to == index) soldeBasculeChanson();
    if (banqueMotifs.waitingIndex == index) annuleAttente();
    auto& stored = banqueMotifs.motifs[(size_t)index];
    stored = pattern;
    stored.clearRuntime();
    seq::clampPattern(stored);
    // The change is signalled whether or not the pattern is playing.
    suiviModifs.signale();
    // Only the playing pattern's index goes on to replace the sequencer's pattern, its sound and
    // its mutes.
    if (index != vue.currentPattern.load()) return;
    // The sound that was playing goes back to the shared sound before the new pattern takes over.
    auto leaving = sequencer.snapshot();
    rangeSonDans(*leaving, shared);
    // The sequencer gets its own heap copy of the stored pattern.
    sequencer.installPattern(std::make_unique<seq::Pattern>(stored), true, false);
    poseSon(stored);
    for (int t = 0; t < kNumTracks; ++t)
        kit.muted[(size_t)t].store((stored.mutes >> t) & 1u);
}

} // namespace ulvex
