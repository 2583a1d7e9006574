#pragma once

#include "sequencer/Emplacements.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace ulvex
{

// What the processor publishes to the faceplate and the faceplate sets for the processor: the
// knob view, transport and song flags, the selected step and the learn slots. Every value is an
// atomic (or, for the learn names, message-thread data), so either side reads it at any time.
struct EtatPublie
{
    // The knob view: track, page, and -1 for a knob page, 0 and 1 the assignment tabs, 2 the
    // output page; the arpeggiator's and transposition's knob rows.
    std::atomic<int> uiTrack{0}, uiPage{0};
    std::atomic<int> uiMode{-1};
    std::atomic<bool> arpKnobs{false}, transpKnobs{false};
    // Faceplate flags the audio side reads: "all tracks", and FUNCTION held.
    std::atomic<bool> toutesPistes{false}, fonctionTenue{false};
    std::atomic<bool> liveRecording{false};
    // Knobs touched while recording: a bit per cell and the time of the touch.
    std::array<std::atomic<uint64_t>, kNumTracks> touchedMask{};
    std::array<std::array<std::atomic<uint32_t>, kNumCells>, kNumTracks> touchTime{};
    // Whether a faceplate was ever opened.
    std::atomic<bool> facadeCreee{false};

    std::atomic<bool> songMode{false}, songPlaying{false};
    std::atomic<int> currentPattern{0};
    // Whether the host gave each track's own output two channels.
    std::array<std::atomic<bool>, kNumTracks> trackBusActive{};
    // The tempo the play head last reported, 0 for none.
    std::atomic<float> hostTempo{0.0f};

    // The step selected on the faceplate (its locks are previewed by played notes), and the
    // note each track auditions.
    std::atomic<int> selectedStepTrack{-1}, selectedStep{-1};
    std::atomic<uint64_t> selection{0}; // the selected steps while a step is held
    std::array<std::atomic<int>, kNumTracks> auditionNote{};
    // Each arpeggiator's rhythm position at its last tick, plus one; 0 while it does not run.
    std::array<std::atomic<int>, kNumTracks> arpRythme{};

    // MIDI learn: slot armed for the next controller, the controller of each slot, and the
    // faceplate control of each switch slot.
    static constexpr int kNumLearnSlots = 112;
    static constexpr int kFirstSwitchSlot = 16; // slots from here count presses and releases
    std::atomic<int> learnArm{-1};
    std::array<std::atomic<int>, kNumLearnSlots> learnControllers{};
    std::array<juce::String, kNumLearnSlots - kFirstSwitchSlot> learnControlNames;
    // When a learned controller last moved a knob (millisecond counter), for the faceplate.
    std::atomic<uint32_t> activiteKnobsMidi{0};
};

} // namespace ulvex
