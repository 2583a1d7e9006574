#pragma once

#include "sequencer/Pattern.h"
#include "processor/parametres/ParamLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>

namespace ulvex
{

// A legacy complete sound of one pattern ("KIT" inside an old "MOTIF").
struct AncienSon
{
    bool present = false;
    bool hasAssign = false;
    std::array<float, kNumParamSlots> valeurs{};
    std::array<int, kNumTracks> machines{};
};

// Where a reader says what it had to clamp or ignore; may be empty.
using StateReport = std::function<void(const juce::String&)>;

// The "MOTIF" element of one pattern, or null for an empty pattern.
std::unique_ptr<juce::XmlElement> writeMotif(const seq::Pattern& p, int index);
// Reads one "MOTIF" into a default pattern and the legacy sound record.
void readMotif(const juce::XmlElement& motif, seq::Pattern& p, AncienSon& ancien,
               const StateReport& report = {});

// "SONG", or null when the song is a single end row.
std::unique_ptr<juce::XmlElement> writeSong(const seq::Song& song);
void readSong(const juce::XmlElement* songElement, seq::Song& song, const StateReport& report = {});

// Reads an int attribute with its default, clamped; reports a clamp.
int readInt(const juce::XmlElement& e, const char* name, int def, int lo, int hi,
            const StateReport& report = {});

} // namespace ulvex
