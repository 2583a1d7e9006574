#pragma once

#include <cstdint>
#include <optional>

namespace ulvex::seq
{

// What a clock tells the sequencer for one block: the host's play head, Link's, or none.
// Plain data, so the sequencer needs no plug-in framework and its tests need no fake host.
struct TeteLecture
{
    bool joue = false;
    std::optional<double> bpm;
    std::optional<double> ppq; // quarter notes
    std::optional<int64_t> hostTimeNs;
};

} // namespace ulvex::seq
