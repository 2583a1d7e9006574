#pragma once

#include "processor/etat/StateXml.h"
#include "processor/raccourcis/TableRaccourcis.h"

#include <juce_core/juce_core.h>

namespace ulvex
{

// The keyboard shortcuts: the 32 key links, kept in "Shortcuts.xml" for every document once the
// user changed them; a document carries its keys for a computer without that file.
class Raccourcis
{
public:
    // While `disque` is false (tests and tools) the user's file is neither read nor written.
    explicit Raccourcis(const bool& disque) : disque(disque) {}

    static juce::File fichier();

    // The file's keys, or the factory keys without a file (or without the disk).
    void charge();
    // Each change is written to the file at once.
    bool pose(const juce::String& controle, int code);
    void oublie(const juce::String& controle);
    void oublieTout();
    void retablitUsine();

    const TableRaccourcis& table() const { return liens; }
    // Puts back keys taken before a document was read, as they were (the file is not written).
    void remet(const TableRaccourcis& table) { liens = table; }

    // A document's "KEYLEARN" elements: written from the table; read only while no file holds
    // the user's keys, over the factory keys, and then kept in the file.
    void ecritDans(juce::XmlElement& document) const;
    void litDepuis(const juce::XmlElement& document, const StateReport& report);

private:
    void ecrit();

    const bool& disque;
    TableRaccourcis liens;
};

} // namespace ulvex
