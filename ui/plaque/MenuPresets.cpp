/*
 * Builds the preset popup menu and carries out its choices: loading, creating, renaming, saving
 * as, importing and deleting presets, plus naming a track's sound. construitMenuPresets stores the
 * names it shows in listePresets, and actionPresets maps a chosen row id back to that stored list.
 * Text prompts go through demandeTexte, an asynchronous modal window whose callback runs only if
 * the editor still exists and the confirm button was pressed. Results are reported with
 * flashMessage, and list changes are followed by rafraichir so the faceplate redraws.
 */
#include "PlaqueEditor.h"
#include "processor/presets/DossierPresets.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "ui/look/LigneMenuEtoile.h"
#include "ui/look/LookReglages.h"

namespace ulvex::ui::plaque
{

namespace
{
// Action ids start at 10000 so they can never collide with preset rows, which use ids
// 1..kMaxLignes.
constexpr int kIdRenomme = 10000, kIdSauveSous = 10001, kIdNouveau = 10002, kIdImporte = 10003;
constexpr int kMaxLignes = 9999; // preset rows are ids 1..9999
} // namespace

// Opens an asynchronous modal prompt prefilled with valeur; fin runs only for result 1 (the
// confirm button, also Return) and only while the editor still exists. The window is allocated
// with new, and the last argument of enterModalState asks the modal manager to delete it when it
// is dismissed.
void PlaqueEditor::demandeTexte(PlaqueEditor& editeur, const juce::String& titre, const juce::String& message,
                                const juce::String& champ, const juce::String& valeur,
                                const juce::String& bouton,
                                std::function<void(PlaqueEditor&, const juce::String&)> fin)
{
    auto* window = new juce::AlertWindow(titre, message, juce::MessageBoxIconType::NoIcon, &editeur);
    habilleFenetre(*window);
    window->addTextEditor(champ, valeur);
    window->addButton(bouton, 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The SafePointer turns null if the editor is destroyed while the prompt is open, so the
    // callback tests it before using the editor.
    juce::Component::SafePointer<PlaqueEditor> moi(&editeur);
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [moi, window, champ, fin = std::move(fin)](int result)
                                {
                                    if (moi == nullptr || result != 1) return;
                                    fin(*moi, window->getTextEditorContents(champ));
                                }),
                            true);
    // Typing goes to the name at once, replacing the proposed one, and never to the faceplate.
    juce::Component::SafePointer<juce::TextEditor> texte(window->getTextEditor(champ));
    // Focus is taken on a later turn of the message loop, once the modal window is up; the
    // SafePointer and isShowing check skip this if the prompt has already gone.
    juce::MessageManager::callAsync(
        [texte]
        {
            if (texte == nullptr || !texte->isShowing()) return;
            texte->grabKeyboardFocus();
            texte->selectAll();
        });
}

juce::PopupMenu PlaqueEditor::construitMenuPresets()
{
    // Kept as a member so that actionPresets resolves a row id against the names this menu
    // actually showed.
    listePresets = proc.listPresetNamesFavouritesFirst();
    const auto courant = proc.presetCourant();
    juce::PopupMenu menu;
    menu.addSectionHeader("PRESETS");
    // Id -1 and disabled: a placeholder that can never be chosen.
    if (listePresets.isEmpty()) menu.addItem(-1, "(none)", false);
    juce::Component::SafePointer<PlaqueEditor> moi(this);
    bool favorisFinis = false;
    // Rows are capped at kMaxLignes so their ids stay below the action ids.
    for (int i = 0; i < std::min(listePresets.size(), kMaxLignes); ++i)
    {
        const auto nom = listePresets[i];
        const bool favori = proc.isFavouritePreset(nom);
        // Favourites come first, so a single separator goes before the first non-favourite: for
        // [A*, B*, C, D] it lands before C only. With no favourites, i is 0 at the first
        // non-favourite and no separator is added.
        if (!favori && !favorisFinis && i > 0) menu.addSeparator();
        favorisFinis = favorisFinis || !favori;
        // Labels count from 01: i = 0 gives "01  NAME", i = 11 gives "12  NAME". The star toggles
        // the favourite and the row's delete action opens the confirmation; both capture a
        // SafePointer, not this.
        auto ligne = std::make_unique<LigneMenuEtoile>(
            juce::String(i + 1).paddedLeft('0', 2) + "  " + nom.toUpperCase(), favori, nom == courant,
            [moi, nom](bool on)
            {
                if (moi != nullptr) moi->proc.setFavouritePreset(nom, on);
            },
            [moi, nom]
            {
                if (moi != nullptr) moi->demandeSuppression(nom);
            });
        menu.addCustomItem(1 + i, std::move(ligne));
    }
    menu.addSeparator();
    menu.addItem(kIdNouveau, "New preset");
    // Disabled when no preset is current, since there is nothing to rename.
    menu.addItem(kIdRenomme, "Rename...", courant.isNotEmpty());
    menu.addItem(kIdSauveSous, "Save as...");
    menu.addItem(kIdImporte, "Import presets...");
    return menu;
}

void PlaqueEditor::actionPresets(int id)
{
    if (id >= 1 && id <= kMaxLignes)
    {
        // The list as the menu showed it: a preset deleted meanwhile fails to load, and says so.
        if (id > listePresets.size()) return;
        // Rows were added with id 1 + i, so id - 1 is the index into the stored list.
        const auto nom = listePresets[id - 1];
        avantDePerdre(
            [nom](PlaqueEditor& e)
            {
                e.flashMessage(e.proc.loadPreset(nom, true) ? nom.toUpperCase()
                                                            : "COULD NOT LOAD: " + nom.toUpperCase());
            });
    }
    else if (id == kIdNouveau)
        avantDePerdre(
            [](PlaqueEditor& e)
            {
                e.proc.nouveauPreset();
                e.flashMessage("NEW PRESET");
            });
    else if (id == kIdRenomme)
        demandeRenommage();
    else if (id == kIdSauveSous)
        sauvePreset(true);
    else if (id == kIdImporte)
    {
        const auto depart =
            juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Downloads");
        // Held in a member so the chooser outlives this call while its asynchronous dialog stays
        // open.
        choixImport =
            std::make_unique<juce::FileChooser>("Import presets (.zip or .xml)", depart, "*.zip;*.xml");
        juce::Component::SafePointer<PlaqueEditor> moi(this);
        choixImport->launchAsync(juce::FileBrowserComponent::openMode |
                                     juce::FileBrowserComponent::canSelectFiles,
                                 [moi](const juce::FileChooser& chooser)
                                 {
                                     if (moi == nullptr) return;
                                     const auto file = chooser.getResult();
                                     // A default File means the dialog was cancelled, so nothing
                                     // is imported.
                                     if (file != juce::File()) moi->importeDepuis(file);
                                 });
    }
    // Runs for every id, including those that only open a dialog.
    rafraichir();
}

void PlaqueEditor::importeDepuis(const juce::File& file)
{
    const auto r = proc.importePresets(file);
    // Presets and samples are counted together; the message caps the number, so 150 copies show
    // "IMPORTED 99".
    const int copies = r.presetsCopies + r.samplesCopies;
    // Any copy counts as success even if an error was also reported; otherwise an error wins, then
    // skipped items give "ALREADY IN".
    if (copies > 0)
        flashMessage("IMPORTED " + juce::String(std::min(copies, 99)));
    else if (r.erreur.isNotEmpty())
        flashMessage("IMPORT FAIL");
    else
        flashMessage(r.ignores > 0 ? "ALREADY IN" : "NOTHING NEW");
    rafraichir();
}

void PlaqueEditor::demandeRenommage()
{
    const auto ancien = proc.presetCourant();
    // Without a current preset there is no name to prefill or to rename.
    if (ancien.isEmpty()) return;
    demandeTexte(*this, "Rename", "New name:", "nom", ancien, "Rename",
                 [ancien](PlaqueEditor& e, const juce::String& tape)
                 { e.flashMessage(e.renomme(ancien, tape)); });
}

// Returns the message to flash. The typed text is first normalised by nomTape; an empty result
// fails. A clash is only checked against other names, so keeping the old name passes straight to
// renamePreset.
juce::String PlaqueEditor::renomme(const juce::String& ancien, const juce::String& tape)
{
    const auto nom = DossierPresets::nomTape(tape);
    if (nom.isEmpty()) return "RENAME ?";
    if (nom != ancien && proc.listPresetNamesFavouritesFirst().contains(nom)) return "NAME TAKEN";
    return proc.renamePreset(ancien, nom) ? "RENAMED" : "RENAME ?";
}

// Confirmation works as in demandeTexte, without a text field; on Delete the preset is removed and
// the menu's data refreshed.
void PlaqueEditor::demandeSuppression(const juce::String& name)
{
    auto* window =
        new juce::AlertWindow("Delete preset", "Delete \"" + name + "\" ?\n(moved to Presets/.corbeille)",
                              juce::MessageBoxIconType::NoIcon, this);
    habilleFenetre(*window);
    window->addButton("Delete", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    juce::Component::SafePointer<PlaqueEditor> moi(this);
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [moi, name](int result)
                                {
                                    if (moi == nullptr || result != 1) return;
                                    moi->flashMessage(moi->proc.supprimePreset(name) ? "DELETED"
                                                                                     : "DELETE FAILED");
                                    moi->rafraichir();
                                }),
                            true);
}

void PlaqueEditor::demandeNomSon(int track)
{
    // The machine's name comes from the effective choice for the track, and the prompt shows the
    // track counted from 1.
    const auto machine = MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(track))).name;
    demandeTexte(*this, "Sound",
                 "Sound name (track " + juce::String(track + 1) + ", " + machine + "):", "name", {}, "Save",
                 [track](PlaqueEditor& e, const juce::String& tape)
                 {
                     const auto nom = DossierPresets::nomTape(tape);
                     // An empty name after nomTape is reported as a failure without calling
                     // saveSound.
                     e.flashMessage(nom.isNotEmpty() && e.proc.saveSound(track, nom)
                                        ? "SAVED " + nom
                                        : juce::String("SAVE FAILED"));
                 });
}

} // namespace ulvex::ui::plaque
