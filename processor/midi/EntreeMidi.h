#pragma once

#include "engine/kit/Kit.h"
#include "pelmar/concurrence/NoteSet.h"
#include "processor/EtatPublie.h"
#include "processor/midi/KeyboardQueue.h"
#include "sequencer/Arp.h"
#include "sequencer/Sequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace ulvex
{

// Where incoming MIDI goes (audio thread): controllers to the learn slots, notes through the
// capture, the held-note table, live recording and the arpeggiators to the tracks. The atomics
// below are what the other threads read.
class EntreeMidi
{
public:
    static constexpr int kNumLearnSlots = EtatPublie::kNumLearnSlots;

    EntreeMidi(EtatPublie& vue, seq::Sequencer& sequencer, Kit& kit, std::array<seq::Arp, kNumTracks>& arps);

    void handleMidi(const juce::MidiMessage& message, bool fromKeyboard);
    // Every key is let go: the held notes and the arpeggiators' keys are forgotten.
    void oublieNotesTenues();
    // The last note played on a track, or -1.
    int derniereNote(int track) const;
    void oublieDernieresNotes();

    // Learn slots: each slot's pending value (-1 for none), and the presses and releases of the
    // switch slots.
    std::array<std::atomic<float>, kNumLearnSlots> learnValues{};
    std::array<std::atomic<int>, kNumLearnSlots> learnPresses{}, learnReleases{};
    // Note capture: while armed, the next note is taken instead of played.
    std::atomic<bool> noteCaptureArmed{false};
    std::atomic<int> capturedNote{-1};
    std::array<NoteSet, kNumTracks> heldNotes;
    std::array<NoteSet, kNumTracks> arpKeys;
    RecQueue recQueue;

private:
    // The steps of handleMidi, in their order.
    void routeControleur(const juce::MidiMessage& message);
    bool captureNote(int channel, int note, bool noteOn);
    void noteNoteTenue(int track, int note, bool noteOn);
    void enregistreNote(int track, int note, bool noteOn, float velocity);
    bool confieALArpege(int track, int note, bool noteOn);
    void joueNote(int track, int note, bool noteOn, float velocity);

    EtatPublie& vue;
    seq::Sequencer& sequencer;
    Kit& kit;
    std::array<seq::Arp, kNumTracks>& arps;

    std::array<NoteSet, 16> capturedNotes;
    std::array<bool, kNumLearnSlots> learnSwitches{};
    std::array<std::atomic<int>, kNumTracks> lastNote{}; // note + 1, 0 for none
};

} // namespace ulvex
