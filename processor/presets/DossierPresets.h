#pragma once

#include <juce_core/juce_core.h>

namespace ulvex
{

// The presets folder and its files: one "<name>.xml" per preset, backups in ".versions", deleted
// presets in ".corbeille", the favourites in ".favoris" and the last preset in ".dernier". Names
// come from users and documents: each becomes one legal file name inside the folder, or nothing.
class DossierPresets
{
public:
    static constexpr int kVersionsGardees = 20;

    explicit DossierPresets(juce::File folder) : dossier(std::move(folder)) {}
    // The user's folder: application data / "Pelmar Audio" / "ULVEX" / "Presets", created.
    static juce::File parDefaut();
    // The folder above it, where the MIDI learn and shortcut files live (not created).
    static juce::File dossierApplication();

    const juce::File& racine() const { return dossier; }
    // The name a file is stored under (the legal form of a typed name), or empty when the name
    // cannot be one (control characters, nothing left, hidden).
    static juce::String nomStocke(const juce::String& name);
    // A name typed in a field: control characters (a pasted tab or line break) are dropped first,
    // then as nomStocke.
    static juce::String nomTape(const juce::String& typed);
    // The file a name is stored in, or an invalid file when the name cannot be one.
    juce::File fichierDe(const juce::String& name) const;
    juce::StringArray noms() const;

    // Writes a preset, keeping a backup of the file it replaces; false when nothing was written.
    // False when it cannot be written, or could not be read back (then `raison` says why).
    bool ecrit(const juce::String& name, const juce::XmlElement& document, juce::String* raison = nullptr);
    // Moves a preset to ".corbeille"; renames one onto a name that is free.
    bool jette(const juce::String& name);
    bool renomme(const juce::String& from, const juce::String& to);

    juce::File fichierFavoris() const { return dossier.getChildFile(".favoris"); }
    juce::StringArray favoris() const;
    bool estFavori(const juce::String& name) const;
    // False when the favourites could not be written (a full disk).
    bool poseFavori(const juce::String& name, bool favourite);
    juce::StringArray nomsFavorisDabord() const;

    void retiensDernier(const juce::String& name);
    juce::String dernier() const;

private:
    juce::StringArray favorisBruts() const;
    void retireLesDisparus(juce::StringArray& names) const;
    bool ecritFavoris(juce::StringArray names);
    void garde(const juce::File& target);
    // A name for a copy in a side folder, "<stem> - <time>.xml", with a counter when taken.
    static juce::File nomHorodate(const juce::File& folder, const juce::String& stem);

    juce::File dossier;
};

// Natural order: "Bass 2" before "Bass 10".
void trieNaturel(juce::StringArray& names);

} // namespace ulvex
