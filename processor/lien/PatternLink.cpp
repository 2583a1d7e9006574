/*
 * Runs the link. Starting binds a loopback UDP socket on a port the system picks, advertises it in
 * a port file named by process id and a random identity, and starts a thread that stores what
 * accepted datagrams say in atomics. Sending writes one datagram to each port found in other
 * instances' files, deleting files of dead processes and skipping ports this user's sockets do not
 * hold. Stopping shuts the socket to wake the thread, then removes the port file.
 */
#include "PatternLink.h"
#include "Pairs.h"

#include "pelmar/fichiers/EcritureSure.h"
#include "sequencer/Sequencer.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace ulvex::lien
{

bool processusExiste(int pid)
{
    if (pid <= 0) return false;
    // EPERM means the process exists but belongs to someone we may not signal.
    return ::kill((pid_t)pid, 0) == 0 || errno == EPERM;
}

PatternLink::PatternLink() : juce::Thread("ULVEX link") {}

PatternLink::~PatternLink()
{
    arreter();
}

juce::File PatternLink::dossierParDefaut()
{
    // The session's runtime folder (private to the user, emptied at logout) when there is one:
    // every instance of the user meets there whatever its other folders say.
    const auto runtime = juce::SystemStats::getEnvironmentVariable("XDG_RUNTIME_DIR", {});
    // A relative or missing runtime folder falls back to application data.
    if (juce::File::isAbsolutePath(runtime) && juce::File(runtime).isDirectory())
        return juce::File(runtime).getChildFile("Pelmar Audio").getChildFile("Link");
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("Pelmar Audio")
        .getChildFile("Link");
}

bool PatternLink::demarrer()
{
    if (actif()) return true;
    auto s = std::make_unique<juce::DatagramSocket>(false);
    // Port 0 asks the system for a free port.
    if (!s->bindToPort(0, "127.0.0.1") || s->getBoundPort() <= 0) return false;

    // A new identity each start: datagrams of an earlier run are never taken for our own.
    uint64_t id = 0;
    // Zero is drawn again, so a running link never has the initial identity.
    while (id == 0)
        id = (uint64_t)juce::Random::getSystemRandom().nextInt64();
    if (!dossier.createDirectory()) return false;
    // For example "4242-3fa9.port"; portDe reads the process id from the part before "-".
    const auto nom = juce::String((int)::getpid()) + "-" + identiteHex(id) + ".port";
    const auto fichier = dossier.getChildFile(nom);
    if (!pelmar::ecritTexte(fichier, juce::String(s->getBoundPort()) + "\r\n")) return false;

    // State is stored only after every step succeeded, so a failure leaves actif() false.
    socket = std::move(s);
    fichierPort = fichier;
    identite.store(id);
    port.store(socket->getBoundPort());
    startThread();
    return true;
}

void PatternLink::arreter()
{
    if (!actif() && socket == nullptr) return;
    signalThreadShouldExit();
    // Shutting the socket makes waitUntilReady return a negative value and ends the loop;
    // stopThread then waits up to a second.
    socket->shutdown(); // wakes the wait
    stopThread(1000);
    socket.reset();
    fichierPort.deleteFile();
    fichierPort = juce::File();
    port.store(0);
}

void PatternLink::run()
{
    char tampon[kTailleMax + 1];
    while (!threadShouldExit())
    {
        const int pret = socket->waitUntilReady(true, 100);
        // Negative also ends the loop after arreter shuts the socket.
        if (pret < 0) break; // the socket was shut down
        if (pret == 0) continue;
        const int lus = socket->read(tampon, kTailleMax, false);
        if (lus < 0) break;
        if (lus > 0) recoit(tampon, lus);
    }
}

void PatternLink::recoit(const char* data, int taille)
{
    const auto m =
        lisDatagramme(data, (size_t)taille, identite.load(), tempoMin, tempoMax, seq::Sequencer::nowNs());
    if (!m.has_value()) return;
    ++datagrammesLus;
    switch (m->genre)
    {
    case Genre::motif:
        motifRecu.store((int)m->valeur);
        break;
    case Genre::lecture:
    case Genre::arret:
    {
        const bool play = m->genre == Genre::lecture;
        const int64_t depart = play ? (int64_t)m->valeur : 0;
        departRecu.store(depart);
        transportRecu.store(play ? 1 : 0);
        if (rappelTransport) rappelTransport(play, depart);
        break;
    }
    case Genre::tempo:
        if (m->valeur > 0.0) tempoRecu.store(m->valeur);
        // The last tempo accepted from any peer, touched only on this thread.
        dernierTempoEntendu = m->valeur;
        break;
    case Genre::barre:
        // The tempo is stored before the bar time, so a reader that sees a new bar already finds
        // its tempo.
        tempoDeLaBarre.store(dernierTempoEntendu);
        barreRecue.store((int64_t)m->valeur);
        break;
    }
}

int PatternLink::portDe(const juce::File& fichier)
{
    // Our own file and files outside the link folder are never used.
    if (fichier == fichierPort || fichier.getParentDirectory() != dossier) return 0;
    const auto nom = fichier.getFileNameWithoutExtension().upToFirstOccurrenceOf("-", false, false);
    int pid = 0;
    // At most nine digits, so the value fits in an int.
    if (nom.isNotEmpty() && nom.length() <= 9 && nom.containsOnly("0123456789")) pid = nom.getIntValue();
    if (pid <= 0 || !processusExiste(pid))
    {
        // A missing process id counts as stale too, so such a file is deleted as well.
        fichier.deleteFile(); // stale: its process is gone, or it never named one
        return 0;
    }
    if (!processusDeLUtilisateur(pid)) return 0; // a process of someone else's
    const int p = lisFichierPort(fichier);
    // A file naming our own port is skipped as well.
    return p != port.load() ? p : 0;
}

int PatternLink::envoyerLigne(Genre genre, double valeur)
{
    if (!actif()) return 0;
    const auto texte = composeDatagramme(genre, valeur, identite.load());
    const auto utf8 = texte.toRawUTF8();
    const int taille = (int)texte.getNumBytesAsUTF8();
    // Only ports our own user's sockets hold, and a bounded number of them.
    const auto nos = portsUdpDeLUtilisateur();
    int envoyes = 0, pairs = 0;
    for (const auto& f : dossier.findChildFiles(juce::File::findFiles, false, "*.port"))
    {
        const int p = portDe(f);
        if (p <= 0 || (nos.has_value() && nos->count(p) == 0)) continue;
        // Only files that passed the filters count, so the 65th peer ends the sending.
        if (++pairs > kPairsMax) break;
        // A datagram counts as sent only when all its bytes were written.
        if (socket->write("127.0.0.1", p, utf8, taille) == taille) ++envoyes;
    }
    return envoyes;
}

int PatternLink::envoyerTransport(bool play, int64_t depart)
{
    // A start time below 1 is sent as 0, meaning none.
    if (play) return envoyerLigne(Genre::lecture, depart >= 1 ? (double)depart : 0.0);
    return envoyerLigne(Genre::arret, 0.0);
}

} // namespace ulvex::lien
