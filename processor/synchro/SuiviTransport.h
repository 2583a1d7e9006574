#pragma once

#include "sequencer/TeteLecture.h"

#include <cstdint>
#include <optional>

namespace ulvex
{

// One position message of an LV2 host (time:Position), as it came: a field the host left out is
// unset. `frame` is the message's offset in its block.
struct MessagePosition
{
    int frame = 0;
    std::optional<double> vitesse, bpm, beat, barBeat, beatsPerBar, beatUnit;
    std::optional<int64_t> bar;
};

// Follows a host that tells its transport only when it changes (jalv, Ardour): between messages the
// transport keeps playing at the last tempo, advanced by the samples rendered. A message takes
// effect at once: stop, relocation and tempo. The position comes from time:beat, or from
// time:bar and time:barBeat when a host sends no beat. Audio thread only.
class SuiviTransport
{
public:
    void prepare(double sampleRate);
    void recoit(const MessagePosition& m);
    // The play head of a block of n samples; the position then advances past it. tempoLocal paces
    // a host that never gave a tempo.
    seq::TeteLecture bloc(int n, double tempoLocal);
    bool aParle() const { return entendu; }

private:
    double noiresParEchantillon(double tempoLocal) const;

    double rate = 48000.0;
    bool entendu = false, joue = false;
    std::optional<double> bpm, noires; // noires: quarter notes at the next block's start
    double battementsParMesure = 4.0, uniteBattement = 4.0, dernierTempoLocal = 120.0;
};

} // namespace ulvex
