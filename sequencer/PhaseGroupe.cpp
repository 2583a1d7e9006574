#include "PhaseGroupe.h"

#include <algorithm>
#include <cmath>

namespace ulvex::seq
{

namespace
{
double pasParNs(double bpm)
{
    return bpm / 60.0 * 4.0 * 1e-9;
}
} // namespace

void PhaseGroupe::rejoins(int64_t barreNs, double tempo)
{
    if (barreNs == 0 || !(tempo > 0.0)) return;
    tempoRecu.store(tempo);
    barreRecue.store(barreNs);
}

double PhaseGroupe::rattrape(int64_t debutNs, double pos, double fenetre)
{
    if (const int64_t barre = barreRecue.exchange(0); barre != 0)
    {
        // How far past its bar line the member is at this block's start; we are ahead by the rest.
        const double membre = (double)(debutNs - barre) * pasParNs(tempoRecu.load());
        double avance = std::fmod(pos - membre, kPasParMesure);
        if (avance > kPasParMesure / 2.0)
            avance -= kPasParMesure;
        else if (avance <= -kPasParMesure / 2.0)
            avance += kPasParMesure;
        restant = -avance;
    }
    const double limite = 0.25 * std::max(0.0, fenetre);
    const double pas = std::clamp(restant, -limite, limite);
    restant -= pas;
    return pas;
}

void PhaseGroupe::publie(int64_t fin, double pos, double tempo)
{
    // A sequence lock: odd while written, so a reader retries rather than mix two blocks.
    version.fetch_add(1, std::memory_order_acq_rel);
    // Release stores paired with the reader's acquire loads: a reader that sees any of them sees
    // the odd version too, and retries.
    finNs.store(fin, std::memory_order_release);
    position.store(pos, std::memory_order_release);
    bpm.store(tempo, std::memory_order_release);
    version.fetch_add(1, std::memory_order_release);
}

std::optional<PhaseGroupe::Instantane> PhaseGroupe::derniere() const
{
    for (int essai = 0; essai < 8; ++essai)
    {
        const uint32_t avant = version.load(std::memory_order_acquire);
        if ((avant & 1u) != 0) continue;
        // Acquire loads: the version read after them cannot move before them.
        Instantane i{finNs.load(std::memory_order_acquire), position.load(std::memory_order_acquire),
                     bpm.load(std::memory_order_acquire)};
        if (version.load(std::memory_order_relaxed) != avant) continue;
        if (i.finNs == 0 || !(i.bpm > 0.0)) return std::nullopt;
        return i;
    }
    return std::nullopt;
}

int64_t PhaseGroupe::barreDe(const Instantane& i)
{
    const double dansLaMesure = std::fmod(std::max(0.0, i.position), kPasParMesure);
    return i.finNs - (int64_t)std::llround(dansLaMesure / pasParNs(i.bpm));
}

int64_t PhaseGroupe::barreSuivante(int64_t barreNs, double tempo, int64_t auPlusTot)
{
    const double mesureNs = kPasParMesure / pasParNs(tempo);
    const double mesures = std::ceil((double)(auPlusTot - barreNs) / mesureNs);
    return barreNs + (int64_t)std::llround(mesures * mesureNs);
}

} // namespace ulvex::seq
