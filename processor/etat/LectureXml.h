#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ulvex
{

// XML from UTF-8 text or from the framework's binary envelope; null for anything malformed.
std::unique_ptr<juce::XmlElement> xmlDepuisTexte(const void* data, size_t size);
std::unique_ptr<juce::XmlElement> xmlDepuisBinaire(const void* data, int size);

// XML text from a small file of ours (a sound, the favourites): a regular file of at most
// 4 MB read whole, then as xmlDepuisTexte; null for anything else.
std::unique_ptr<juce::XmlElement> lisXml(const juce::File& file);

// Why a state document of this many bytes must not be written (every reader would refuse it),
// or empty when it may.
juce::String documentTropGrand(size_t octets);

} // namespace ulvex
