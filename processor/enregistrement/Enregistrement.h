#pragma once

#include "sequencer/Emplacements.h"

#include <array>
#include <cstdint>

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

} // namespace ulvex
