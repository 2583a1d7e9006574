/*
 * Keeps a fixed table of up to 16 paths, each under 4096 bytes, that a signal handler deletes on
 * SIGINT, SIGTERM or SIGHUP. retiensAEffacer fills a free slot and oublieAEffacer releases
 * matching ones. The handler allocates nothing and only calls unlink and rmdir.
 */
#include "Interruption.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace ulvex::cli
{

namespace
{
constexpr int kPlaces = 16;
constexpr size_t kLongueur = 4096;

struct Place
{
    std::atomic<bool> pris{false};
    bool dossier = false;
    char chemin[kLongueur] = {};
};
Place places[kPlaces];

extern "C" void surInterruption(int signal)
{
    // Files first, then the folders that held them.
    for (const bool dossiers : {false, true})
        for (auto& p : places)
            if (p.pris.load() && p.dossier == dossiers)
            {
                if (dossiers)
                    ::rmdir(p.chemin);
                else
                    ::unlink(p.chemin);
            }
    // Restores the default action and raises the signal again, so the process still ends by that
    // signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace

void installeNettoyageSurInterruption()
{
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, surInterruption);
}

bool retiensAEffacer(const juce::File& path, bool dossier)
{
    const auto text = path.getFullPathName().toStdString();
    // A path that needs 4096 bytes or more, counting its terminator, is not registered.
    if (text.size() + 1 > kLongueur) return false;
    for (auto& p : places)
    {
        if (p.pris.load()) continue;
        // The path is copied in full before pris is set, so the handler never reads a slot that is
        // half written.
        std::memcpy(p.chemin, text.c_str(), text.size() + 1);
        p.dossier = dossier;
        p.pris.store(true);
        return true;
    }
    return false;
}

void oublieAEffacer(const juce::File& path)
{
    const auto text = path.getFullPathName().toStdString();
    for (auto& p : places)
        if (p.pris.load() && text == p.chemin) p.pris.store(false);
}

} // namespace ulvex::cli
