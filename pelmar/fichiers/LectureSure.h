#pragma once

#include <juce_core/juce_core.h>

namespace pelmar
{

enum class Lecture
{
    faite,
    absente,
    pasOrdinaire, // a FIFO, a device, a folder, or a link to one of them
    tropGrande,
    echec
};

// A state document or a preset is never more than this, read or written: what could be written
// but not read back would be work stored and lost at once.
constexpr size_t kTailleMaxDocument = 64 * 1024 * 1024;

// Reads a whole file of at most `limite` bytes from a folder the user controls. It is opened
// without blocking (a FIFO never waits for a writer) and its kind is checked on the open
// descriptor (a link to a device is refused, whatever was checked before), then read to at most
// one byte past the bound, so a file growing under the reader cannot run it out of memory.
Lecture litFichier(const juce::File& file, size_t limite, juce::MemoryBlock& out);

// The same as text (UTF-8); empty when the file cannot be read within the bound.
juce::String litTexte(const juce::File& file, size_t limite);

} // namespace pelmar
