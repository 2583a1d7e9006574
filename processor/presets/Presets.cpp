/*
 * Preset operations of the processor, each building a DossierPresets on the default folder for
 * each call. Loads and saves turn the state into XML with buildStateXml or back with applyStateXml
 * while holding verrouEtat, then update nomPreset and cheminPreset, record the last preset when
 * retenirDernierPreset allows it, and call marquePropre so the current state counts as unmodified.
 * Reload, rename and delete change only what the file operation requires.
 */
#include "processor/PluginProcessor.h"

#include "processor/parametres/ParamLayout.h"

namespace ulvex
{

std::unique_ptr<UlvexAudioProcessor> UlvexAudioProcessor::processeurVierge()
{
    // The flag is cleared only while the blank processor is constructed and is restored right
    // after, so its constructor skips the disk.
    const auto lire = lireBanquesDuDisque;
    lireBanquesDuDisque = false; // the blank instrument needs no disk
    auto blank = std::make_unique<UlvexAudioProcessor>();
    lireBanquesDuDisque = lire;
    blank->setAutoService(false);
    return blank;
}

juce::File UlvexAudioProcessor::presetsDirectory() const
{
    return DossierPresets::parDefaut();
}

juce::StringArray UlvexAudioProcessor::listPresetNames() const
{
    return DossierPresets(presetsDirectory()).noms();
}

bool UlvexAudioProcessor::savePreset(const juce::String& name, juce::String* raison)
{
    DossierPresets dossier(presetsDirectory());
    // Resolved before the write so an unusable name fails early, and so the stored name is its
    // legal form (" Bass 2 " becomes "Bass 2").
    const auto target = dossier.fichierDe(name);
    std::unique_ptr<juce::XmlElement> document;
    {
        // The document is built under the state lock, so host state calls cannot interleave with
        // it.
        const juce::ScopedLock etat(verrouEtat);
        document = buildStateXml();
    }
    if (document == nullptr || target == juce::File() || !dossier.ecrit(name, *document, raison))
        return false;
    nomPreset = target.getFileNameWithoutExtension();
    cheminPreset = target.getFullPathName();
    retiensDernierPreset(target);
    marquePropre();
    return true;
}

bool UlvexAudioProcessor::loadPresetFile(const juce::File& file, bool clearHolds)
{
    juce::String error;
    const auto document = lisDocumentEtat(file, error);
    // Nothing is applied or renamed when the file fails to read, so the current sound and its name
    // survive a bad file.
    if (document == nullptr) return false; // a file that does not read changes nothing
    {
        const juce::ScopedLock etat(verrouEtat);
        applyStateXml(*document, clearHolds);
    }
    setSongMode(false);
    nomPreset = file.getFileNameWithoutExtension();
    cheminPreset = file.getFullPathName();
    retiensDernierPreset(file);
    marquePropre();
    return true;
}

bool UlvexAudioProcessor::loadPreset(const juce::String& name, bool clearHolds)
{
    const auto file = DossierPresets(presetsDirectory()).fichierDe(name);
    // Short-circuits, so loadPresetFile only runs for a resolvable name whose file exists.
    return file != juce::File() && file.existsAsFile() && loadPresetFile(file, clearHolds);
}

void UlvexAudioProcessor::retiensDernierPreset(const juce::File& file)
{
    // The same flag gates chargeDernierPreset, so when it is off nothing is recorded or restored.
    if (retenirDernierPreset)
        DossierPresets(presetsDirectory()).retiensDernier(file.getFileNameWithoutExtension());
}

bool UlvexAudioProcessor::chargeDernierPreset()
{
    if (!retenirDernierPreset) return false;
    DossierPresets dossier(presetsDirectory());
    const auto name = dossier.dernier();
    const auto file = dossier.fichierDe(name);
    return name.isNotEmpty() && file != juce::File() && file.existsAsFile() && loadPresetFile(file, true);
}

void UlvexAudioProcessor::nouveauPreset()
{
    // The temporary processor lives only for this statement; its default state is applied with
    // holds cleared.
    const auto document = processeurVierge()->buildStateXml();
    if (document != nullptr)
    {
        const juce::ScopedLock etat(verrouEtat);
        applyStateXml(*document, true);
    }
    setSongMode(false);
    nomPreset.clear();
    cheminPreset.clear();
    marquePropre();
}

bool UlvexAudioProcessor::reloadCurrentPreset()
{
    const juce::File file(cheminPreset.isNotEmpty() ? juce::File(cheminPreset) : juce::File());
    if (file == juce::File() || !file.existsAsFile()) return false;
    juce::String error;
    auto document = lisDocumentEtat(file, error);
    if (document == nullptr) return false;
    // The reload keeps the pattern that plays.
    const int current = vue.currentPattern.load();
    std::function<void(juce::XmlElement&)> poseMotif = [&](juce::XmlElement& e)
    {
        if (e.hasTagName("PARAM") && e.getStringAttribute("id") == ParamIds::patternSelect)
            e.setAttribute("value", current);
        for (auto* child : e.getChildIterator())
            poseMotif(*child);
    };
    poseMotif(*document);
    // What the user set up around the sound stays: MIDI learn, the waiting switch and the view.
    std::array<int, kNumLearnSlots> controllers{};
    for (int i = 0; i < kNumLearnSlots; ++i)
        controllers[(size_t)i] = vue.learnControllers[(size_t)i].load();
    const auto names = vue.learnControlNames;
    const auto keys = raccourcis.table();
    const int waiting = banqueMotifs.waitingIndex;
    const int track = vue.uiTrack.load(), page = vue.uiPage.load();
    {
        const juce::ScopedLock etat(verrouEtat);
        // Holds are kept on a reload, unlike a load, which clears them.
        applyStateXml(*document, false);
    }
    for (int i = 0; i < kNumLearnSlots; ++i)
        vue.learnControllers[(size_t)i].store(controllers[(size_t)i]);
    vue.learnControlNames = names;
    raccourcis.remet(keys);
    vue.uiTrack = juce::jlimit(0, kNumTracks - 1, track);
    // The page is clamped to 0..6, the seven pages that pageLabel describes.
    vue.uiPage = juce::jlimit(0, 6, page);
    // A switch that was waiting before the reload is requested again through the parameter and
    // serviced at once, unless it is already the current pattern.
    if (waiting >= 0 && waiting != vue.currentPattern.load())
    {
        if (auto* p = tree->getParameter(ParamIds::patternSelect))
            p->setValueNotifyingHost(p->convertTo0to1((float)waiting));
        servicePatternChanges();
    }
    marquePropre();
    return true;
}

bool UlvexAudioProcessor::supprimePreset(const juce::String& name)
{
    DossierPresets dossier(presetsDirectory());
    // Resolved before the move so its path can still be compared with cheminPreset after the file
    // is gone.
    const auto file = dossier.fichierDe(name);
    if (!dossier.jette(name)) return false;
    if (file.getFullPathName() == cheminPreset)
    {
        cheminPreset.clear();
        nomPreset.clear();
    }
    return true;
}

bool UlvexAudioProcessor::renamePreset(const juce::String& oldName, const juce::String& newName)
{
    DossierPresets dossier(presetsDirectory());
    if (!dossier.renomme(oldName, newName)) return false;
    // Only the file moves: what plays, its unsaved edits and the undo history stay as they are.
    const auto renamed = dossier.fichierDe(newName);
    // The current preset is matched by name or by path, so either kind of reference follows the
    // rename.
    if (oldName == nomPreset || dossier.fichierDe(oldName).getFullPathName() == cheminPreset)
    {
        nomPreset = renamed.getFileNameWithoutExtension();
        cheminPreset = renamed.getFullPathName();
        retiensDernierPreset(renamed);
    }
    return true;
}

void UlvexAudioProcessor::prendPresetDeLEtat(const juce::XmlElement& xml)
{
    // A saved state names the preset it came from and whether it held edits beyond it.
    nomPreset = xml.getStringAttribute("preset").substring(0, 256);
    bool controle = false;
    for (auto c : nomPreset)
        controle = controle || c < 0x20 || c == 0x7f;
    if (controle) nomPreset.clear(); // no name of ours holds control characters
    const auto file =
        nomPreset.isNotEmpty() ? DossierPresets(presetsDirectory()).fichierDe(nomPreset) : juce::File();
    // The path is kept only when that file still exists, so a later reload cannot reach a missing
    // file.
    cheminPreset = file != juce::File() && file.existsAsFile() ? file.getFullPathName() : juce::String();
    marquePropre();
    // marquePropre runs first so that the forced flag from the state survives it.
    if (xml.getIntAttribute("modifie", 0) != 0) suiviModifs.forceModifie();
}

bool UlvexAudioProcessor::repriseAuDemarrage()
{
    // Only the first call does anything; later calls return false.
    if (dernierPresetRepris) return false;
    dernierPresetRepris = true;
    // The state saved at quit (or by the standalone's saver) holds the last edits and wins.
    if (etatRestaure) return false;
    if (chargeDernierPreset()) return true;
    // The very first start: the first factory preset, a groove that plays at PLAY.
    return retenirDernierPreset && loadPreset(kPremierPresetUsine, true);
}

juce::StringArray UlvexAudioProcessor::favouritePresetNames() const
{
    return DossierPresets(presetsDirectory()).favoris();
}

bool UlvexAudioProcessor::isFavouritePreset(const juce::String& name) const
{
    return DossierPresets(presetsDirectory()).estFavori(name);
}

void UlvexAudioProcessor::setFavouritePreset(const juce::String& name, bool favourite)
{
    DossierPresets(presetsDirectory()).poseFavori(name, favourite);
}

juce::StringArray UlvexAudioProcessor::listPresetNamesFavouritesFirst() const
{
    return DossierPresets(presetsDirectory()).nomsFavorisDabord();
}

} // namespace ulvex
