#pragma once

#include "processor/lien/Datagramme.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ulvex::lien
{

// Instances on one computer following each other: pattern, tempo and the local transport go out
// as text datagrams on the loopback interface to every port file found in the link folder. Sends
// happen on the message thread; the thread "ULVEX link" only receives, writes the atomics below
// and calls the transport callback.
class PatternLink : private juce::Thread
{
public:
    PatternLink();
    ~PatternLink() override;

    // The link folder: application data / "Application Support" / "Pelmar Audio" / "Link".
    static juce::File dossierParDefaut();
    juce::File dossier = dossierParDefaut();
    // Received tempos outside this range are ignored (the tempo parameter's range).
    double tempoMin = 20.0, tempoMax = 300.0;
    // Installed once before the first start; called on the link thread with (play, start time).
    std::function<void(bool, int64_t)> rappelTransport;

    bool demarrer();
    void arreter();
    bool actif() const { return port.load() > 0; }
    int portLocal() const { return port.load(); }
    uint64_t identiteLocale() const { return identite.load(); }

    // Each returns the number of datagrams sent.
    int envoyerLigne(Genre genre, double valeur);
    int envoyer(int pattern) { return envoyerLigne(Genre::motif, pattern); }
    int envoyerTransport(bool play, int64_t depart);
    int envoyerTempo(double bpm) { return envoyerLigne(Genre::tempo, bpm); }
    int envoyerBarre(int64_t ns) { return envoyerLigne(Genre::barre, (double)ns); }

    std::atomic<int> motifRecu{-1};           // -1 nothing new
    std::atomic<int> transportRecu{-1};       // 1 PLAY, 0 STOP, -1 nothing new
    std::atomic<int64_t> departRecu{0};       // ns, 0 none
    std::atomic<double> tempoRecu{-1.0};      // -1 nothing new
    std::atomic<int64_t> barreRecue{0};       // ns, 0 nothing new
    std::atomic<double> tempoDeLaBarre{0.0};  // the sender's last tempo heard before it, 0 none
    std::atomic<bool> reponseDemandee{false}; // a member started while we play: tell it our phase
    std::atomic<int> datagrammesLus{0};       // accepted ones, for tests and the display

private:
    void run() override;
    void recoit(const char* data, int taille);
    // The port of another instance's file, or 0 when the file is skipped; stale files go.
    int portDe(const juce::File& fichier);

    std::unique_ptr<juce::DatagramSocket> socket;
    double dernierTempoEntendu = 0.0; // link thread
    std::atomic<int> port{0};
    std::atomic<uint64_t> identite{0};
    juce::File fichierPort;
};

// Whether a process with this identifier exists, or exists without our right to signal it.
bool processusExiste(int pid);

} // namespace ulvex::lien
