/*
 * Wraps one Ableton Link session: the message thread creates it on first enabling, joins or leaves
 * and asks for tempos, while the audio thread reads tempo and beat through the atomic pointer
 * pret, published only after the session exists.
 */
#include "LinkSync.h"

#include <ableton/Link.hpp>

#include <algorithm>
#include <chrono>

namespace ulvex
{

LinkSync::LinkSync() = default;

LinkSync::~LinkSync()
{
    // Cleared first so that capture finds no session from here on.
    pret.store(nullptr);
    if (link != nullptr) link->enable(false);
}

void LinkSync::prepare(double sampleRate, int blockSize)
{
    // Zero or negative values keep the previous setting.
    if (sampleRate > 0.0) rate.store(sampleRate);
    if (blockSize > 0) bloc.store(blockSize);
}

void LinkSync::setEnabled(bool on)
{
    if (on == actif.load()) return;
    if (on && link == nullptr)
    {
        link = std::make_unique<ableton::Link>(120.0);
        link->enableStartStopSync(false); // playing stays the local transport's decision
        pret.store(link.get());
    }
    actif.store(on);
    if (link != nullptr) link->enable(on);
}

int LinkSync::numPeers() const
{
    // Zero while switched off, even though the session object stays.
    return link != nullptr && actif.load() ? (int)link->numPeers() : 0;
}

void LinkSync::setTempo(double bpm)
{
    if (link == nullptr) return;
    auto etat = link->captureAppSessionState();
    etat.setTempo(std::clamp(bpm, 20.0, 999.0), link->clock().micros());
    link->commitAppSessionState(etat);
}

LinkSync::Capture LinkSync::capture() const
{
    auto* l = pret.load(std::memory_order_acquire);
    if (l == nullptr) return {};
    const auto etat = l->captureAudioSessionState();
    const int connue = latence.load(std::memory_order_relaxed);
    // Example: with unknown latency, 512-sample blocks at 48 kHz give a lead of 10667 µs.
    const int echantillons = connue >= 0 ? connue : bloc.load(std::memory_order_relaxed);
    const auto avance = std::chrono::microseconds(
        (long long)std::llround(echantillons * 1e6 / std::max(1.0, rate.load(std::memory_order_relaxed))));
    const auto quand = l->clock().micros() + avance;
    return {true, etat.tempo(), etat.beatAtTime(quand, 4.0)};
}

} // namespace ulvex
