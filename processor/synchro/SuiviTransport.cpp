/*
 * Keeps a running transport for a host that reports position only on changes: each message
 * overwrites the fields it carries, and each block reads the position and then advances it at the
 * last known tempo.
 */
#include "SuiviTransport.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

namespace
{
bool fini(const std::optional<double>& v)
{
    return v.has_value() && std::isfinite(*v);
}
} // namespace

void SuiviTransport::prepare(double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
}

double SuiviTransport::noiresParEchantillon(double tempoLocal) const
{
    const double tempo = std::clamp(bpm.value_or(tempoLocal), 20.0, 300.0);
    // Example: 120 bpm at 48 kHz gives 1/24000 of a quarter note per sample.
    return tempo / 60.0 / rate;
}

void SuiviTransport::recoit(const MessagePosition& m)
{
    entendu = true;
    // Any nonzero speed, negative too, counts as playing.
    if (fini(m.vitesse)) joue = *m.vitesse != 0.0;
    if (fini(m.bpm) && *m.bpm > 0.0) bpm = *m.bpm;
    if (fini(m.beatsPerBar) && *m.beatsPerBar > 0.0) battementsParMesure = *m.beatsPerBar;
    if (fini(m.beatUnit) && *m.beatUnit > 0.0) uniteBattement = *m.beatUnit;

    // Beats count in the time signature's unit; the sequencer counts quarter notes.
    std::optional<double> battements;
    if (fini(m.beat))
        battements = *m.beat;
    else if (m.bar.has_value())
        battements = (double)*m.bar * battementsParMesure + (fini(m.barBeat) ? *m.barBeat : 0.0);
    if (!battements) return;
    // The message tells the position at its own frame: the block starts that many samples before.
    const double aSonEchantillon = *battements * 4.0 / uniteBattement;
    // The back-offset uses this message's tempo when it carried one.
    const double avant = joue ? std::max(0, m.frame) * noiresParEchantillon(dernierTempoLocal) : 0.0;
    noires = aSonEchantillon - avant;
}

seq::TeteLecture SuiviTransport::bloc(int n, double tempoLocal)
{
    dernierTempoLocal = tempoLocal;
    seq::TeteLecture t;
    t.joue = joue;
    t.bpm = bpm;
    t.ppq = noires;
    // The position stays put while stopped or before any position was heard.
    if (joue && noires) *noires += n * noiresParEchantillon(tempoLocal);
    return t;
}

} // namespace ulvex
