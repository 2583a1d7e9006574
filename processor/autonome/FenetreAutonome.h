#pragma once

#include "processor/autonome/EntreeMidiJack.h"
#include "processor/autonome/ReglagesSurs.h"
#include "ui/look/LookReglages.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace ulvex
{

// Where the window opens: at its remembered place (x and y both other than -100), kept inside the
// user area of the display holding it; otherwise centred in the primary display's user area.
juce::Rectangle<int> placeFenetre(int x, int y, int largeur, int hauteur, juce::Rectangle<int> zoneEcran,
                                  juce::Rectangle<int> zonePrincipale);

// The options menu's rows for what the host object offers now (Link only once the processor said
// it is available).
juce::PopupMenu construitMenuOptions();

// The standalone application's main window: no title bar, no system buttons (the editor draws its
// own, through the host object), the plug-in holder for devices, player and settings, and the
// editor as its whole content.
class StandaloneFilterWindow : public juce::DocumentWindow
{
public:
    static constexpr int kNonPlace = -100;

    // surLeBureau: false makes the window without showing it on a display (tests).
    StandaloneFilterWindow(const juce::String& title, juce::Colour fond, juce::PropertySet* settings,
                           bool takeOwnershipOfSettings, bool surLeBureau = true);
    ~StandaloneFilterWindow() override;

    void installerCrochets();
    void montrerMenuOptions(juce::Component* anchor);
    void handleMenuResult(int id);
    void resetToDefaultState();
    void closeButtonPressed() override;
    void resized() override;

    juce::StandalonePluginHolder* getPluginHolder() { return pluginHolder.get(); }
    juce::AudioProcessor* getAudioProcessor() const { return pluginHolder->processor.get(); }

private:
    class Contenu;
    void metContenu();
    void sauveEtat();
    void chargeEtat();
    juce::File dernierFichier() const;

    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    ui::LookReglages look; // the options menu's
    std::unique_ptr<juce::FileChooser> choix;
    std::unique_ptr<SauvegardeAuto> sauvegarde;
    std::unique_ptr<MidiJackSelonAppareil> midiJack; // MIDI in while playing through JACK
    // Stores the state in the settings and the settings on disk; true when both are down.
    bool ecritEtat();
    void remetAZero();

    // Keeps the window's size within the editor's limits, counting the window's own border.
    struct Contraintes : juce::ComponentBoundsConstrainer
    {
        StandaloneFilterWindow* fenetre = nullptr;
        void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                         const juce::Rectangle<int>& limits, bool top, bool left, bool bottom,
                         bool right) override;
    } contraintes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandaloneFilterWindow)
};

} // namespace ulvex
