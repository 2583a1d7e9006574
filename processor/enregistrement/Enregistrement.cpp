/*
 * Live recording in two halves. The audio thread turns touched knobs into lock events on the
 * queue. The service tick drains the queue into one copy of the playing pattern, writes notes and
 * locks, and installs it as one undoable gesture. Locks are written with a pending reference, and
 * finaliseReferences resolves them once their knob has rested. The per-track note state and the
 * pending flag in etat carry over from tick to tick.
 */
#include "processor/enregistrement/Enregistrement.h"

#include "engine/voix/Cells.h"

#include <juce_core/juce_core.h>

namespace ulvex
{

void Enregistrement::active(bool on)
{
    b.vue.liveRecording.store(on);
    if (on)
    {
        b.sequencer.recArme.store(1);
        return;
    }
    // Clearing on stop keeps knobs touched while not recording from becoming locks at the next
    // recording.
    for (auto& mask : b.vue.touchedMask)
        mask.store(0);
}

void Enregistrement::captureVerrousTouches(int track, int step)
{
    if (!b.vue.liveRecording.load(std::memory_order_relaxed) || step < 0) return;
    // Taking and clearing in one exchange leaves any later touch for the track's next trig.
    uint64_t touched = b.vue.touchedMask[(size_t)track].exchange(0, std::memory_order_relaxed);
    while (touched != 0)
    {
        const int target = __builtin_ctzll(touched);
        // Lowest set bit first, then cleared: 0b1010 gives cell 1, then cell 3.
        touched &= touched - 1;
        if (target >= kNumCells) continue;
        RecEvent e;
        e.track = track;
        e.step = step;
        e.lock = true;
        e.target = target;
        e.value = b.knob(track, target);
        b.file.push(e); // a full queue drops the record
    }
}

namespace
{
void ecritNote(seq::Pattern& p, const RecEvent& e, EtatEnregistrement& etat)
{
    auto& track = p.tracks[(size_t)e.track];
    auto& step = track.steps[(size_t)e.step];
    // A note-on overwrites the step but keeps its length. A note-off only sets the gate length of
    // the step where its note started.
    const int note = juce::jlimit(0, 127, e.note);
    if (e.off)
    {
        const int start = etat.pasDeDepart[(size_t)e.track];
        const auto& first = track.steps[(size_t)juce::jlimit(0, seq::kMaxSteps - 1, start)];
        // The gate is closed only while the note is pending and the start step still holds that
        // same note.
        if (etat.notePendante[(size_t)e.track] && first.on &&
            first.note == etat.noteDeDepart[(size_t)e.track] && note == etat.noteDeDepart[(size_t)e.track])
        {
            // The gate runs from the start step to the release, round the end of the track.
            const int len = juce::jlimit(1, seq::kMaxSteps, (int)track.longueur);
            // With a track length of 16, a start at 14 and a release at 2: (16 + (-12 % 16)) % 16
            // = 4 steps. A release on the start step gives 0, which becomes 1.
            const int span = ((len + (e.step - start) % len) % len);
            track.steps[(size_t)start].longueur = (uint8_t)juce::jlimit(1, 64, span == 0 ? 1 : span);
            etat.notePendante[(size_t)e.track] = false;
        }
        return;
    }
    const uint8_t longueur = step.longueur;
    step = seq::Step{};
    step.on = true;
    step.note = (uint8_t)note;
    step.vel = juce::jlimit(0.0f, 1.0f, e.velocity);
    step.longueur = longueur;
    etat.notePendante[(size_t)e.track] = true;
    etat.pasDeDepart[(size_t)e.track] = e.step;
    etat.noteDeDepart[(size_t)e.track] = note;
}
} // namespace

void Enregistrement::service()
{
    std::unique_ptr<seq::Pattern> copy;
    bool wrote = false;
    b.file.drain(
        [&](const RecEvent& e)
        {
            // The snapshot is taken at the first event, so an empty queue copies nothing.
            if (copy == nullptr) copy = b.sequencer.snapshot();
            if (e.track < 0 || e.track >= kNumTracks || e.step < 0) return;
            // Events past the track's current length are dropped.
            if (e.step >= juce::jlimit(1, seq::kMaxSteps, (int)copy->tracks[(size_t)e.track].longueur))
                return;
            wrote = true;
            if (e.lock)
            {
                if (e.target < 0 || e.target >= kNumCells) return;
                // The pending reference makes the lock play as absolute until finaliseReferences
                // sets its reference.
                copy->tracks[(size_t)e.track].steps[(size_t)e.step].setLock(e.target, e.value, kRefEnAttente);
                etat.referencesPendantes = true;
                return;
            }
            ecritNote(*copy, e, etat);
        });
    const uint32_t now = juce::Time::getMillisecondCounter();
    if (wrote)
    {
        b.marqueGeste(); // played notes are the user's edit, to undo like any other
        b.sequencer.installPattern(std::move(copy), false, false);
        etat.dernierEnregistrementMs = now;
    }
    // This runs on every tick, even with nothing written, so resting knobs still resolve.
    finaliseReferences(now);
}

void Enregistrement::finaliseReferences(uint32_t nowMs)
{
    const bool live = b.vue.liveRecording.load();
    const int motif = b.vue.currentPattern.load();
    const bool motifChange = etat.dernierMotif >= 0 && motif != etat.dernierMotif;
    etat.dernierMotif = motif;
    if (!live && !etat.referencesPendantes && !motifChange) return;
    // Once recording stops or the pattern changes, every pending lock is resolved whether or not
    // its knob has rested.
    const bool tout = !live || motifChange;

    const auto* playing = b.sequencer.latest();
    if (playing == nullptr) return;
    auto repose = [&](int track, int target)
    {
        const uint32_t touched = b.vue.touchTime[(size_t)track][(size_t)target].load();
        // Unsigned subtraction stays correct across counter wraparound.
        return nowMs - touched >= kReposMs;
    };
    // The first pass only reads the playing pattern, so no edit is made unless some lock is ready.
    // A knob still moving keeps referencesPendantes set for the next tick.
    bool enMouvement = false, aRegler = false;
    for (int t = 0; t < kNumTracks; ++t)
        for (const auto& step : playing->tracks[(size_t)t].steps)
            for (int i = 0; i < std::min<int>(step.lockCount, seq::kMaxLocks); ++i)
            {
                const auto& lock = step.locks[(size_t)i];
                if (lock.ref != kRefEnAttente || lock.cible >= kNumCells) continue;
                const bool rest = tout || repose(t, lock.cible);
                enMouvement = enMouvement || !rest;
                aRegler = aRegler || rest;
            }
    etat.referencesPendantes = enMouvement;
    if (!aRegler) return;

    b.editeMotif(
        [&](seq::Pattern& p)
        {
            bool changed = false;
            for (int t = 0; t < kNumTracks; ++t)
                for (auto& step : p.tracks[(size_t)t].steps)
                    for (int i = 0; i < std::min<int>(step.lockCount, seq::kMaxLocks); ++i)
                    {
                        auto& lock = step.locks[(size_t)i];
                        if (lock.ref != kRefEnAttente || lock.cible >= kNumCells) continue;
                        if (!tout && !repose(t, lock.cible)) continue;
                        const float knob = b.knob(t, lock.cible);
                        // The knob's current value becomes the reference, for example 0.5 gives
                        // lround(63.5) = 64.
                        lock.ref = (uint8_t)juce::jlimit(0, 127, (int)std::lround(knob * 127.0f));
                        changed = true;
                    }
            return changed;
        });
}

} // namespace ulvex
