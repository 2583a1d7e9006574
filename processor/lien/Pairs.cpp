#include "Pairs.h"

#include "pelmar/fichiers/LectureSure.h"

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace ulvex::lien
{

std::optional<std::set<int>> portsUdpDeLUtilisateur()
{
    juce::MemoryBlock table;
    if (pelmar::litFichier(juce::File("/proc/net/udp"), 8 * 1024 * 1024, table) != pelmar::Lecture::faite)
        return std::nullopt;
    // "sl local_address rem_address st tx_queue rx_queue tr tm->when retrnsmt uid ...", the address
    // as hex IP (host order bytes) ":" hex port.
    std::set<int> ports;
    const auto uid = (juce::int64)::getuid();
    auto lignes = juce::StringArray::fromLines(table.toString());
    lignes.remove(0);
    for (const auto& ligne : lignes)
    {
        auto champs = juce::StringArray::fromTokens(ligne, " ", "");
        champs.removeEmptyStrings(); // columns are aligned with runs of blanks
        if (champs.size() < 8) continue;
        const auto adresse = champs[1];
        if (!adresse.startsWithIgnoreCase("0100007F:")) continue;
        if (champs[7].getLargeIntValue() != uid || !champs[7].containsOnly("0123456789")) continue;
        ports.insert(adresse.fromFirstOccurrenceOf(":", false, false).getHexValue32());
    }
    return ports;
}

bool processusDeLUtilisateur(int pid)
{
    if (pid <= 0) return false;
    struct stat s
    {
    };
    const auto chemin = "/proc/" + juce::String(pid);
    if (::stat(chemin.toRawUTF8(), &s) == 0) return s.st_uid == ::getuid();
    // Without the process table, existence is what can be known.
    return ::kill((pid_t)pid, 0) == 0;
}

} // namespace ulvex::lien
