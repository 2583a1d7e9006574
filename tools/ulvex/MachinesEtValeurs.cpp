/*
 * Checks and applies the `--machines` and `--set` options. The check needs no processor, so bad
 * names and numbers are refused before any file is written. Applying them first switches each
 * named track's machine and services that change, then sets the parameter values. Parameter
 * identifiers are checked only while applying, because only the processor knows them.
 */
#include "MachinesEtValeurs.h"

#include "Nombres.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/PluginProcessor.h"
#include "processor/parametres/ParamLayout.h"

namespace ulvex::cli
{

namespace
{
// A catalogue name is tried first and an identifier second; the result is -1 when neither matches.
int indexDeMachine(const juce::String& nom)
{
    const int parNom = MachineRegistry::indexOf(nom);
    return parNom >= 0 ? parNom : MachineRegistry::indexOfId(nom);
}
} // namespace

juce::String verifieMachinesEtValeurs(const juce::StringArray& machines, const juce::StringArray& valeurs)
{
    // Fewer names than tracks is fine: tracks past the last name keep their machine.
    if (machines.size() > kNumTracks) return "--machines names at most six machines, one per track";
    for (const auto& m : machines)
        if (m.trim() != "-" && indexDeMachine(m.trim()) < 0)
            return "unknown machine '" + m.trim() + "' (see ulvex info machines)";
    // Only the number after the first '=' is checked here: "CUTOFF=1e3" passes, while "CUTOFF" and
    // "CUTOFF=abc" are refused.
    for (const auto& v : valeurs)
        if (!v.containsChar('=') || !nombreStrict(v.fromFirstOccurrenceOf("=", false, false), true))
            return "--set takes IDENTIFIER=NUMBER, not '" + v + "'";
    return {};
}

juce::String appliqueMachinesEtValeurs(UlvexAudioProcessor& processor, const juce::StringArray& machines,
                                       const juce::StringArray& valeurs)
{
    for (int t = 0; t < machines.size(); ++t)
    {
        const auto nom = machines[t].trim();
        if (nom == "-") continue;
        auto* param = processor.parameters().getParameter(ParamIds::machine(t));
        // The machine's catalogue index is stored through the parameter's 0..1 range, as the host
        // would set it.
        param->setValueNotifyingHost(param->convertTo0to1((float)indexDeMachine(nom)));
    }
    // The pending machine switches take effect here, before any value below is set.
    processor.serviceMachineChanges();
    // After the machine change, which sets the new machine's knobs to their defaults.
    for (const auto& v : valeurs)
    {
        const auto id = v.upToFirstOccurrenceOf("=", false, false).trim();
        auto* param = processor.parameters().getParameter(id);
        // Stops at the first unknown identifier; the machines and any values already set stay
        // applied.
        if (param == nullptr) return "unknown parameter '" + id + "' (see ulvex info params)";
        const auto nombre = nombreStrict(v.fromFirstOccurrenceOf("=", false, false), true);
        // The 0.0 fallback is never reached after a successful check, which has already parsed the
        // same text.
        param->setValueNotifyingHost(param->convertTo0to1((float)nombre.value_or(0.0)));
    }
    return {};
}

} // namespace ulvex::cli
