/*
 * Implements the state subcommand. check reads a state document into an offline processor and
 * reports how many values were clamped or ignored. save builds a new document from the demo, a
 * preset or a state file, optionally changes machines and values, and writes it. For save, lis
 * fills a Sauvegarde and checks everything, including the output path, before any processor
 * exists. sauve then loads the source, prepares the processor, applies the changes and serializes
 * the state, checking its size before writing.
 */
#include "Commands.h"

#include "Fichiers.h"
#include "MachinesEtValeurs.h"

#include "processor/PluginProcessor.h"
#include "processor/presets/DossierPresets.h"

#include <ostream>

namespace ulvex::cli
{

namespace
{
int fail(std::ostream& err, const juce::String& message)
{
    return echecCommande(err, "state", message);
}

juce::File depuisIci(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

int verifie(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2) return fail(err, "check takes one FILE");
    const auto file = depuisIci(args[1]);
    juce::String error;
    auto xml = lisDocumentEtat(file, error);
    if (xml == nullptr) return fail(err, error);
    auto processor = processeurHorsLigne();
    int lines = 0;
    // The callback receives one line for each value the processor clamped or ignored; each line is
    // echoed and counted for the summary.
    processor->applyStateXml(*xml, true,
                             [&](const juce::String& line)
                             {
                                 out << line << "\n";
                                 ++lines;
                             });
    int patterns = 0;
    for (int i = 0; i < seq::kNumPatterns; ++i)
        patterns += processor->patternHasContent(i) ? 1 : 0;
    // Uses singular and plural forms: one pattern and no clamped values reads "1 pattern, 0 values
    // clamped or ignored".
    out << file.getFileName() << ": readable, " << patterns << " pattern" << (patterns == 1 ? "" : "s")
        << ", " << lines << " value" << (lines == 1 ? "" : "s") << " clamped or ignored\n";
    return 0;
}

// What "state save" reads from its line.
struct Sauvegarde
{
    juce::File cible, source;
    bool demo = false;
    juce::StringArray machines, valeurs;
};

juce::String lis(const juce::StringArray& args, Sauvegarde& s)
{
    // The target file comes first and may not look like an option.
    if (args.size() < 2 || args[1].startsWith("-"))
        return "save takes FILE, then --demo, --preset NAME or --state FILE";
    s.cible = depuisIci(args[1]);
    for (int i = 2; i < args.size(); ++i)
    {
        const auto& a = args[i];
        if (a == "--demo")
        {
            s.demo = true;
            continue;
        }
        if (a != "--preset" && a != "--state" && a != "--machines" && a != "--set")
            return "unknown option '" + a + "'";
        if (i + 1 >= args.size()) return "option " + a + " needs a value";
        const auto v = args[++i];
        // --machines and --set may repeat and accumulate; machines are split on commas.
        if (a == "--machines")
            s.machines.addTokens(v, ",", "");
        else if (a == "--set")
            s.valeurs.add(v);
        else if (s.source != juce::File())
            return "--state and --preset both name the document: give one";
        else if (a == "--state")
            s.source = depuisIci(v);
        else if ((s.source = DossierPresets(DossierPresets::parDefaut()).fichierDe(v)) == juce::File() ||
                 !s.source.existsAsFile())
            return "no preset named '" + v + "' (see ulvex presets list)";
    }
    // Exactly one document is allowed, so demo together with a source, or neither of them, is
    // refused.
    if (s.demo == (s.source != juce::File()))
        return "give one document: --demo, --preset NAME or --state FILE";
    // The changes are validated here, before any file is read; they are applied only after the
    // processor is prepared.
    if (const auto why = verifieMachinesEtValeurs(s.machines, s.valeurs); why.isNotEmpty()) return why;
    if (const auto why = sortieRefusee(s.cible); why.isNotEmpty()) return why;
    if (memeFichier(s.cible, s.source))
        return s.cible.getFullPathName() + " is the document read: choose another file";
    return {};
}

int sauve(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    Sauvegarde s;
    if (const auto why = lis(args, s); why.isNotEmpty()) return fail(err, why);
    auto processor = processeurHorsLigne();
    if (s.demo)
        chargeDemo(*processor);
    else
    {
        juce::String error;
        const auto document = lisDocumentEtat(s.source, error);
        if (document == nullptr) return fail(err, error);
        processor->applyStateXml(*document, true);
    }
    // The rate and buffer size are set before prepareToPlay, so the machines are built for 48000
    // Hz and 512-sample blocks before any values are applied.
    processor->setRateAndBufferSizeDetails(48000.0, 512);
    processor->prepareToPlay(48000.0, 512); // the machines are made for the sound they will have
    if (const auto why = appliqueMachinesEtValeurs(*processor, s.machines, s.valeurs); why.isNotEmpty())
        return fail(err, why);
    const auto document = processor->buildStateXml();
    // A null document gives empty text, which passes the size check and is then refused at the
    // write.
    const auto texte = document != nullptr ? document->toString() : juce::String();
    // documentTropGrand returns a reason when the UTF-8 byte count is too large, and the command
    // stops before anything is written.
    if (const auto trop = documentTropGrand(texte.getNumBytesAsUTF8()); trop.isNotEmpty())
        return fail(err,
                    "cannot write " + s.cible.getFullPathName() + ": " + trop + "; nothing was replaced");
    if (document == nullptr || !pelmar::ecritTexte(s.cible, texte))
        return fail(err, "cannot write " + s.cible.getFullPathName() + "; nothing was replaced");
    out << "saved " << s.cible.getFullPathName() << "\n";
    return 0;
}
} // namespace

int runState(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    const auto verbe = args.isEmpty() ? juce::String() : args[0];
    if (verbe == "check") return verifie(args, out, err);
    if (verbe == "save") return sauve(args, out, err);
    // An empty line and an unknown verb give different messages, and both point to the help.
    return fail(err, (verbe.isEmpty() ? juce::String("a subcommand is needed")
                                      : "unknown subcommand '" + verbe + "'") +
                         " (ulvex state --help)");
}

} // namespace ulvex::cli
