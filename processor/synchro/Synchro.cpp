#include "Synchro.h"

namespace ulvex
{

std::optional<seq::TeteLecture> Synchro::choisisTeteLecture(juce::AudioPlayHead* hote,
                                                            seq::Sequencer& sequencer, EtatPublie& vue)
{
    sequencer.linkDrives = false;
    if (hote == nullptr) return std::nullopt;
    const auto position = hote->getPosition();
    if (!position.hasValue()) return std::nullopt;

    seq::TeteLecture tete;
    tete.joue = position->getIsPlaying();
    if (const auto bpm = position->getBpm())
    {
        tete.bpm = *bpm;
        vue.hostTempo.store((float)*bpm, std::memory_order_relaxed);
    }
    if (const auto ppq = position->getPpqPosition()) tete.ppq = *ppq;
    if (const auto ns = position->getHostTimeNs()) tete.hostTimeNs = (int64_t)*ns;
    return tete;
}

} // namespace ulvex
