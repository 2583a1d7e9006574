#include "ContenuUsine.h"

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

    void installe(const juce::File& source, const juce::String& cle, const juce::File& racine,
                  const juce::String& relatif)
    {
        if (journal.contains(cle)) return;
        journal.add(cle);
        journalChange = true;
        const auto destination = destinationDans(racine, relatif);
        if (destination == juce::File() || occupe(destination)) return;
        if (prepareDestination(racine, destination) && copieFichier(source, destination)) ++copies;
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
    presets.createDirectory();
    const auto fichierJournal = presets.getChildFile(".presets-usine");

    Installation inst{presets, samples, {}, false, 0};
    if (fichierJournal.existsAsFile())
        inst.journal = juce::StringArray::fromLines(fichierJournal.loadFileAsString());
    inst.journal.removeEmptyStrings();

    for (const auto& f : triees(factory.findChildFiles(juce::File::findFiles, false, "*.xml")))
        inst.installe(f, f.getFileName(), presets, f.getFileName());

    const auto factorySamples = factory.getChildFile("Samples");
    if (samples != juce::File() && factorySamples.isDirectory())
        for (const auto& f : triees(factorySamples.findChildFiles(juce::File::findFiles, true)))
        {
            if (f.getFileName().startsWithChar('.')) continue;
            const auto rel = f.getRelativePathFrom(factorySamples).replaceCharacter('\\', '/');
            inst.installe(f, "Samples/" + rel, samples, rel);
        }

    if (inst.journalChange) ecritTexte(fichierJournal, inst.journal.joinIntoString("\n"));
    return inst.copies;
}

} // namespace pelmar
