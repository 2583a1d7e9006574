#include "processor/PluginProcessor.h"
#include "processor/exportations/EntreeLv2.h"
#include "ui/plaque/PlaqueEditor.h"

// Where the processor meets its editor. Compiled into each program that holds the whole
// instrument (the plug-in formats, the command line, the tests), so that the processor's library
// never depends on the faceplate's, and the faceplate sees only InterfacePlaque.h.

namespace ulvex
{

std::atomic<UlvexAudioProcessor*>& derniereCreation()
{
    static std::atomic<UlvexAudioProcessor*> derniere{nullptr};
    return derniere;
}

juce::AudioProcessorEditor* UlvexAudioProcessor::createEditor()
{
    // The standalone application picks up where it was when its first editor opens.
    if (wrapperType == wrapperType_Standalone) repriseAuDemarrage();
    return new ui::plaque::PlaqueEditor(*this);
}

} // namespace ulvex

// The plug-in formats' entry point; kept beside createEditor so that a format pulls both in.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processeur = new ulvex::UlvexAudioProcessor();
    ulvex::derniereCreation().store(processeur);
    return processeur;
}
