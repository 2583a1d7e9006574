/*
 * Reads `ulvex render` arguments into RenderOptions in stages, stopping at the first error. Each
 * argument is read as it comes: as a flag, or as an option whose value follows it. Then the
 * options are checked together for a mode, their ranges and valid combinations. Then every output
 * path is checked against the inputs. Machine names and `--set` values are checked last. Some
 * defaults are filled in on the way, such as four bars for a pattern played without MIDI.
 */
#include "OptionsRendu.h"

#include "Fichiers.h"
#include "FluxStandard.h"
#include "MachinesEtValeurs.h"
#include "Nombres.h"
#include "processor/presets/DossierPresets.h"
#include "sequencer/Emplacements.h"

namespace ulvex::cli
{

namespace
{
// "A1" .. "H16" to 0..127, or -1.
int parsePatternLabel(const juce::String& text)
{
    const auto t = text.trim().toUpperCase();
    if (t.length() < 2 || t[0] < 'A' || t[0] > 'H' || !t.substring(1).containsOnly("0123456789")) return -1;
    const int number = t.substring(1).getIntValue();
    if (number < 1 || number > 16) return -1;
    // Rows A..H give 16 slots each: "c3" is row 2, so 2*16 + 3 - 1 = 34. "A0" and "A17" are
    // refused, while "A01" reads as 1 and is accepted.
    return (t[0] - 'A') * 16 + number - 1;
}

// An option without a value; false when a is not one.
bool lisDrapeau(const juce::String& a, RenderOptions& o)
{
    if (a == "--demo" || a == "--song" || a == "--float")
        (a == "--demo" ? o.demo : (a == "--song" ? o.song : o.asFloat)) = true;
    else if (a == "-q" || a == "--quiet")
        o.silencieux = true;
    else
        return false;
    return true;
}

// --state FILE or --preset NAME: the document the render plays.
juce::String lisDocument(const juce::String& a, const juce::String& v, RenderOptions& o)
{
    // Any second document option is refused, including the same --state given twice.
    if (o.state != juce::File()) return "--state and --preset both name the document: give one";
    if (a == "--state")
    {
        o.state = juce::File::getCurrentWorkingDirectory().getChildFile(v);
        return {};
    }
    // A stored preset, by its name: one file of the presets folder.
    o.state = DossierPresets(DossierPresets::parDefaut()).fichierDe(v);
    // fichierDe gives an empty File for a name it cannot map; that case and a missing file get the
    // same message.
    if (o.state == juce::File() || !o.state.existsAsFile())
        return "no preset named '" + v + "' (see ulvex presets list)";
    return {};
}

// A numeric option's value.
juce::String lisNombre(const juce::String& a, const juce::String& v, RenderOptions& o)
{
    // --block and --bars must be whole numbers. Through entierBorne, "--bars 1e12" becomes INT_MAX
    // and fails the range check instead of wrapping.
    const bool entier = a == "--block" || a == "--bars";
    const auto n = nombreStrict(v, !entier);
    if (!n) return a + " takes a " + (entier ? "whole number" : "number") + ", not '" + v + "'";
    if (entier)
        (a == "--block" ? o.block : o.bars) = entierBorne(*n);
    else
        (a == "--rate" ? o.rate : (a == "--tail" ? o.tail : (a == "--bpm" ? o.bpm : o.longueurMax))) = *n;
    // Tracked separately because bpm 0 means "use the document's tempo", and an explicit "--bpm 0"
    // must still fail the range check.
    o.bpmDonne = o.bpmDonne || a == "--bpm";
    return {};
}

// --pattern LABEL or --chain LABEL,LABEL,...
juce::String lisMotifs(const juce::String& a, const juce::String& v, RenderOptions& o)
{
    if (a == "--pattern")
    {
        o.pattern = parsePatternLabel(v);
        return o.pattern < 0 ? "--pattern takes a label from A1 to H16" : juce::String();
    }
    for (const auto& label : juce::StringArray::fromTokens(v, ",", ""))
    {
        const int index = parsePatternLabel(label);
        if (index < 0) return "--chain takes labels from A1 to H16, not '" + label.trim() + "'";
        // Repeated --chain options append to the same chain.
        o.chain.push_back(index);
    }
    return {};
}

// An option that takes a value, with its value.
juce::String lisValeur(const juce::String& a, const juce::String& v, RenderOptions& o)
{
    if (a == "--midi" || a == "--out")
    {
        // For "-" the file is left empty, and the flag alone marks standard input or standard
        // output.
        const bool standard = estFluxStandard(v);
        (a == "--midi" ? o.midiStandard : o.sortieStandard) = standard;
        (a == "--midi" ? o.midi : o.out) =
            standard ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile(v);
    }
    else if (a == "--machines")
        o.machines.addTokens(v, ",", "");
    else if (a == "--set")
        o.sets.add(v);
    else if (a == "--state" || a == "--preset")
        return lisDocument(a, v, o);
    else if (a == "--stems")
        o.stems = juce::File::getCurrentWorkingDirectory().getChildFile(v);
    else if (a == "--pattern" || a == "--chain")
        return lisMotifs(a, v, o);
    else
        return lisNombre(a, v, o);
    return {};
}

// The options together: a mode, values in their ranges, combinations that make sense.
juce::String verifieEnsemble(RenderOptions& o)
{
    const bool midi = o.aMidi();
    const bool patternMode = o.joueUnMotif();
    // Without --bars a pattern plays four bars, or as long as the MIDI file that plays into it.
    if (patternMode && !midi && o.bars == 0) o.bars = 4;
    // A MIDI file alone, or anything that makes the sequencer play, is needed.
    if (!midi && !patternMode) return "give --midi FILE.mid, or --bars N to play a pattern";
    if (!o.chain.empty() && (o.song || o.pattern >= 0))
        return "--chain cannot be combined with --song or --pattern";
    // A one-pattern chain is refused; --pattern plays a single pattern.
    if (!o.chain.empty() && o.chain.size() < 2) return "--chain needs at least two patterns";
    if (o.demo && o.state != juce::File()) return "--demo and --state both choose the sound: give one";
    // Not checked for --song. --bars 0 is allowed only when a MIDI file sets the length.
    if (patternMode && !o.song && (o.bars < 0 || o.bars > 1000 || (o.bars == 0 && !midi)))
        return "--bars must lie between 1 and 1000";
    if (o.bpmDonne && !(o.bpm >= 20.0 && o.bpm <= 300.0)) return "--bpm must lie between 20 and 300";
    if (o.out == juce::File() && !o.sortieStandard)
        return "--out FILE.wav (or - for standard output) is required";
    if (o.rate < 8000.0 || o.rate > 384000.0) return "--rate must lie between 8000 and 384000";
    if (o.block < 1 || o.block > 65536) return "--block must lie between 1 and 65536";
    if (!(o.tail >= 0.0 && o.tail <= 600.0)) return "--tail must lie between 0 and 600 seconds";
    if (!(o.longueurMax >= 1.0 && o.longueurMax <= 86400.0))
        return "--max-length must lie between 1 and 86400 seconds";
    return {};
}

// Every file the render writes may be written and is none of its inputs.
juce::String verifieSorties(const RenderOptions& o)
{
    // Standard output skips the check because `out` is then empty.
    if (const auto why = o.sortieStandard ? juce::String() : sortieRefusee(o.out); why.isNotEmpty())
        return why;
    if (!o.sortieStandard && (memeFichier(o.out, o.midi) || memeFichier(o.out, o.state)))
        return "--out " + o.out.getFullPathName() + " is an input of this render: choose another file";
    if (o.stems == juce::File()) return {};
    if (o.stems.exists() && !o.stems.isDirectory())
        return "--stems " + o.stems.getFullPathName() + " is a file, not a folder";
    for (int t = 0; t < kNumTracks; ++t)
    {
        // Each stem is checked where the render will write it, one T<n>.wav per track in the
        // folder.
        const auto stem = o.stems.getChildFile("T" + juce::String(t + 1) + ".wav");
        if (const auto why = sortieRefusee(stem); why.isNotEmpty()) return why;
        if (memeFichier(stem, o.midi) || memeFichier(stem, o.state) || memeFichier(stem, o.out))
            return "the stem " + stem.getFullPathName() +
                   " is an input or the main output: choose another folder";
    }
    return {};
}
} // namespace

bool litOptionsRendu(const juce::StringArray& args, RenderOptions& o, juce::String& error)
{
    // Any argument that is neither a flag nor in this list is an unknown option.
    static const juce::StringArray avecValeur{
        "--midi", "--out", "--machines",   "--set",   "--state", "--preset",  "--stems", "--rate",
        "--tail", "--bpm", "--max-length", "--block", "--bars",  "--pattern", "--chain"};
    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
    {
        const auto& a = args[i];
        if (lisDrapeau(a, o)) continue;
        if (!avecValeur.contains(a))
            error = "unknown option '" + a + "' (ulvex render --help)";
        else if (i + 1 >= args.size())
            error = "option " + a + " needs a value";
        else
            error = lisValeur(a, args[++i], o);
    }
    // Checks run in this order, so argument errors are reported before errors about combinations,
    // outputs or machines.
    if (error.isEmpty()) error = verifieEnsemble(o);
    if (error.isEmpty()) error = verifieSorties(o);
    if (error.isEmpty()) error = verifieMachinesEtValeurs(o.machines, o.sets);
    return error.isEmpty();
}

} // namespace ulvex::cli
