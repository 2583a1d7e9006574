/*
 * Builds the standalone application's window around a StandalonePluginHolder, with no native title
 * bar. It fills the host hooks in pelmar::hoteStandalone so the editor can open the options menu,
 * minimise, close and read output latency. It picks an audio output when none was saved or the
 * saved one plays nothing, and sends JACK MIDI into the player's MIDI collector. Contenu makes the
 * window follow the editor's size, and Contraintes applies the editor's own constrainer to the
 * window. State is written automatically through SauvegardeAuto, which polls the processor's state
 * revision. On close, the position is stored and the parts are torn down in a fixed order.
 */
#include "FenetreAutonome.h"
#include "pelmar/fichiers/LectureSure.h"
#include "processor/etat/LectureXml.h"

#include "pelmar/autonome/HoteStandalone.h"
#include "processor/autonome/ChoixSortie.h"
#include "pelmar/fichiers/EcritureSure.h"
#include "pelmar/fichiers/FichierOrdinaire.h"
#include "processor/PluginProcessor.h"
#include "ui/look/QuestionPerte.h"

namespace ulvex
{

juce::Rectangle<int> placeFenetre(int x, int y, int largeur, int hauteur, juce::Rectangle<int> zoneEcran,
                                  juce::Rectangle<int> zonePrincipale)
{
    // A position is placed only when both coordinates differ from kNonPlace; otherwise the window
    // is centred on the primary area.
    constexpr int non = StandaloneFilterWindow::kNonPlace;
    if (x != non && y != non)
        return {
            // The saved position is clamped so the right and bottom edges fit the screen area:
            // with area 0..1920, width 1000 and x 1500, x becomes 920. The max keeps a window
            // wider than the area at the area's left edge.
            juce::jlimit(zoneEcran.getX(), std::max(zoneEcran.getX(), zoneEcran.getRight() - largeur), x),
            juce::jlimit(zoneEcran.getY(), std::max(zoneEcran.getY(), zoneEcran.getBottom() - hauteur), y),
            largeur, hauteur};
    return {zonePrincipale.getCentreX() - largeur / 2, zonePrincipale.getCentreY() - hauteur / 2, largeur,
            hauteur};
}

juce::PopupMenu construitMenuOptions()
{
    juce::PopupMenu m;
    // The item ids 1 to 5 are the values handleMenuResult switches on.
    m.addItem(1, TRANS("Audio/MIDI Settings..."));
    m.addSeparator();
    m.addItem(2, TRANS("Save current state..."));
    m.addItem(3, TRANS("Load a saved state..."));
    m.addSeparator();
    m.addItem(4, TRANS("Reset to default state"));
    const auto& hote = pelmar::hoteStandalone();
    // The sync item appears only when the availability and state hooks are set and sync is
    // available. The peer count is shown only while sync is on and its hook is set.
    if (hote.linkDisponible && hote.linkDisponible() && hote.linkActif)
    {
        m.addSeparator();
        const bool on = hote.linkActif();
        const juce::String pairs =
            on && hote.nombrePairs ? " (" + juce::String(hote.nombrePairs()) + " peer(s))" : juce::String();
        m.addItem(5, "Ableton Link sync" + pairs, true, on);
    }
    return m;
}

// Shows the processor's editor and follows its size; no notice bar above it.
class StandaloneFilterWindow::Contenu : public juce::Component, private juce::ComponentListener
{
public:
    explicit Contenu(juce::AudioProcessor& processor)
    {
        // The processor's own editor is used when it has one, otherwise a generic editor.
        editeur.reset(processor.hasEditor() ? processor.createEditorIfNeeded()
                                            : new juce::GenericAudioProcessorEditor(processor));
        // A null from createEditorIfNeeded also falls back to the generic editor.
        if (editeur == nullptr) editeur = std::make_unique<juce::GenericAudioProcessorEditor>(processor);
        addAndMakeVisible(*editeur);
        editeur->addComponentListener(this);
        setSize(editeur->getWidth(), editeur->getHeight());
    }
    ~Contenu() override
    {
        editeur->removeComponentListener(this);
        // The processor is told its editor is going before the member unique_ptr deletes it.
        if (auto* p = editeur->getAudioProcessor()) p->editorBeingDeleted(editeur.get());
    }
    juce::AudioProcessorEditor* editeurAffiche() const { return editeur.get(); }
    void resized() override { editeur->setBounds(getLocalBounds()); }

private:
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override
    {
        // Content follows the editor's own resizes. Because setContentOwned is called with
        // resize-to-fit, the window follows the content.
        if (wasResized) setSize(editeur->getWidth(), editeur->getHeight());
    }
    std::unique_ptr<juce::AudioProcessorEditor> editeur;
};

void StandaloneFilterWindow::Contraintes::checkBounds(juce::Rectangle<int>& bounds,
                                                      const juce::Rectangle<int>& previous,
                                                      const juce::Rectangle<int>& limits, bool top, bool left,
                                                      bool bottom, bool right)
{
    // With no window, content or editor constrainer, the default rules apply.
    auto* contenu = fenetre != nullptr ? dynamic_cast<Contenu*>(fenetre->getContentComponent()) : nullptr;
    auto* editeur = contenu != nullptr ? contenu->editeurAffiche() : nullptr;
    auto* limites = editeur != nullptr ? editeur->getConstrainer() : nullptr;
    if (limites == nullptr)
    {
        ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, top, left, bottom, right);
        return;
    }
    const auto bord = fenetre->getContentComponentBorder();
    // The editor's rules work on the content area: the border is taken off the proposed and the
    // previous bounds, the rules are applied, and the border is added back.
    auto interieur = bord.subtractedFrom(bounds);
    limites->checkBounds(interieur, bord.subtractedFrom(previous), limits, top, left, bottom, right);
    bounds = bord.addedTo(interieur);
}

StandaloneFilterWindow::StandaloneFilterWindow(const juce::String& title, juce::Colour fond,
                                               juce::PropertySet* settings, bool takeOwnershipOfSettings,
                                               bool surLeBureau)
    : DocumentWindow(title, fond, 0, surLeBureau)
{
    setUsingNativeTitleBar(false);
    setTitleBarHeight(0);
    setTitleBarButtonsRequired(0, false);
    // Contraintes reaches the editor through this pointer, so it is set before the constrainer is
    // installed.
    contraintes.fenetre = this;
    setConstrainer(&contraintes);
    installerCrochets();

    // No preferred device, no fixed channels, MIDI inputs not opened by themselves.
    const bool sansChoix = settings == nullptr || !settings->containsKey("audioSetup");
    pluginHolder = std::make_unique<juce::StandalonePluginHolder>(
        settings, takeOwnershipOfSettings, juce::String(), nullptr,
        juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
    // The framework takes the first kind of device that lists any; a running JACK server or the
    // desktop's default output is what a musician expects to hear.
    if (sansChoix || !sortieOuverte(pluginHolder->deviceManager))
        choisitSortieAudio(pluginHolder->deviceManager);
    auto& collecteur = pluginHolder->player.getMidiMessageCollector();
    // Messages from JACK reach the same collector as device MIDI. The lambda holds a reference
    // into the holder's player, so the destructor resets midiJack before the holder.
    midiJack = std::make_unique<MidiJackSelonAppareil>(pluginHolder->deviceManager,
                                                       [&collecteur](const juce::MidiMessage& m)
                                                       { collecteur.addMessageToQueue(m); });
    metContenu();
    // The autosave callbacks go through a SafePointer: after the window is deleted, the revision
    // reads 0 and a write reports false.
    juce::Component::SafePointer<StandaloneFilterWindow> moi(this);
    sauvegarde = std::make_unique<SauvegardeAuto>(
        [moi]() -> uint64_t
        {
            auto* p = moi != nullptr ? dynamic_cast<UlvexAudioProcessor*>(moi->getAudioProcessor()) : nullptr;
            return p != nullptr ? p->revisionEtat() : 0;
        },
        [moi] { return moi != nullptr && moi->ecritEtat(); });

    int x = kNonPlace, y = kNonPlace;
    if (auto* props = pluginHolder->settings.get())
    {
        x = props->getIntValue("windowX", kNonPlace);
        y = props->getIntValue("windowY", kNonPlace);
    }
    const auto& ecrans = juce::Desktop::getInstance().getDisplays();
    const auto* principal = ecrans.getPrimaryDisplay();
    const auto zonePrincipale =
        principal != nullptr ? principal->userArea : juce::Rectangle<int>(0, 0, 1280, 800);
    const auto* sien = ecrans.getDisplayForRect({x, y, getWidth(), getHeight()});
    // The screen is chosen from the saved rectangle; when no display is found, the primary area is
    // used.
    setBounds(placeFenetre(x, y, getWidth(), getHeight(), sien != nullptr ? sien->userArea : zonePrincipale,
                           zonePrincipale));
}

bool StandaloneFilterWindow::ecritEtat()
{
    // The plugin's state goes into the holder's settings first. The settings are then written when
    // they are a PropertiesFile; any other kind counts as success.
    pluginHolder->savePluginState();
    auto* fichier = dynamic_cast<juce::PropertiesFile*>(pluginHolder->settings.get());
    return fichier == nullptr || sauveReglages(*fichier);
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    // Autosave and JACK MIDI stop first, then vide() is called on the host hooks. After that the
    // position is stored, playback stops and the editor is removed before the holder and its
    // processor are destroyed.
    sauvegarde = nullptr;
    midiJack = nullptr;
    pelmar::hoteStandalone().vide();
    if (auto* props = pluginHolder->settings.get())
    {
        props->setValue("windowX", getX());
        props->setValue("windowY", getY());
    }
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void StandaloneFilterWindow::installerCrochets()
{
    auto& hote = pelmar::hoteStandalone();
    juce::Component::SafePointer<StandaloneFilterWindow> moi(this);
    // Every hook checks moi, so a call after the window is gone does nothing.
    hote.ouvrirOptions = [moi](juce::Component* anchor)
    {
        if (moi != nullptr) moi->montrerMenuOptions(anchor);
    };
    hote.reduireFenetre = [moi]
    {
        if (moi != nullptr) moi->setMinimised(true);
    };
    hote.fermerFenetre = [moi]
    {
        if (moi != nullptr) moi->closeButtonPressed();
    };
    hote.latenceSortie = [moi]
    {
        auto* appareil = moi != nullptr ? moi->pluginHolder->deviceManager.getCurrentAudioDevice() : nullptr;
        // Returns -1 when the window is gone or no device is open.
        return appareil != nullptr ? appareil->getOutputLatencyInSamples() : -1;
    };
}

void StandaloneFilterWindow::resized()
{
    DocumentWindow::resized();
    // A window manager, a tiling layout or a tool may set any size: the window goes back within the
    // sizes the faceplate is drawn for.
    if (pluginHolder == nullptr) return; // still being built
    auto dedans = getBounds();
    // Only the bottom and right edges are treated as moved, so an out-of-range size is corrected
    // by moving those edges, keeping the top-left corner.
    contraintes.checkBounds(dedans, dedans, {}, false, false, true, true);
    if (dedans != getBounds()) setBounds(dedans);
}

void StandaloneFilterWindow::metContenu()
{
    auto* processor = getAudioProcessor();
    if (processor == nullptr) return;
    auto* contenu = new Contenu(*processor);
    // True makes the window resize to fit whenever the content changes size.
    setContentOwned(contenu, true);
    // The window is resizable only when the editor is, with a border rather than a corner resizer.
    if (auto* editeur = contenu->editeurAffiche()) setResizable(editeur->isResizable(), false);
}

void StandaloneFilterWindow::montrerMenuOptions(juce::Component* anchor)
{
    auto menu = construitMenuOptions();
    menu.setLookAndFeel(&look);
    juce::Component::SafePointer<StandaloneFilterWindow> moi(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(anchor),
                       [moi](int id)
                       {
                           // An id of 0 means the menu was dismissed.
                           if (moi != nullptr && id != 0) moi->handleMenuResult(id);
                       });
}

void StandaloneFilterWindow::handleMenuResult(int id)
{
    auto& hote = pelmar::hoteStandalone();
    switch (id)
    {
    case 1:
        pluginHolder->showAudioSettingsDialog();
        break;
    case 2:
        sauveEtat();
        break;
    case 3:
        chargeEtat();
        break;
    case 4:
        remetAZero();
        break;
    case 5:
        // Toggles to the opposite of the current state, and only when both hooks are set.
        if (hote.basculerLink && hote.linkActif) hote.basculerLink(!hote.linkActif());
        break;
    default:
        break;
    }
}

void StandaloneFilterWindow::remetAZero()
{
    auto* ulvex = dynamic_cast<UlvexAudioProcessor*>(getAudioProcessor());
    // The modified flag and preset name are read before asking, and handed to avantDePerdre with a
    // save action and a reset action.
    const bool modifie = ulvex != nullptr && ulvex->presetModifie();
    const auto nom = ulvex != nullptr ? ulvex->presetCourant() : juce::String();
    juce::Component::SafePointer<StandaloneFilterWindow> moi(this);
    auto sauve = [moi, nom]
    {
        auto* p = moi != nullptr ? dynamic_cast<UlvexAudioProcessor*>(moi->getAudioProcessor()) : nullptr;
        // Saves under the current preset name. With no name, or when savePreset fails, a warning
        // says why and false is returned.
        if (p != nullptr && nom.isNotEmpty() && p->savePreset(nom)) return true;
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Not saved",
                                               nom.isEmpty()
                                                   ? "Save it as a preset first (SAVE AS in the top bar)."
                                                   : "The preset could not be written.");
        return false;
    };
    ui::avantDePerdre(*this, modifie, nom, std::move(sauve),
                      [moi]
                      {
                          if (moi != nullptr) moi->resetToDefaultState();
                      });
}

void StandaloneFilterWindow::resetToDefaultState()
{
    // Playback stops and the editor is removed before the plugin is deleted, and "filterState" is
    // removed from the settings before the new plugin is created.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder->deletePlugin();
    if (auto* props = pluginHolder->settings.get()) props->removeValue("filterState");
    pluginHolder->createPlugin();
    // The default state, not the last preset: the new processor's first editor leaves it alone.
    if (auto* ulvex = dynamic_cast<UlvexAudioProcessor*>(getAudioProcessor())) ulvex->renonceDernierPreset();
    metContenu();
    pluginHolder->startPlaying();
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // The state is written into the settings before the application quits.
    pluginHolder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

juce::File StandaloneFilterWindow::dernierFichier() const
{
    juce::File f;
    if (auto* props = pluginHolder->settings.get())
    {
        const auto chemin = props->getValue("lastStateFile");
        // Only an absolute path is taken; anything else falls back to the documents folder.
        if (juce::File::isAbsolutePath(chemin)) f = juce::File(chemin);
    }
    return f == juce::File() ? juce::File::getSpecialLocation(juce::File::userDocumentsDirectory) : f;
}

void StandaloneFilterWindow::sauveEtat()
{
    // choix is a member, so the chooser lives on while the dialog runs asynchronously.
    choix = std::make_unique<juce::FileChooser>(TRANS("Save current state"), dernierFichier(), "*");
    const int drapeaux = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                         juce::FileBrowserComponent::warnAboutOverwriting;
    juce::Component::SafePointer<StandaloneFilterWindow> moi(this);
    choix->launchAsync(drapeaux,
                       [moi](const juce::FileChooser& fc)
                       {
                           const auto fichier = fc.getResult();
                           // Nothing happens when the dialog was cancelled or the window is gone.
                           if (moi == nullptr || fichier == juce::File()) return;
                           if (auto* props = moi->pluginHolder->settings.get())
                               props->setValue("lastStateFile", fichier.getFullPathName());
                           juce::MemoryBlock data;
                           if (auto* p = moi->getAudioProcessor()) p->getStateInformation(data);
                           // Loading reads no more than a document may hold: what it would refuse
                           // is not written.
                           if (const auto trop = documentTropGrand(data.getSize()); trop.isNotEmpty())
                               juce::AlertWindow::showMessageBoxAsync(
                                   juce::MessageBoxIconType::WarningIcon, TRANS("Error whilst saving"),
                                   "The state was not saved: " + trop + ".");
                           // Written beside and moved into place: a failed write keeps the old file.
                           else if (!pelmar::ecritFichier(fichier, data.getData(), data.getSize()))
                               juce::AlertWindow::showMessageBoxAsync(
                                   juce::MessageBoxIconType::WarningIcon, TRANS("Error whilst saving"),
                                   TRANS("Couldn't write to the specified file!"));
                       });
}

void StandaloneFilterWindow::chargeEtat()
{
    choix = std::make_unique<juce::FileChooser>(TRANS("Load a saved state"), dernierFichier(), "*");
    const int drapeaux = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    juce::Component::SafePointer<StandaloneFilterWindow> moi(this);
    choix->launchAsync(
        drapeaux,
        [moi](const juce::FileChooser& fc)
        {
            const auto fichier = fc.getResult();
            if (moi == nullptr || fichier == juce::File()) return;
            if (auto* props = moi->pluginHolder->settings.get())
                props->setValue("lastStateFile", fichier.getFullPathName());
            juce::MemoryBlock data;
            // At most kTailleMaxDocument bytes are read. Anything but a complete read, or a
            // missing processor, shows an error and leaves the state as it was.
            const bool lu =
                pelmar::litFichier(fichier, pelmar::kTailleMaxDocument, data) == pelmar::Lecture::faite;
            if (lu && moi->getAudioProcessor() != nullptr)
                moi->getAudioProcessor()->setStateInformation(data.getData(), (int)data.getSize());
            else
                juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                                       TRANS("Error whilst loading"),
                                                       TRANS("Couldn't read from the specified file!"));
        });
}

} // namespace ulvex
