#pragma once

// The instrument's dimensions and the parameter slot layout, defined once for the engine, the
// sequencer (pattern locks name slots) and the processor (the host parameters behind them).

namespace ulvex
{

constexpr int kNumTracks = 6;
constexpr int kNumPages = 7;
constexpr int kCellsPerPage = 8;
constexpr int kNumCells = kNumPages * kCellsPerPage; // 56 knob cells per track
constexpr int kNumAssigns = 14;                      // two assignments of seven values per track

// Slot = track * 56 + cell, then the six track levels, the kit level and the assignments.
constexpr int kSlotLev = kNumTracks * kNumCells;
constexpr int kSlotKitLev = kSlotLev + kNumTracks;
constexpr int kSlotAssign = kSlotKitLev + 1;
constexpr int kNumParamSlots = kSlotAssign + kNumTracks * kNumAssigns;

static_assert(kSlotLev == 336 && kSlotKitLev == 342 && kSlotAssign == 343 && kNumParamSlots == 427,
              "stored documents and locks name slots by these numbers");

} // namespace ulvex
