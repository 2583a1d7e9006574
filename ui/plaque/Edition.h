#pragma once

#include "engine/voix/Cells.h"
#include "sequencer/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace ulvex::ui::plaque
{

// The scope of an edit command.
enum Portee : int
{
    kNote = 0,
    kPage = 1,
    kPiste = 2,
    kMotif = 3
};
juce::String nomPortee(int portee);

// What the last copy took, and the one-level undo of the last paste or clear.
struct PressePapiers
{
    int portee = -1;
    seq::Step pas;
    std::array<seq::Step, 16> page{};
    std::array<float, kNumCells> cellules{};
    int machine = 0;
    std::unique_ptr<seq::Pattern> motif;

    struct Annulation
    {
        int portee = -1, cible = -1, piste = 0;
        bool utilisee = true, collage = false;
        bool effacement = false; // the copy was kept by a clear: the next clear there undoes it
        std::unique_ptr<seq::Pattern> avant;
        std::array<float, kNumCells> cellules{};
        int machine = 0;
    } annulation;
};

} // namespace ulvex::ui::plaque
