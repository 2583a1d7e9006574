#pragma once

#include "Controles.h"
#include "ModesEditeur.h"

#include "engine/voix/Cells.h"
#include "sequencer/Pattern.h"
#include "ui/lcd/Ecran.h"

#include <array>
#include <cstdint>

namespace ulvex
{
class InterfacePlaque;
}

namespace ulvex::ui::plaque
{

constexpr uint32_t kLedRed = 0xFFFF3A2A;
constexpr uint32_t kLedYellow = 0xFFD7F03C;
constexpr uint32_t kLedGreen = 0xFF4CD964;
constexpr uint32_t kDot = 0xFFF4F6F8;

// Everything the panel shows that can change, as of one tick.
struct EtatVivant
{
    lcd::Ecran ecran;
    std::array<uint32_t, kNumControls> leds{};
    std::array<float, kNumControls> knobs{};
    std::array<uint16_t, 16> marques{};
    juce::String tenu; // the control held with the mouse
    int flash = -1;
    uint32_t flashColour = 0;
    int survol = -1;
    int pasTenu = -1; // the held step's key on the shown page, or -1
    bool reloadSurvol = false, reloadPresse = false;
    bool fonction = false, fill = false, legendeClear = false;
    bool dark = true;
};

// What the LED rules read besides the processor.
struct EntreesLeds
{
    const ModesEditeur& modes;
    const seq::Pattern& motif;
    int track;
    uint32_t ms;                            // the millisecond clock
    std::array<int, kNumTracks> clignote{}; // ticks left of each track's trigger blink
};

void calculeLeds(EtatVivant& v, InterfacePlaque& p, const EntreesLeds& in);
void calculeStepLeds(EtatVivant& v, InterfacePlaque& p, const EntreesLeds& in);
// The knob indicators: the eight data knobs, the track level and the master.
void calculeKnobs(EtatVivant& v, InterfacePlaque& p, int track);
// The marks of the 16 step keys on the shown page.
void calculeMarques(EtatVivant& v, const ModesEditeur& m, const seq::Pattern& motif, int track, bool arpPage);
// A track's length in steps (1..64), and its count of 16-step pages (1..4).
int longueurPiste(const seq::Pattern& m, int track);
inline int pagesPiste(const seq::Pattern& m, int track)
{
    return (longueurPiste(m, track) + 15) / 16;
}
// The tempo LED's period in ms for a tempo (at least 20 BPM).
double periodeTempo(float bpm);

} // namespace ulvex::ui::plaque
