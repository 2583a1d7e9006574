/*
 * Decides where a relative path from outside may land inside a root folder, and checks it again
 * once folders exist. destinationDans rejects unsafe parts and any intermediate component that
 * already exists as a link or file. occupe detects anything at a path without following links.
 * prepareDestination creates the parent folders and compares real paths, so a link put in place in
 * between is caught.
 */
#include "DestinationSure.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace pelmar
{

namespace
{
bool partieSure(const juce::String& part)
{
    if (part.isEmpty() || part == "." || part == ".." || part.containsAnyOf("/\\:")) return false;
    for (auto c : part)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool lienOuFichier(const juce::File& chemin)
{
    struct stat s
    {
    };
    // lstat does not follow links, so a link to a folder counts as a link; a missing part passes
    // since it will be created.
    if (::lstat(chemin.getFullPathName().toRawUTF8(), &s) != 0) return false; // not there yet
    return !S_ISDIR(s.st_mode);
}

juce::String cheminReel(const juce::File& f)
{
    char buffer[PATH_MAX];
    if (::realpath(f.getFullPathName().toRawUTF8(), buffer) == nullptr) return {};
    return juce::String::fromUTF8(buffer);
}
} // namespace

juce::File destinationDans(const juce::File& racine, const juce::String& relatif)
{
    if (racine == juce::File()) return {};
    // A few folders at most: samples sit in a bank's folder, perhaps one level below.
    constexpr int kPartiesMax = 8;
    const auto parts = juce::StringArray::fromTokens(relatif, "/", "");
    if (parts.isEmpty() || parts.size() > kPartiesMax) return {};
    auto chemin = racine;
    for (int i = 0; i < parts.size(); ++i)
    {
        if (!partieSure(parts[i])) return {};
        chemin = chemin.getChildFile(parts[i]);
        // The last part is not checked here; callers test it with occupe.
        if (i + 1 < parts.size() && lienOuFichier(chemin)) return {};
    }
    return chemin.isAChildOf(racine) ? chemin : juce::File();
}

bool occupe(const juce::File& chemin)
{
    struct stat s
    {
    };
    return ::lstat(chemin.getFullPathName().toRawUTF8(), &s) == 0;
}

bool prepareDestination(const juce::File& racine, const juce::File& destination)
{
    const auto dossier = destination.getParentDirectory();
    if (!dossier.createDirectory()) return false;
    const auto reelRacine = cheminReel(racine);
    const auto reelDossier = cheminReel(dossier);
    if (reelRacine.isEmpty() || reelDossier.isEmpty()) return false;
    // The added slash keeps "/data/presets2" from passing as inside "/data/presets".
    return reelDossier == reelRacine || reelDossier.startsWith(reelRacine.trimCharactersAtEnd("/") + "/");
}

} // namespace pelmar
