/*
 * Imports one preset file or a zip pack into the user's presets and samples folders, each write
 * going through an Import that counts, bounds and remembers it. importerPresets reads the whole
 * source into memory. It hands an ".xml" straight to Import::preset, or opens the source as a zip
 * and passes each entry to importeEntree, which filters names and routes them to preset or sample.
 * place charges every write against a byte ceiling and the volume's free space. The first error
 * ends the loop, and annuleSiEchec deletes every file written so far.
 */
#include "ImportPresets.h"

#include "pelmar/fichiers/DestinationSure.h"
#include "pelmar/fichiers/EcritureSure.h"
#include "pelmar/fichiers/LectureSure.h"

#include <cstring>

namespace pelmar
{

namespace
{
// One import: what it wrote (removed again when it fails) and how much.
struct Import
{
    const juce::File presets, samples;
    const PresetLisible& lisible;
    ResultatImport r;
    juce::Array<juce::File> ecrits;
    juce::int64 total = 0, plafond = kTailleMaxPack;

    // A preset read whole and checked before it is stored, under a name the lists show.
    void preset(const juce::String& nom, juce::InputStream& donnees, juce::int64 taille)
    {
        // The name keeps everything up to its last dot and takes ".xml": "Kick.preset" and
        // "Kick.XML" both become Kick.xml.
        const auto relatif = nom.upToLastOccurrenceOf(".", false, false) + ".xml";
        const auto destination = destinationDans(presets, relatif);
        if (destination == juce::File() || occupe(destination))
        {
            ++r.ignores;
            return;
        }
        juce::MemoryBlock octets;
        // Reads at most one byte past the limit, so an entry longer than it claims is still
        // caught, and a declared size over the limit is refused unread.
        if (taille > kTailleMaxPreset ||
            donnees.readIntoMemoryBlock(octets, kTailleMaxPreset + 1) > (size_t)kTailleMaxPreset)
        {
            r.illisibles.add(nom);
            return;
        }
        // A known declared size must match what was read; a mismatch is an error, which aborts and
        // undoes the whole import.
        if (taille >= 0 && (juce::int64)octets.getSize() != taille)
        {
            r.erreur = "cannot write " + destination.getFileName(); // a broken pack
            return;
        }
        // The reader check runs only when one was given.
        if (lisible && !lisible(octets.getData(), octets.getSize()))
        {
            r.illisibles.add(nom);
            return;
        }
        // Charged only after the preset was read and accepted, so a refused preset costs nothing.
        if (!place((juce::int64)octets.getSize(), destination.getFileName())) return;
        if (prepareDestination(presets, destination) &&
            ecritFichier(destination, octets.getData(), octets.getSize()))
        {
            ecrits.add(destination);
            ++r.presetsCopies;
            r.presets.add(destination.getFileNameWithoutExtension());
        }
        else
            r.erreur = "cannot write " + destination.getFileName();
    }

    // Room for `octets` more within the pack's bound and the volume's free space.
    bool place(juce::int64 octets, const juce::String& nom)
    {
        // The total grows even when refused; the error then stops the import anyway.
        total += octets;
        // With the 2 GiB bound the message reads "2048 MB".
        if (total > plafond)
            r.erreur = "the pack inflates beyond " + juce::String(plafond / (1024 * 1024)) + " MB: " + nom;
        else if (presets.getBytesFreeOnVolume() < octets + 16 * 1024 * 1024)
            r.erreur = "not enough free space for " + nom;
        return r.erreur.isEmpty();
    }

    void sample(const juce::String& relatif, juce::InputStream& donnees, juce::int64 taille)
    {
        const auto destination = destinationDans(samples, relatif);
        if (destination == juce::File() || occupe(destination))
        {
            ++r.ignores;
            return;
        }
        // The header's size is checked and charged before writing; ecritFlux then fails if the
        // stream yields more or fewer bytes.
        if (taille > kTailleMaxEntree || !place(taille, destination.getFileName())) return;
        if (prepareDestination(samples, destination) && ecritFlux(destination, donnees, taille))
        {
            ecrits.add(destination);
            ++r.samplesCopies;
        }
        else
            r.erreur = "cannot write " + destination.getFileName();
    }

    // On failure the ignored and unreadable lists stay, while the copied counts and names are
    // reset to match the deleted files.
    void annuleSiEchec()
    {
        if (r.erreur.isEmpty()) return;
        for (const auto& f : ecrits)
            f.deleteFile();
        r.presetsCopies = r.samplesCopies = 0;
        r.presets.clear();
    }
};

bool entreeCachee(const juce::String& name)
{
    // Skips folder entries, any "..", macOS resource trees and hidden names at any depth:
    // "Bank/.DS_Store" matches through "/.".
    return name.endsWithChar('/') || name.contains("..") || name.startsWith("__MACOSX") ||
           name.contains("/.") || name.startsWithChar('.');
}

void importeEntree(juce::ZipFile& zip, int index, Import& import)
{
    const auto* entry = zip.getEntry(index);
    // A name that is not UTF-8 is read past its end by the framework's string functions.
    const char* brut = entry->filename.toRawUTF8();
    if (!juce::CharPointer_UTF8::isValidString(brut, (int)std::strlen(brut)))
    {
        ++import.r.ignores;
        return;
    }
    const auto name = entry->filename.replaceCharacter('\\', '/');
    if (entreeCachee(name)) return;
    // "Samples/" is found anywhere, in any case. With "Pack/samples/Kicks/k1.wav", the part after
    // its 8 characters, "Kicks/k1.wav", is the relative path.
    const int debutSamples = name.indexOfIgnoreCase("Samples/");
    // Without a samples folder, such entries count only if they end in ".xml", and then as
    // presets.
    const bool sample = debutSamples >= 0 && import.samples != juce::File();
    if (!sample && !name.endsWithIgnoreCase(".xml")) return;
    std::unique_ptr<juce::InputStream> data;
    // No stream is opened for an entry declared above kTailleMaxEntree; that, or an unreadable
    // entry, is an error that ends the pack.
    if (entry->uncompressedSize <= kTailleMaxEntree) data.reset(zip.createStreamForEntry(index));
    if (data == nullptr)
    {
        import.r.erreur = "cannot write " + name.fromLastOccurrenceOf("/", false, false);
        return;
    }
    if (sample)
        import.sample(name.substring(debutSamples + 8), *data, entry->uncompressedSize);
    else
        import.preset(name.fromLastOccurrenceOf("/", false, false), *data, entry->uncompressedSize);
}
} // namespace

ResultatImport importerPresets(const juce::File& source, const juce::File& presets, const juce::File& samples,
                               const PresetLisible& lisible)
{
    // The whole source is read into memory, capped at kTailleMaxEntree.
    presets.createDirectory();
    Import import{presets, samples, lisible, {}, {}};
    juce::MemoryBlock octets;
    const auto lu = litFichier(source, (size_t)kTailleMaxEntree, octets);
    if (lu != Lecture::faite)
    {
        import.r.erreur = (lu == Lecture::tropGrande        ? "too large: "
                           : source.hasFileExtension("xml") ? "cannot copy "
                                                            : "not a preset pack: ") +
                          source.getFileName();
        return import.r;
    }
    // The stream reads octets in place; both stay alive until the zip is done.
    juce::MemoryInputStream flux(octets, false);
    if (source.hasFileExtension("xml"))
    {
        import.preset(source.getFileName(), flux, (juce::int64)octets.getSize());
        import.annuleSiEchec();
        return import.r;
    }
    // A pack never inflates beyond a few hundred times its size (presets compress about tenfold,
    // samples barely), nor beyond the absolute bound.
    import.plafond = std::min(kTailleMaxPack,
                              std::max<juce::int64>(64LL * 1024 * 1024, 400 * (juce::int64)octets.getSize()));
    juce::ZipFile zip(flux);
    if (zip.getNumEntries() == 0)
    {
        import.r.erreur = "not a preset pack: " + source.getFileName();
        return import.r;
    }
    // Stops at the first entry that sets an error.
    for (int i = 0; i < zip.getNumEntries() && import.r.erreur.isEmpty(); ++i)
        importeEntree(zip, i, import);
    import.annuleSiEchec();
    return import.r;
}

} // namespace pelmar
