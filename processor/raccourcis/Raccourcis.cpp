#include "processor/PluginProcessor.h"

#include "pelmar/fichiers/EcritureSure.h"

namespace ulvex
{

juce::File UlvexAudioProcessor::fichierRaccourcis()
{
    return DossierPresets::dossierApplication().getChildFile("Shortcuts.xml");
}

void UlvexAudioProcessor::chargeRaccourcis()
{
    const auto file = fichierRaccourcis();
    if (!file.existsAsFile())
    {
        raccourcis.poseLiensUsine();
        return;
    }
    raccourcis.videTout(); // a malformed file gives no links
    if (const auto xml = lisXml(file); xml != nullptr && xml->hasTagName("SHORTCUTS"))
        raccourcis.depuisXml(*xml);
}

void UlvexAudioProcessor::ecritRaccourcis()
{
    // Written whole beside the old file and moved into place: a crash never leaves half a table.
    // A failure stays silent, and the next change tries again.
    if (!raccourcisDuDisque) return; // tests and tools leave the user's file alone
    const auto file = fichierRaccourcis();
    if (file.getParentDirectory().createDirectory())
        pelmar::ecritTexte(file, raccourcis.versXml()->toString());
}

bool UlvexAudioProcessor::poseLienClavier(const juce::String& name, int code)
{
    if (!raccourcis.pose(name, code)) return false;
    ecritRaccourcis();
    return true;
}

void UlvexAudioProcessor::oublieLienClavier(const juce::String& name)
{
    raccourcis.oublie(name);
    ecritRaccourcis();
}

void UlvexAudioProcessor::oublieTousLiensClavier()
{
    raccourcis.videTout();
    ecritRaccourcis();
}

void UlvexAudioProcessor::retablitRaccourcisUsine()
{
    raccourcis.poseLiensUsine();
    ecritRaccourcis();
}

} // namespace ulvex
