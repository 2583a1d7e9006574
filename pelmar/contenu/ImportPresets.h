#pragma once

#include "pelmar/fichiers/LectureSure.h"

#include <juce_core/juce_core.h>

namespace pelmar
{

struct ResultatImport
{
    int presetsCopies = 0;
    int samplesCopies = 0;
    int ignores = 0;              // the destination already existed, or it would have been outside its folder
    juce::StringArray presets;    // the names the copied presets are listed under
    juce::StringArray illisibles; // presets of the pack that do not read as documents, not copied
    juce::String erreur;          // the last error, empty when none; what the import wrote is then removed
};

// No single entry of a pack is written beyond this size: a pack cannot fill the disk by declaring,
// or by inflating to, gigabytes.
constexpr juce::int64 kTailleMaxEntree = 512LL * 1024 * 1024;
// Nor the whole pack beyond this, whatever its entries share: a deflate stream read by several
// entries inflates once per entry.
constexpr juce::int64 kTailleMaxPack = 2LL * 1024 * 1024 * 1024;
// A preset is a state document: never more than this.
constexpr juce::int64 kTailleMaxPreset = (juce::int64)kTailleMaxDocument;

// Whether bytes read as a preset of ours.
using PresetLisible = std::function<bool(const void* data, size_t size)>;

// Imports one preset file (".xml") or a preset pack (a zip of presets and a "Samples/" tree) into
// the user's presets and samples folders. Nothing stored is replaced: an existing destination is
// skipped. Presets that do not read (when `lisible` is given) are listed and skipped. The pack's
// output is bounded by kTailleMaxPack and by the free space; an import that fails removes what it
// wrote.
ResultatImport importerPresets(const juce::File& source, const juce::File& presets, const juce::File& samples,
                               const PresetLisible& lisible = {});

} // namespace pelmar
