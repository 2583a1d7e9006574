#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace pelmar
{

// The read-only folder a package installs a product's factory presets and samples into.
juce::File dossierPresetsUsine(const juce::String& product);

// Copies the factory presets (the folder's "*.xml") and samples ("Samples", any depth) into the
// user's folders, each item once: the journal ".presets-usine" in the presets folder keeps the key
// of every item ever copied, so one the user deleted is not copied again. Returns how many files
// were copied.
int installerPresetsUsine(const juce::File& factory, const juce::File& presets, const juce::File& samples);

// A factory preset compiled into the program: its file name and its bytes.
struct ElementUsine
{
    const char* nom;
    const unsigned char* donnees;
    size_t taille;
};

// The same for presets the program carries within itself, under the same journal: a product whose
// files were copied alone (a plug-in bundle) still brings its factory presets.
int installerElementsUsine(const std::vector<ElementUsine>& elements, const juce::File& presets);

} // namespace pelmar
