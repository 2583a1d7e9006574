#pragma once

#include "engine/voix/Cells.h"

#include <array>
#include <atomic>

namespace ulvex
{

// One track's raw parameter values, bound once by the processor and read by the
// track once per block. A null entry means the parameter is absent.
struct TrackParams
{
    using Raw = std::atomic<float>*;

    std::array<Raw, 8> machine{};
    Raw atk{}, hold{}, dec{}, rel{}, dist{}, vol{}, pan{}, port{}, lev{}, base{}, wdth{}, hpq{}, lpq{},
        fatk{}, fdec{}, bofs{}, wofs{}, eqf{}, eqg{}, srr{}, dtim{}, dsnd{}, dfb{}, dbas{}, dwid{};
    std::array<Raw, kNumCells> cells{};
    std::array<Raw, kNumAssigns> assigns{};
};

} // namespace ulvex
