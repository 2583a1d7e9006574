#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace ulvex::test
{

struct NoteRef
{
    double secondes;
    std::vector<uint8_t> octets; // one MIDI message
};

// A few notes on tracks 1 to 3 (MIDI channels 1 to 3) over a second.
std::vector<NoteRef> notesDeReference();

struct Rendu
{
    std::vector<float> gauche, droite;
    std::string erreur;
};
// The block sizes a host test plays in turn: ordinary, tiny, empty and the largest prepared.
inline constexpr int kTaillesDeBloc[] = {512, 1, 300, 0, 1024, 77, 4096, 13};

// The largest difference between two sounds over their common length, in 24-bit steps.
int ecartEnPas24(const std::vector<float>& a, const std::vector<float>& b);

// The same notes rendered by the command-line program (`ulvex render --midi`), 48 kHz, as it
// writes them (24-bit).
Rendu renduDeReference(const std::vector<NoteRef>& notes);

} // namespace ulvex::test
