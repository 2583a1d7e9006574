/*
 * Copies factory presets and samples into the user's folders once each, guided by a journal of
 * every key ever handled. An Installation loads the journal from the presets folder. It checks
 * each item against the journal and records the key. It then copies only to a free destination
 * that destinationDans and prepareDestination keep inside the item's root. termine writes the
 * journal back only when it grew and returns the number of files copied. Items are visited sorted
 * by full path, so the order is the same on every run.
 */
#include "ContenuUsine.h"
#include "pelmar/fichiers/LectureSure.h"

#include "pelmar/fichiers/DestinationSure.h"
#include "pelmar/fichiers/EcritureSure.h"

namespace pelmar
{

juce::File dossierPresetsUsine(const juce::String& product)
{
#if JUCE_MAC
    const juce::File base("/Library/Application Support");
#elif JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);
#else
    const juce::File base("/usr/share"); // where a Debian package puts shared data
#endif
    return base.getChildFile("Pelmar Audio").getChildFile(product).getChildFile("Factory Presets");
}

namespace
{
struct Installation
{
    juce::File presets, samples;
    juce::StringArray journal;
    bool journalChange = false;
    int copies = 0;

    explicit Installation(const juce::File& p, const juce::File& s = {}) : presets(p), samples(s)
    {
        presets.createDirectory();
        // The journal is read with a 1 MiB limit passed to litTexte; without the file the key list
        // starts empty.
        if (fichierJournal().existsAsFile())
            journal = juce::StringArray::fromLines(litTexte(fichierJournal(), 1024 * 1024));
        // Drops blank lines so an empty key never matches or gets rewritten.
        journal.removeEmptyStrings();
    }
    juce::File fichierJournal() const { return presets.getChildFile(".presets-usine"); }

    // Copies one item by its writer, unless the journal has it or its place is taken.
    template <typename Ecrit>
    void installe(const juce::String& cle, const juce::File& racine, const juce::String& relatif,
                  Ecrit&& ecrit)
    {
        // The key is recorded before any other check. An item skipped because its path is refused,
        // its place is taken or its copy fails is therefore never tried again on later runs.
        if (journal.contains(cle)) return;
        journal.add(cle);
        journalChange = true;
        const auto destination = destinationDans(racine, relatif);
        if (destination == juce::File() || occupe(destination)) return;
        if (prepareDestination(racine, destination) && ecrit(destination)) ++copies;
    }
    void installe(const juce::File& source, const juce::String& cle, const juce::File& racine,
                  const juce::String& relatif)
    {
        installe(cle, racine, relatif, [&](const juce::File& d) { return copieFichier(source, d); });
    }
    int termine()
    {
        // Only written when a key was added, one key per line, the form fromLines reads back on
        // the next load.
        if (journalChange) ecritTexte(fichierJournal(), journal.joinIntoString("\n"));
        return copies;
    }
};

juce::Array<juce::File> triees(juce::Array<juce::File> files)
{
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              { return a.getFullPathName() < b.getFullPathName(); });
    return files;
}
} // namespace

int installerPresetsUsine(const juce::File& factory, const juce::File& presets, const juce::File& samples)
{
    if (!factory.isDirectory()) return 0;
    Installation inst(presets, samples);

    for (const auto& f : triees(factory.findChildFiles(juce::File::findFiles, false, "*.xml")))
        inst.installe(f, f.getFileName(), presets, f.getFileName());

    const auto factorySamples = factory.getChildFile("Samples");
    // Samples only when a samples folder was given and the factory folder has "Samples";
    // installerElementsUsine gives none.
    if (samples != juce::File() && factorySamples.isDirectory())
        for (const auto& f : triees(factorySamples.findChildFiles(juce::File::findFiles, true)))
        {
            // Files whose name starts with a dot are neither copied nor journaled.
            if (f.getFileName().startsWithChar('.')) continue;
            // Backslashes become slashes so keys and destinations use one separator on every
            // platform.
            const auto rel = f.getRelativePathFrom(factorySamples).replaceCharacter('\\', '/');
            // The "Samples/" prefix keeps a sample's key apart from a preset of the same name.
            // Factory "Samples/Kicks/k1.wav" goes to samples/Kicks/k1.wav under the key
            // "Samples/Kicks/k1.wav".
            inst.installe(f, "Samples/" + rel, samples, rel);
        }

    return inst.termine();
}

int installerElementsUsine(const std::vector<ElementUsine>& elements, const juce::File& presets)
{
    // An empty list returns 0 before the presets folder is created or the journal read.
    if (elements.empty()) return 0;
    Installation inst(presets);
    for (const auto& e : elements)
    {
        // The embedded name serves as key, relative path and file name at once.
        const juce::String nom(e.nom);
        inst.installe(nom, presets, nom,
                      [&](const juce::File& d) { return ecritFichier(d, e.donnees, e.taille); });
    }
    return inst.termine();
}

} // namespace pelmar
