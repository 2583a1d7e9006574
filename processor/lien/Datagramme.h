#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace ulvex::lien
{

// What the local link's datagrams carry between instances on one machine.
enum class Genre
{
    motif,
    lecture,
    arret,
    tempo,
    barre // the wall-clock time of the sender's next bar line: the group's phase
};

struct Message
{
    Genre genre = Genre::motif;
    double valeur = 0.0; // pattern index, start time in ns (0 for none), tempo, or bar line in ns
    uint64_t expediteur = 0;
};

constexpr const char* kMagie = "PELMARLINK";
constexpr int kTailleMax = 255;
// A start time further than this from now is no start time a peer could mean.
constexpr int64_t kEcartDepartMaxNs = 60LL * 1000 * 1000 * 1000;

// "PELMARLINK 1 PAT 17 3fa9": the datagram's text for a kind, its value and the sender.
juce::String composeDatagramme(Genre genre, double valeur, uint64_t expediteur);
juce::String identiteHex(uint64_t identite);

// Reads a received datagram strictly: exactly five fields, the magic, version 1, a known kind, a
// finite decimal value inside its range (pattern 0..127, tempo within [tempoMin, tempoMax], a start
// time 0 or within a minute of maintenantNs, a bar line within a minute of it, STOP 0) and a
// hexadecimal sender other than `soi`.
// Anything else gives nothing.
std::optional<Message> lisDatagramme(const void* data, size_t taille, uint64_t soi, double tempoMin,
                                     double tempoMax, int64_t maintenantNs);

// A port file's port: a regular file (no symbolic link) of a few bytes holding a decimal number in
// 1..65535 and an optional line end; 0 for anything else.
int lisFichierPort(const juce::File& fichier);

} // namespace ulvex::lien
