#pragma once

#include "engine/voix/Cells.h"
#include "processor/parametres/ParamLayout.h"

#include <array>

namespace ulvex
{

// The shared sound: every value the current pattern does not lock.
struct SonCommun
{
    std::array<float, kNumParamSlots> valeurs{}; // normalised 0..1, by slot
    std::array<int, kNumTracks> machines{};
};

} // namespace ulvex
