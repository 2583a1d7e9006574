/*
 * Dispatches the `ulvex` command line: the first argument names a command and the rest become its
 * arguments. Version and help are answered first. No arguments or an unknown command print to err
 * and return 2. Before a known command runs, its `--name=value` options are split into two
 * arguments, and render, presets and sounds first install the factory content into the user's
 * presets folder. `echecCommande` gives every command the same one-line error form and exit
 * status.
 */
#include "Commands.h"

#include "engine/machines/Banques.h"
#include "processor/presets/DossierPresets.h"
#include "processor/presets/UsineEmbarquee.h"

#include <ostream>

namespace ulvex::cli
{

// Splits only at the first '=', and only for options that start with "--": "--rate=44100" becomes
// "--rate", "44100", while "--set=CUTOFF=0.5" becomes "--set", "CUTOFF=0.5". Single-dash options
// and plain values pass through unchanged.
juce::StringArray separeOptions(const juce::StringArray& args)
{
    juce::StringArray out;
    for (const auto& a : args)
    {
        if (a.startsWith("--") && a.containsChar('='))
        {
            out.add(a.upToFirstOccurrenceOf("=", false, false));
            out.add(a.fromFirstOccurrenceOf("=", false, false));
        }
        else
            out.add(a);
    }
    return out;
}

// Control characters become '?', so a message that quotes a user's text or file name always stays
// on one line. Commands return the 2 directly as their exit status.
int echecCommande(std::ostream& err, const char* commande, const juce::String& message)
{
    juce::String ligne;
    for (auto c : message)
        ligne << (c < 0x20 || c == 0x7f ? (juce::juce_wchar)'?' : c);
    err << "ulvex " << commande << ": " << ligne.toStdString() << "\n";
    return 2;
}

namespace
{
bool demandeAide(const juce::StringArray& args)
{
    return args.contains("--help") || args.contains("-h");
}

// The commands that read the user's presets find the factory ones there, as the instrument's first
// start puts them, even when only the program was copied.
void installeUsine()
{
    // The samples folder only when a package brought factory samples: a render makes no folders.
    const bool samples = pelmar::dossierPresetsUsine("ULVEX").getChildFile("Samples").isDirectory();
    installeContenuUsine(DossierPresets::parDefaut(), samples ? dp::dossierSamples() : juce::File());
}
} // namespace

int lance(juce::StringArray args, std::ostream& out, std::ostream& err)
{
    if (args.isEmpty())
    {
        printUsage(err);
        return 2;
    }
    const auto commande = args[0];
    args.remove(0);
    if (commande == "--version" || commande == "-V")
    {
        out << "ulvex " << ULVEX_VERSION << "\n";
        return 0;
    }
    if (commande == "help" || commande == "--help" || commande == "-h")
    {
        // "ulvex help render" prints render's usage; an unknown or missing topic prints the
        // general usage instead.
        const auto sujet = args.isEmpty() ? juce::String() : args[0];
        printUsage(out, commandeConnue(sujet) ? sujet : juce::String());
        return 0;
    }
    if (!commandeConnue(commande))
    {
        err << "ulvex: unknown command '" << commande << "' (ulvex --help lists the commands)\n";
        return 2;
    }
    // This check runs before the options are split or parsed, so "--help" anywhere after a known
    // command wins, even where it would be an option's value.
    if (demandeAide(args))
    {
        printUsage(out, commande);
        return 0;
    }
    args = separeOptions(args);
    // Runs before the command parses its own options, so it happens even when that parsing then
    // fails.
    if (commande == "render" || commande == "presets" || commande == "sounds") installeUsine();
    if (commande == "info") return runInfo(args, out, err);
    if (commande == "render") return runRender(args, out, err);
    if (commande == "state") return runState(args, out, err);
    if (commande == "snapshot") return runSnapshot(args, out, err);
    if (commande == "presets") return runPresets(args, out, err);
    // Every known command not tested above ends here, so a new command must be tested before this
    // line.
    return runSounds(args, out, err);
}

} // namespace ulvex::cli
