/*
 * Keeps the presets folder: every name goes through nomStocke and then must resolve to a direct
 * child of the folder, or it yields nothing. A write first copies the file it replaces into
 * ".versions" and trims that folder to kVersionsGardees copies, a delete moves the file into
 * ".corbeille", and the favourites are an XML list that is written back each time it changes.
 * Listings are sorted in natural order, and favourites whose file no longer exists are dropped
 * whenever they are read or written.
 */
#include "DossierPresets.h"
#include "pelmar/fichiers/LectureSure.h"

#include "pelmar/fichiers/EcritureSure.h"
#include "processor/etat/LectureXml.h"

namespace ulvex
{

void trieNaturel(juce::StringArray& names)
{
    std::sort(names.begin(), names.end(),
              [](const juce::String& a, const juce::String& b) { return a.compareNatural(b) < 0; });
}

juce::File DossierPresets::dossierApplication()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Pelmar Audio")
        .getChildFile("ULVEX");
}

juce::File DossierPresets::parDefaut()
{
    auto folder = dossierApplication().getChildFile("Presets");
    folder.createDirectory();
    return folder;
}

juce::String DossierPresets::nomStocke(const juce::String& name)
{
    // A control character (a line break, a terminal escape) would make one name look like two or
    // rewrite the terminal that lists it: such a name is refused, not cleaned.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f) return {};
    // The trimmed name is made legal before it is checked, so " Bass 2 " is stored as "Bass 2".
    const auto legal = juce::File::createLegalFileName(name.trim());
    // One file name: no separators (the legal form has none), nothing hidden, no "." or "..".
    if (legal.isEmpty() || legal.startsWithChar('.') || legal.containsAnyOf("/\\")) return {};
    return legal;
}

juce::String DossierPresets::nomTape(const juce::String& typed)
{
    // A typed name is cleaned rather than refused, so "Bass<tab>2" becomes "Bass2", while
    // nomStocke would refuse it outright.
    juce::String propre;
    for (auto c : typed)
        if (c >= 0x20 && c != 0x7f) propre << c;
    return nomStocke(propre);
}

juce::File DossierPresets::fichierDe(const juce::String& name) const
{
    const auto legal = nomStocke(name);
    if (legal.isEmpty()) return {};
    const auto file = dossier.getChildFile(legal + ".xml");
    // This second guard keeps the result a direct child of the folder even if the legal form still
    // resolved somewhere else.
    return file.getParentDirectory() == dossier ? file : juce::File();
}

juce::StringArray DossierPresets::noms() const
{
    // What a killed save left behind goes before anyone lists the folder.
    pelmar::balaieTemporaires(dossier);
    juce::StringArray names;
    // The search is not recursive, so ".versions" and ".corbeille" stay out of the list, and
    // hidden .xml files are skipped.
    for (const auto& f : dossier.findChildFiles(juce::File::findFiles, false, "*.xml"))
        if (!f.getFileName().startsWithChar('.')) names.add(f.getFileNameWithoutExtension());
    trieNaturel(names);
    return names;
}

juce::File DossierPresets::nomHorodate(const juce::File& folder, const juce::String& stem)
{
    const auto time = juce::Time::getCurrentTime().formatted("%Y-%m-%d %H%M%S");
    auto file = folder.getChildFile(stem + " - " + time + ".xml");
    // Two in the same second keep both.
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile(stem + " - " + time + " (" + juce::String(n) + ").xml");
    return file;
}

void DossierPresets::garde(const juce::File& target)
{
    const auto versions = dossier.getChildFile(".versions");
    // A failure here returns before anything is read, so the caller's write goes ahead without a
    // backup.
    if (!versions.createDirectory()) return; // no backup, the save still goes ahead
    const auto stem = target.getFileNameWithoutExtension();
    juce::MemoryBlock old;
    // The old file is copied only when it reads whole within the size cap.
    if (pelmar::litFichier(target, pelmar::kTailleMaxDocument, old) == pelmar::Lecture::faite)
        pelmar::ecritFichier(nomHorodate(versions, stem), old.getData(), old.getSize());
    pelmar::balaieTemporaires(versions);
    auto backups = versions.findChildFiles(juce::File::findFiles, false, stem + " - *.xml");
    if (backups.size() <= kVersionsGardees) return;
    // Newest first; copies with the same time are ordered by name descending, so "(3)" is kept
    // ahead of "(2)".
    std::sort(backups.begin(), backups.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  const auto ta = a.getLastModificationTime(), tb = b.getLastModificationTime();
                  return ta != tb ? ta > tb : a.getFileName().compareNatural(b.getFileName()) > 0;
              });
    // Everything past the newest kVersionsGardees is deleted; with 23 copies, indices 20 to 22 go.
    for (int i = kVersionsGardees; i < backups.size(); ++i)
        backups.getReference(i).deleteFile();
}

bool DossierPresets::ecrit(const juce::String& name, const juce::XmlElement& document, juce::String* raison)
{
    const auto target = fichierDe(name);
    if (target == juce::File() || !dossier.createDirectory()) return false;
    const auto texte = document.toString();
    // A non-empty reason from documentTropGrand stops the write before any backup is made, and is
    // handed back through raison when one is given.
    if (const auto trop = documentTropGrand(texte.getNumBytesAsUTF8()); trop.isNotEmpty())
    {
        if (raison != nullptr) *raison = trop;
        return false;
    }
    // A backup is only made when an existing file is being replaced.
    if (target.existsAsFile()) garde(target);
    return pelmar::ecritTexte(target, texte);
}

bool DossierPresets::jette(const juce::String& name)
{
    const auto file = fichierDe(name);
    if (file == juce::File() || !file.existsAsFile()) return false;
    const auto trash = dossier.getChildFile(".corbeille");
    if (!trash.createDirectory()) return false;
    auto destination = trash.getChildFile(file.getFileName());
    // A clash in the trash gets a timestamped name, so an earlier deleted copy is not overwritten.
    if (destination.exists()) destination = nomHorodate(trash, file.getFileNameWithoutExtension());
    if (!file.moveFileTo(destination)) return false;
    // The favourite is dropped after the move succeeds; the result of that favourites write is not
    // checked, so true is returned either way.
    poseFavori(file.getFileNameWithoutExtension(), false);
    return true;
}

bool DossierPresets::renomme(const juce::String& from, const juce::String& to)
{
    const auto old = fichierDe(from), next = fichierDe(to);
    // The target must be free, so a rename never overwrites; from and to are compared as typed,
    // before they are made legal.
    if (to.isEmpty() || from == to || old == juce::File() || next == juce::File() || !old.existsAsFile() ||
        next.exists())
        return false;
    // Read before the move, because estFavori drops names whose file is gone and would report
    // false afterwards.
    const bool favourite = estFavori(from);
    if (!old.moveFileTo(next)) return false;
    if (favourite)
    {
        poseFavori(from, false);
        // The favourite is stored under the new file's stem, which is the legal form rather than
        // the raw `to`.
        poseFavori(next.getFileNameWithoutExtension(), true);
    }
    return true;
}

juce::StringArray DossierPresets::favorisBruts() const
{
    juce::StringArray names;
    const auto file = fichierFavoris();
    if (!file.existsAsFile()) return names;
    const auto xml = lisXml(file);
    // A missing, unreadable or differently tagged file gives an empty list rather than an error.
    if (xml == nullptr || !xml->hasTagName("FAVORIS")) return names;
    for (const auto* p : xml->getChildWithTagNameIterator("PRESET"))
        names.addIfNotAlreadyThere(p->getStringAttribute("nom"));
    return names;
}

void DossierPresets::retireLesDisparus(juce::StringArray& names) const
{
    // Walks backwards so that removing entry i does not shift the entries still to be checked.
    for (int i = names.size(); --i >= 0;)
    {
        const auto file = fichierDe(names[i]);
        if (file == juce::File() || !file.existsAsFile()) names.remove(i);
    }
}

juce::StringArray DossierPresets::favoris() const
{
    auto names = favorisBruts();
    retireLesDisparus(names);
    trieNaturel(names);
    return names;
}

bool DossierPresets::estFavori(const juce::String& name) const
{
    return name.isNotEmpty() && favoris().contains(name);
}

bool DossierPresets::ecritFavoris(juce::StringArray names)
{
    retireLesDisparus(names);
    trieNaturel(names);
    // An empty list deletes the file instead of writing an empty one; deleteFile also reports
    // success when there was no file.
    if (names.isEmpty())
    {
        return fichierFavoris().deleteFile();
    }
    juce::XmlElement root("FAVORIS");
    for (const auto& n : names)
        root.createNewChildElement("PRESET")->setAttribute("nom", n);
    return pelmar::ecritTexte(fichierFavoris(), root.toString());
}

bool DossierPresets::poseFavori(const juce::String& name, bool favourite)
{
    if (name.isEmpty()) return false;
    // Starts from the raw list, and ecritFavoris then prunes entries whose file has gone.
    auto names = favorisBruts();
    if (favourite)
        names.addIfNotAlreadyThere(name);
    else
        names.removeString(name);
    return ecritFavoris(names);
}

juce::StringArray DossierPresets::nomsFavorisDabord() const
{
    // Favourites come first in natural order, then every other preset in natural order, each only
    // once.
    auto names = favoris();
    for (const auto& n : noms())
        names.addIfNotAlreadyThere(n);
    return names;
}

void DossierPresets::retiensDernier(const juce::String& name)
{
    pelmar::ecritTexte(dossier.getChildFile(".dernier"), name);
}

juce::String DossierPresets::dernier() const
{
    // At most 4096 bytes are read, and the name is trimmed.
    return pelmar::litTexte(dossier.getChildFile(".dernier"), 4096).trim();
}

} // namespace ulvex
