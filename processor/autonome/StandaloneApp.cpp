#include "processor/autonome/FenetreAutonome.h"
#include "processor/autonome/ChoixSortie.h"
#include "processor/autonome/EntreeMidiJack.h"
#include "processor/autonome/ReglagesSurs.h"
#include "ui/look/LookReglages.h"

#include <atomic>
#include <csignal>
#include <iostream>

// The standalone application: the framework's application object around the instrument, with the
// program's own borderless window.

namespace ulvex
{

namespace
{
// A terminal's Ctrl-C or the session ending: the quit goes through the normal path, which saves.
std::atomic<bool> quitDemande{false};
extern "C" void surSignalDeFin(int)
{
    quitDemande.store(true);
}
} // namespace

class StandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    StandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "ULVEX";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "";
        // Never the framework's timed save: the window's saver writes the file whole and in place.
        options.millisecondsBeforeSaving = -1;
        proprietes.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return "ULVEX"; }
    const juce::String getApplicationVersion() override { return ULVEX_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        // Every dialog of the application takes the program's dialog look.
        juce::LookAndFeel::setDefaultLookAndFeel(&ui::lookReglages());
        std::signal(SIGTERM, surSignalDeFin);
        std::signal(SIGINT, surSignalDeFin);
        startTimer(200);
        // Before the framework's reader sees the file: a damaged one would crash every start.
        const auto avis = assainitReglages(proprietes.getStorageParameters().getDefaultFile());
        if (avis.isNotEmpty()) std::cerr << "ULVEX: " << avis << "\n";
        auto* settings = proprietes.getUserSettings();
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            // No display: the instrument still runs, without a window.
            const bool sansChoix = settings == nullptr || !settings->containsKey("audioSetup");
            holder = std::make_unique<juce::StandalonePluginHolder>(
                settings, false, juce::String(), nullptr,
                juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
            if (sansChoix || !sortieOuverte(holder->deviceManager)) choisitSortieAudio(holder->deviceManager);
            auto& collecteur = holder->player.getMidiMessageCollector();
            midiJack = std::make_unique<MidiJackSelonAppareil>(holder->deviceManager,
                                                               [&collecteur](const juce::MidiMessage& m)
                                                               { collecteur.addMessageToQueue(m); });
            return;
        }
        const auto fond =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
        fenetre = std::make_unique<StandaloneFilterWindow>(getApplicationName(), fond, settings, false);
        fenetre->setVisible(true);
    }

    void shutdown() override
    {
        stopTimer();
        fenetre = nullptr;
        midiJack = nullptr;
        holder = nullptr;
        if (auto* reglages = proprietes.getUserSettings(); reglages != nullptr && reglages->needsToBeSaved())
            sauveReglages(*reglages);
    }

    void systemRequestedQuit() override
    {
        if (holder != nullptr) holder->savePluginState();
        if (fenetre != nullptr) fenetre->getPluginHolder()->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
            return;
        }
        quit();
    }

private:
    void timerCallback() override
    {
        if (quitDemande.exchange(false)) systemRequestedQuit();
    }

    juce::ApplicationProperties proprietes;
    std::unique_ptr<StandaloneFilterWindow> fenetre;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<MidiJackSelonAppareil> midiJack; // the windowless instrument's, on JACK
};

} // namespace ulvex

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ulvex::StandaloneApp();
}
