/*
 * Implements `ulvex presets`: the first argument picks a verb, which must come with its exact
 * number of arguments, and any other shape prints usage and returns 2. Import and save go through
 * an offline processor. List, export, rename, delete and favourite work directly on the default
 * presets folder through DossierPresets. Every failure goes through `echecCommande`, and so
 * returns 2 with one line on err.
 */
#include "Commands.h"
#include "Fichiers.h"

#include "processor/PluginProcessor.h"
#include "processor/presets/DossierPresets.h"

#include <ostream>

namespace ulvex::cli
{

namespace
{
int usage(std::ostream& err)
{
    err << "ulvex presets: expected list, import, export, save, rename, delete or favourite with their "
           "arguments (ulvex presets --help)\n";
    return 2;
}

int fail(std::ostream& err, const juce::String& message)
{
    return echecCommande(err, "presets", message);
}

juce::File depuisIci(const juce::String& path)
{
    // Relative paths are resolved against the working directory; absolute paths are kept as they
    // are.
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

int liste(std::ostream& out)
{
    DossierPresets dossier(DossierPresets::parDefaut());
    // Favourites come first. Numbers start at 1 and are zero-padded to two digits, as in "01 *
    // Name", with three spaces in place of the star for other presets.
    const auto names = dossier.nomsFavorisDabord();
    const auto favourites = dossier.favoris();
    for (int i = 0; i < names.size(); ++i)
        out << juce::String(i + 1).paddedLeft('0', 2) << (favourites.contains(names[i]) ? " * " : "   ")
            << names[i].toStdString() << "\n";
    // An empty folder is not an error: the command reports the folder and returns 0.
    if (names.isEmpty()) out << "no presets in " << dossier.racine().getFullPathName().toStdString() << "\n";
    return 0;
}

int importe(const juce::String& path, std::ostream& out, std::ostream& err)
{
    const auto source = depuisIci(path);
    if (!source.existsAsFile()) return fail(err, "no such file: " + source.getFullPathName());
    auto processor = processeurHorsLigne();
    const auto r = processor->importePresets(source);
    // The counts are printed even when the import then fails. Unreadable entries only warn; only
    // `r.erreur` makes the exit status 2.
    out << "presets copied: " << r.presetsCopies << "\nsamples copied: " << r.samplesCopies
        << "\nskipped: " << r.ignores << "\n";
    for (const auto& nom : r.presets)
        out << "  imported: " << nom.toStdString() << "\n";
    for (const auto& nom : r.illisibles)
        err << "ulvex presets import: warning: " << nom.toStdString()
            << " is not a readable preset; skipped\n";
    return r.erreur.isEmpty() ? 0 : fail(err, r.erreur);
}

int sauve(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    auto processor = processeurHorsLigne();
    // Accepts only "save NAME --demo" or "save NAME --state FILE"; any other shape is a usage
    // error.
    if (args.size() == 3 && args[2] == "--demo")
        chargeDemo(*processor);
    else if (args.size() == 4 && args[2] == "--state")
    {
        juce::String error;
        const auto document = lisDocumentEtat(depuisIci(args[3]), error);
        if (document == nullptr) return fail(err, error);
        processor->applyStateXml(*document, true);
    }
    else
        return usage(err);
    // The name is checked before saving; fichierDe returns an empty File for a name that cannot be
    // a preset file.
    if (DossierPresets(processor->presetsDirectory()).fichierDe(args[1]) == juce::File())
        return fail(err, "'" + args[1] + "' cannot be a preset name");
    juce::String raison;
    if (!processor->savePreset(args[1], &raison))
        return fail(err,
                    "cannot write the preset '" + args[1] + "'" + (raison.isNotEmpty() ? ": " + raison : ""));
    out << "saved " << processor->presetCourant().toStdString() << "\n";
    return 0;
}

// The stored presets (all, or the ones named) as a pack: one "<name>.xml" entry each, as import
// reads it back. Written whole, then moved into place.
int exporte(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    const auto cible = depuisIci(args[1]);
    // The target is refused before any preset is read or packed.
    if (const auto why = sortieRefusee(cible); why.isNotEmpty()) return fail(err, why);
    DossierPresets dossier(DossierPresets::parDefaut());
    juce::StringArray noms;
    for (int i = 2; i < args.size(); ++i)
        noms.add(args[i]);
    // With no names after the target, every stored preset is exported.
    if (noms.isEmpty()) noms = dossier.noms();
    if (noms.isEmpty()) return fail(err, "no presets to export in " + dossier.racine().getFullPathName());
    juce::ZipFile::Builder paquet;
    for (const auto& nom : noms)
    {
        const auto fichier = dossier.fichierDe(nom);
        // Any unknown name stops the export before anything is written.
        if (fichier == juce::File() || !fichier.existsAsFile())
            return fail(err, "no preset named '" + nom + "'");
        // Each entry gets maximum compression and is named after the preset's file, so an import
        // restores the same names.
        paquet.addFile(fichier, 9, fichier.getFileName());
    }
    juce::MemoryOutputStream zip;
    // The whole zip is built in memory and written in a single call, so a failure leaves the
    // target as it was.
    if (!paquet.writeToStream(zip, nullptr) || !ecritFichier(cible, zip.getData(), zip.getDataSize()))
        return fail(err, "cannot write " + cible.getFullPathName() + "; nothing was replaced");
    out << "exported " << noms.size() << " preset" << (noms.size() == 1 ? "" : "s") << " to "
        << cible.getFullPathName() << "\n";
    return 0;
}

bool existe(const DossierPresets& dossier, const juce::String& name)
{
    const auto file = dossier.fichierDe(name);
    // Also false for names fichierDe cannot map to a file.
    return file != juce::File() && file.existsAsFile();
}
} // namespace

// "presets ...": the stored presets listed (favourites first and starred, numbered as the faceplate
// numbers them), imported, saved from a document, renamed, deleted into the trash and starred.
int runPresets(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    const auto verb = args.isEmpty() ? juce::String() : args[0];
    // Exact argument counts: "list extra" and "import a b" fall through to usage.
    if (verb == "list" && args.size() == 1) return liste(out);
    if (verb == "import" && args.size() == 2) return importe(args[1], out, err);
    // Export and save take variable arguments and are checked here, before the folder object below
    // is created.
    if (verb == "export" && args.size() >= 2) return exporte(args, out, err);
    if (verb == "save" && args.size() >= 3) return sauve(args, out, err);

    DossierPresets dossier(DossierPresets::parDefaut());
    if (verb == "rename" && args.size() == 3)
    {
        if (!existe(dossier, args[1])) return fail(err, "no preset named '" + args[1] + "'");
        // The new name must be free, so a rename never overwrites another preset.
        if (existe(dossier, args[2])) return fail(err, "a preset named '" + args[2] + "' exists");
        if (!dossier.renomme(args[1], args[2])) return fail(err, "cannot rename '" + args[1] + "'");
        out << "renamed\n";
        return 0;
    }
    if (verb == "delete" && args.size() == 2)
    {
        if (!existe(dossier, args[1])) return fail(err, "no preset named '" + args[1] + "'");
        if (!dossier.jette(args[1])) return fail(err, "cannot delete '" + args[1] + "'");
        // The message names the `.corbeille` folder under the presets root, where the deleted
        // preset is said to go.
        out << "deleted (moved to "
            << dossier.racine().getChildFile(".corbeille").getFullPathName().toStdString() << ")\n";
        return 0;
    }
    // Only "on" and "off" are accepted; any other third argument prints usage.
    if (verb == "favourite" && args.size() == 3 && (args[2] == "on" || args[2] == "off"))
    {
        if (!existe(dossier, args[1])) return fail(err, "no preset named '" + args[1] + "'");
        // The favourite is set under the stored file's name rather than the name as typed. The
        // list is then printed, so the new star shows.
        if (!dossier.poseFavori(dossier.fichierDe(args[1]).getFileNameWithoutExtension(), args[2] == "on"))
            return fail(err, "cannot write the favourites in " + dossier.racine().getFullPathName());
        return liste(out);
    }
    return usage(err);
}

} // namespace ulvex::cli
