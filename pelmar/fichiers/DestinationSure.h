#pragma once

#include <juce_core/juce_core.h>

namespace pelmar
{

// Where a relative path taken from outside ("Kicks/k1.wav", from a zip entry or a factory folder)
// may be written inside a folder, or an invalid file when it could lead anywhere else: an empty,
// "." or ".." part, a drive or stream name (":"), a control character, more than eight parts, or a
// folder on the way that is a symbolic link or a file.
juce::File destinationDans(const juce::File& racine, const juce::String& relatif);

// Whether anything, even a dangling symbolic link, is at a path.
bool occupe(const juce::File& chemin);

// Creates the folders of a destination from destinationDans and checks, links resolved, that the
// destination still lies inside the folder; false leaves nothing written outside it.
bool prepareDestination(const juce::File& racine, const juce::File& destination);

} // namespace pelmar
