#pragma once

#include "processor/EtatPublie.h"
#include "processor/midi/KeyboardQueue.h"
#include "sequencer/Emplacements.h"
#include "sequencer/Sequencer.h"

#include <array>
#include <cstdint>
#include <functional>

namespace ulvex
{

// What live recording remembers between two service ticks (message thread).
struct EtatEnregistrement
{
    // The note each track is recording, from its note-on to its note-off.
    std::array<bool, kNumTracks> notePendante{};
    std::array<int, kNumTracks> pasDeDepart{}, noteDeDepart{};
    // Locks recorded whose reference waits for the knob to rest.
    bool referencesPendantes = false;
    int dernierMotif = -1;
    uint32_t dernierEnregistrementMs = 0;
};

// A lock recorded live plays as absolute until its knob rests; then it gets its reference.
constexpr uint8_t kRefEnAttente = 254;
// How long a knob must rest before the locks recorded from it turn relative.
constexpr uint32_t kReposMs = 350;

// Live recording: notes played and knobs turned while the sequencer plays, written into the
// playing pattern. The audio thread queues what it hears; the service tick writes it.
class Enregistrement
{
public:
    struct Branchements
    {
        EtatPublie& vue;
        seq::Sequencer& sequencer;
        RecQueue& file; // filled by the MIDI input and by captureVerrousTouches
        std::function<float(int track, int cellule)> knob; // a cell's knob, normalised
        std::function<void()> marqueGeste;
        std::function<bool(const std::function<bool(seq::Pattern&)>&)> editeMotif;
    };
    explicit Enregistrement(Branchements b) : b(std::move(b)) {}

    // Arming also arms the sequencer's recording; stopping forgets the knobs touched.
    void active(bool on);
    // Audio thread: the knobs touched since the track's last trig become locks of this step.
    void captureVerrousTouches(int track, int step);
    // Service tick: what was queued goes into the playing pattern, as one gesture to undo.
    void service();
    // Locks recorded from a knob get their reference once it has rested (all of them once
    // recording stops or the pattern changes).
    void finaliseReferences(uint32_t nowMs);

private:
    Branchements b;
    EtatEnregistrement etat;
};

} // namespace ulvex
