/*
 * Handles the sounds subcommand, which lists one source's sounds, saves a loaded track as a named
 * sound, loads a sound into a stored preset's track, and renames or deletes a sound. runSounds
 * dispatches on the verb and the argument count. save and load share Options: lis parses it, and
 * charge loads the chosen document into a fresh offline processor before the sound operation runs.
 * A malformed line ends in usage, which returns 2, while a failed operation is reported through
 * echecCommande.
 */
#include "Commands.h"
#include "processor/presets/DossierPresets.h"

#include "processor/PluginProcessor.h"

#include <ostream>

namespace ulvex::cli
{

namespace
{
int usage(std::ostream& err)
{
    err << "ulvex sounds: expected list, save, load, rename or delete with their arguments (ulvex sounds "
           "--help)\n";
    return 2;
}

int fail(std::ostream& err, const juce::String& message)
{
    return echecCommande(err, "sounds", message);
}

int liste(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    int source = kMesSons;
    // Accepts either "list" alone or "list --source X", where X is my, presets or factory; my is
    // the default.
    bool ok = args.size() == 1 || args.size() == 3;
    if (ok && args.size() == 3)
    {
        // ok is set from args[1] first, so a wrong flag is still refused even when args[2] names a
        // valid source.
        ok = args[1] == "--source";
        if (args[2] == "presets")
            source = kSonsDePresets;
        else if (args[2] == "factory")
            source = kSonsUsine;
        else if (args[2] != "my")
            ok = false;
    }
    if (!ok) return usage(err);
    auto processor = processeurHorsLigne();
    const auto entries = processor->soundEntries(source);
    for (const auto& e : entries)
        out << e.label.toStdString() << "\t" << e.machine.toStdString() << "\n";
    // Unreadable presets are reported as warnings on err, and the listing still exits with 0.
    for (const auto& nom : processor->presetsIllisibles())
        echecCommande(err, "sounds",
                      "warning: the preset '" + nom + "' cannot be read; its sounds are not listed");
    // An empty source prints a message to out instead of failing.
    if (entries.empty()) out << "no sounds in " << soundSourceName(source).toStdString() << "\n";
    return 0;
}

// The options after "save NAME" or "load NAME": a track 1..6 and where the sounds come from.
struct Options
{
    int track = -1;
    juce::String state, preset;
    bool demo = false;
};

bool lis(const juce::StringArray& args, Options& o)
{
    // Options start at index 2, because args[0] is the verb and args[1] is the sound's name.
    for (int i = 2; i < args.size(); ++i)
    {
        const bool suivant = i + 1 < args.size();
        // A flag with no value after it falls through to the final else and fails the parse.
        if (args[i] == "--track" && suivant)
        {
            const auto v = args[++i];
            // Only digits are accepted, so "-1" and "2a" fail; "3" becomes track index 2.
            if (!v.containsOnly("0123456789") || v.getIntValue() < 1 || v.getIntValue() > kNumTracks)
                return false;
            o.track = v.getIntValue() - 1;
        }
        else if (args[i] == "--state" && suivant)
            o.state = args[++i];
        else if (args[i] == "--preset" && suivant)
            o.preset = args[++i];
        else if (args[i] == "--demo")
            o.demo = true;
        else
            return false;
    }
    // A track is required, and exactly one source must be named. For example, --demo together with
    // --state counts 2 and fails.
    return o.track >= 0 && (int)o.demo + (int)o.state.isNotEmpty() + (int)o.preset.isNotEmpty() == 1;
}

// Puts the document the options name into the processor; an error message when it cannot.
juce::String charge(UlvexAudioProcessor& p, const Options& o)
{
    if (o.demo)
    {
        chargeDemo(p);
        return {};
    }
    // A failed loadPreset is reported as an unknown preset name.
    if (o.preset.isNotEmpty())
        return p.loadPreset(o.preset, true) ? juce::String()
                                            : "no preset named '" + o.preset + "' (see ulvex presets list)";
    // The state path is taken relative to the working directory. When it cannot be read,
    // lisDocumentEtat's message is returned and nothing is applied.
    juce::String error;
    const auto document =
        lisDocumentEtat(juce::File::getCurrentWorkingDirectory().getChildFile(o.state), error);
    if (document != nullptr) p.applyStateXml(*document, true);
    return error;
}

int sauve(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    Options o;
    if (!lis(args, o)) return usage(err);
    auto processor = processeurHorsLigne();
    const auto error = charge(*processor, o);
    if (error.isNotEmpty()) return fail(err, error);
    // The name is converted to its stored form first; an empty result means it cannot be stored.
    // Control characters are blanked only in the error text.
    const auto nom = DossierPresets::nomStocke(args[1]);
    if (nom.isEmpty())
        return fail(err, "'" + args[1].replaceCharacters("\r\n\t", "   ") +
                             "' cannot be a sound's name (no control characters, slashes only as a name)");
    if (!processor->saveSound(o.track, nom)) return fail(err, "cannot save the sound '" + nom + "'");
    // The name as stored, which the lists show: "a/b" is kept as "ab".
    out << "saved " << nom.toStdString() << " (" << processor->soundMachine(nom).toStdString() << ")\n";
    return 0;
}

// Loads a saved sound into a track of a stored preset and saves the preset (its old version is
// kept among the backups).
int chargeDansPreset(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    Options o;
    // load writes back into a stored preset, so it needs --preset. Lines with --demo or --state
    // parse, but they are refused here.
    if (!lis(args, o) || o.preset.isEmpty()) return usage(err);
    auto processor = processeurHorsLigne();
    const auto error = charge(*processor, o);
    if (error.isNotEmpty()) return fail(err, error);
    if (!processor->loadSound(o.track, args[1]))
        return fail(err, "no readable sound named '" + args[1] + "'");
    // Machine changes from the loaded sound are serviced before the preset is saved.
    processor->serviceMachineChanges();
    // Saves under presetCourant, the name the processor holds after loading, which the success
    // message also prints.
    if (!processor->savePreset(processor->presetCourant()))
        return fail(err, "cannot write the preset '" + o.preset + "'");
    out << "loaded " << args[1].toStdString() << " into track " << o.track + 1 << " of "
        << processor->presetCourant().toStdString() << "\n";
    return 0;
}
} // namespace

// "sounds ...": one source's sounds listed with their machines, a track saved as a sound, a sound
// loaded into a track of a stored preset.
int runSounds(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    const auto verb = args.isEmpty() ? juce::String() : args[0];
    if (verb == "list") return liste(args, out, err);
    // save and load need at least a sound name; their options are checked in lis.
    if (verb == "save" && args.size() >= 2) return sauve(args, out, err);
    if (verb == "load" && args.size() >= 2) return chargeDansPreset(args, out, err);
    if (verb == "rename" && args.size() == 3)
    {
        auto processor = processeurHorsLigne();
        if (!processor->renameSound(args[1], args[2]))
            return fail(err, "cannot rename '" + args[1] + "' to '" + args[2] +
                                 "' (missing, or the new name is taken)");
        out << "renamed " << args[1].toStdString() << " to " << args[2].toStdString() << "\n";
        return 0;
    }
    if (verb == "delete" && args.size() == 2)
    {
        auto processor = processeurHorsLigne();
        if (!processor->deleteSound(args[1]))
            return fail(err, "no sound named '" + args[1] + "' could go to the trash");
        out << "moved " << args[1].toStdString() << " to the trash\n";
        return 0;
    }
    return usage(err);
}

} // namespace ulvex::cli
