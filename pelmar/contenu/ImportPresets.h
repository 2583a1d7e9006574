#pragma once

#include <juce_core/juce_core.h>

namespace pelmar
{

struct ResultatImport
{
    int presetsCopies = 0;
    int samplesCopies = 0;
    int ignores = 0;     // the destination already existed, or it would have been outside its folder
    juce::String erreur; // the last error, empty when none
};

// No single entry of a pack is written beyond this size: a pack cannot fill the disk by declaring,
// or by inflating to, gigabytes.
constexpr juce::int64 kTailleMaxEntree = 512LL * 1024 * 1024;

// Imports one preset file (".xml") or a preset pack (a zip of presets and a "Samples/" tree) into
// the user's presets and samples folders. Nothing stored is replaced: an existing destination is
// skipped.
ResultatImport importerPresets(const juce::File& source, const juce::File& presets,
                               const juce::File& samples);

} // namespace pelmar
