#pragma once

#include "pelmar/fichiers/EcritureSure.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ulvex::cli
{

using pelmar::ecritFichier;
using pelmar::SortieVerifiee;

// Why an output path cannot be written by replacing it (a device, a FIFO, a folder), or empty.
juce::String sortieRefusee(const juce::File& target);

// Whether two paths name the same existing file (links and all).
bool memeFichier(const juce::File& a, const juce::File& b);

} // namespace ulvex::cli
