#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>

namespace ulvex::cli
{

// "-" names standard input or output in place of a file, as sox and ffmpeg take it.
inline bool estFluxStandard(const juce::String& chemin)
{
    return chemin == "-";
}

// Standard input read whole, at most `limite` bytes; false when it holds more, or cannot be read.
bool lisEntreeStandard(juce::MemoryBlock& donnees, size_t limite);

// A finished file copied to an output stream (standard output) in pieces; false when a write failed.
bool copieVers(const juce::File& fichier, std::ostream& out);

// A private place for a render whose WAV goes to standard output: a file in the temporary folder,
// removed when this goes, or by the interruption handler when the render is stopped.
struct FichierDePassage
{
    FichierDePassage();
    ~FichierDePassage();
    juce::TemporaryFile temp{".wav"};
    juce::File fichier() const { return temp.getFile(); }
};

} // namespace ulvex::cli
