#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ulvex::ui
{

// The faceplate's own modes: which page the screen shows and what the keys are doing. The
// keys change them; the screen and the LEDs are drawn from them.
struct ModesEditeur
{
    // song view, its extra sub-page, and the cursor in it
    bool songView = false, songExtra = false;
    int songRow = 0, songScroll = 0, songColumn = 0;
    // sample page (DP-DRUMS tracks) and its selected sound
    bool samplePage = false;
    int sampleSound = 0;
    // sound page: a list of entries from a source
    bool soundPage = false;
    juce::StringArray soundEntries;
    int soundSelected = -1, soundScroll = 0;
    juce::String soundSource;
    // the kit menu (0 machine, 1 assign, 2 output)
    bool globalMenu = false;
    int globalRow = 0;
    // scale page (0 length, 1 speed, 2 direction)
    bool scalePage = false;
    int scaleRow = 0;
    bool tempoPage = false;
    int bankView = -1; // the bank being chosen, or -1
    int bankHalf = 0;  // 0: banks A-D on the four bank keys, 1: E-H
    bool machineSelect = false;
    int machineUnderSelection = 0;
    int layerView = 0; // 0 none, 1 MUTE, 2 ACCENT, 3 SLIDE, 4 SWING
    int trigSelect = 0;
    bool muteMode = false;
    int heldStep = -1;
    uint64_t selectedSteps = 0;
    int shownPage = 0;
    int arpPosition = -1;     // the arpeggiator rhythm position being edited, or -1
    juce::String learningKey; // a faceplate control waiting for its MIDI key

    // FUNCTION: the latch (from the key, or from MIDI until it expires), a Shift-click held for
    // one key, and Shift itself when it is set to act as FUNCTION.
    bool fonctionLatch = false;
    uint32_t fonctionExpire = 0; // ms clock when the latch came from MIDI, else 0
    bool fonctionClic = false, shiftEstFonction = false, shiftTenu = false;
    bool commande = false; // Command held during the click

    // The step key being pressed and what the press is doing.
    int pasPresse = -1; // absolute step, or -1
    uint32_t pressionMs = 0;
    int glisseNotePas = -1, glisseNoteDepart = 60;
    int peintPas = -1;
    bool peintEtat = false;
    bool commandeALaPression = false;

    // The computer keyboard's octave (-4..4) and the last note pressed on it.
    int octave = 0;
    int derniereNoteClavier = -1;
    // Tap tempo: the last tap (ms) and the running tempo, 0 before the first interval.
    uint32_t tapMs = 0;
    double tapTempo = 0.0;
    juce::String message;
    int messageTicks = 0;
};

} // namespace ulvex::ui
