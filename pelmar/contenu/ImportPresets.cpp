#include "ImportPresets.h"

#include "pelmar/fichiers/DestinationSure.h"
#include "pelmar/fichiers/EcritureSure.h"
#include "pelmar/fichiers/FichierOrdinaire.h"

#include <cstring>

namespace pelmar
{

namespace
{
ResultatImport importeFichier(const juce::File& source, const juce::File& presets)
{
    ResultatImport r;
    const auto destination = destinationDans(presets, source.getFileName());
    if (destination == juce::File() || occupe(destination))
        ++r.ignores;
    else if (prepareDestination(presets, destination) && copieFichier(source, destination))
        ++r.presetsCopies;
    else
        r.erreur = "cannot copy " + source.getFileName();
    return r;
}

bool entreeCachee(const juce::String& name)
{
    return name.endsWithChar('/') || name.contains("..") || name.startsWith("__MACOSX") ||
           name.contains("/.") || name.startsWithChar('.');
}

void importeEntree(juce::ZipFile& zip, int index, const juce::File& presets, const juce::File& samples,
                   ResultatImport& r)
{
    const auto* entry = zip.getEntry(index);
    // A name that is not UTF-8 is read past its end by the framework's string functions.
    const char* brut = entry->filename.toRawUTF8();
    if (!juce::CharPointer_UTF8::isValidString(brut, (int)std::strlen(brut)))
    {
        ++r.ignores;
        return;
    }
    const auto name = entry->filename.replaceCharacter('\\', '/');
    if (entreeCachee(name)) return;

    juce::File racine;
    juce::String relatif;
    bool sample = false;
    const int debutSamples = name.indexOfIgnoreCase("Samples/");
    if (debutSamples >= 0 && samples != juce::File())
    {
        racine = samples;
        relatif = name.substring(debutSamples + 8);
        sample = true;
    }
    else if (name.endsWithIgnoreCase(".xml"))
    {
        racine = presets;
        relatif = name.fromLastOccurrenceOf("/", false, false);
    }
    else
        return;

    const auto destination = destinationDans(racine, relatif);
    if (destination == juce::File() || occupe(destination))
    {
        ++r.ignores;
        return;
    }
    std::unique_ptr<juce::InputStream> data;
    if (entry->uncompressedSize <= kTailleMaxEntree) data.reset(zip.createStreamForEntry(index));
    if (data != nullptr && prepareDestination(racine, destination) &&
        ecritFlux(destination, *data, kTailleMaxEntree))
        ++(sample ? r.samplesCopies : r.presetsCopies);
    else
        r.erreur = "cannot write " + destination.getFileName();
}
} // namespace

ResultatImport importerPresets(const juce::File& source, const juce::File& presets, const juce::File& samples)
{
    presets.createDirectory();
    if (source.hasFileExtension("xml")) return importeFichier(source, presets);

    ResultatImport r;
    std::unique_ptr<juce::ZipFile> zip;
    if (fichierOrdinaire(source)) zip = std::make_unique<juce::ZipFile>(source);
    if (zip == nullptr || zip->getNumEntries() == 0)
    {
        r.erreur = "not a preset pack: " + source.getFileName();
        return r;
    }
    for (int i = 0; i < zip->getNumEntries(); ++i)
        importeEntree(*zip, i, presets, samples, r);
    return r;
}

} // namespace pelmar
