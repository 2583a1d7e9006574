#pragma once

#include "pelmar/contenu/ContenuUsine.h"

#include <vector>

namespace ulvex
{

// The factory presets compiled into the program, in their order (the first opens a first start).
// Written during the build by tools/presetgen, which itself runs without them.
const std::vector<pelmar::ElementUsine>& presetsUsineEmbarques();

// Installs the factory content into the user's folders, each item once: the embedded presets, then
// whatever a package put into the system-wide factory folder. Returns how many files were copied.
int installeContenuUsine(const juce::File& presets, const juce::File& samples);

} // namespace ulvex
