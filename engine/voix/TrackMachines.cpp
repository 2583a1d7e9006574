#include "engine/voix/Track.h"

namespace ulvex
{

Track::~Track()
{
    delete active;
}

void Track::installMachine(std::unique_ptr<Machine> m, int index)
{
    if (m && sampleRate > 0.0) m->prepare(sampleRate, maxBlock);
    delete active;
    active = new Envoi{std::move(m), index};
    pitchEnvoye = -1.0e6f;
    aRecalculer = true;
    installedIndex.store(index, std::memory_order_release);
}

std::unique_ptr<Machine> Track::requestMachine(std::unique_ptr<Machine> m, int index)
{
    auto displaced = pending.replace(std::make_unique<Envoi>(Envoi{std::move(m), index}));
    return displaced ? std::move(displaced->machine) : nullptr;
}

std::unique_ptr<Machine> Track::requestMachineDeferred(std::unique_ptr<Machine> m, int index)
{
    auto displaced = deferred.replace(std::make_unique<Envoi>(Envoi{std::move(m), index}));
    return displaced ? std::move(displaced->machine) : nullptr;
}

void Track::swapIn(Envoi* next)
{
    // The old machine waits in the retired slot for the message thread to delete it.
    Envoi* old = active;
    active = next;
    retired.exchange(old);
    env.setIdle();
    note = -1;
    deferredCut = false;
    pitchEnvoye = -1.0e6f;
    aRecalculer = true;
    installedIndex.store(next->index, std::memory_order_release);
}

void Track::beginBlock()
{
    // With the retired slot still occupied the swap waits a block, so nothing is ever dropped.
    if (pending.isEmpty() || !retired.isEmpty()) return;
    if (Envoi* next = pending.take()) swapIn(next);
}

bool Track::promoteDeferred()
{
    if (deferred.isEmpty() || !retired.isEmpty()) return false;
    Envoi* next = deferred.take();
    if (next == nullptr) return false;
    swapIn(next);
    return true;
}

void Track::collectRetired()
{
    retired.release();
}

} // namespace ulvex
