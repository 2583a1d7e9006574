/*
 * Handles preset stepping, saving and reloading, and the preset name shown in the bar. presetPas
 * and rechargePreset run their loads through the member avantDePerdre, which wraps
 * ui::avantDePerdre with a save that needs a named preset. sauvePreset either saves in place or
 * asks for a name and goes through sauveSous, and textePreset formats the bar text from a cached
 * list.
 */
#include "PlaqueEditor.h"
#include "processor/presets/DossierPresets.h"

#include "processor/InterfacePlaque.h"
#include "ui/look/LookReglages.h"
#include "ui/look/QuestionPerte.h"

namespace ulvex::ui::plaque
{

void PlaqueEditor::presetPas(int delta)
{
    listePresets = proc.listPresetNamesFavouritesFirst();
    if (listePresets.isEmpty())
    {
        flashMessage("NO PRESETS");
        return;
    }
    const int count = listePresets.size();
    const int now = listePresets.indexOf(proc.presetCourant());
    // Wraps both ways: with 5 presets, now 0 and delta -1 gives ((-1 % 5) + 5) % 5 = 4. A current
    // preset that is not in the list goes to the last one backwards and the first one forwards.
    const int next = now < 0 ? (delta < 0 ? count - 1 : 0) : ((now + delta) % count + count) % count;
    const auto name = listePresets[next];
    avantDePerdre(
        [name](PlaqueEditor& e)
        {
            e.flashMessage(e.proc.loadPreset(name, true) ? name.toUpperCase()
                                                         : "COULD NOT LOAD: " + name.toUpperCase());
        });
}

void PlaqueEditor::avantDePerdre(std::function<void(PlaqueEditor&)> action)
{
    // Both lambdas may run after a modal answer, when the editor could be gone, so each checks moi
    // first.
    juce::Component::SafePointer<PlaqueEditor> moi(this);
    auto sauve = [moi]
    {
        if (moi == nullptr) return false;
        const auto nom = moi->proc.presetCourant();
        if (nom.isEmpty())
        {
            // Returning false means the pending action never runs, even if the name prompt then
            // saves.
            moi->sauvePreset(true); // named first; the musician then does again what was asked
            return false;
        }
        // A failed save also returns false, so the asked-for change is dropped and the edits stay.
        if (moi->proc.savePreset(nom)) return true;
        moi->flashMessage("SAVE FAILED");
        return false;
    };
    ui::avantDePerdre(*this, proc.presetModifie(), proc.presetCourant(), std::move(sauve),
                      [moi, action = std::move(action)]
                      {
                          if (moi == nullptr) return;
                          action(*moi);
                          // Refreshes after the action so the bar shows the new preset and its
                          // unsaved mark.
                          moi->rafraichir();
                      });
}

juce::String PlaqueEditor::sauveSous(const juce::String& typed)
{
    const auto name = DossierPresets::nomTape(typed);
    if (name.isEmpty()) return "TYPE A NAME FIRST";
    // Saving again under the current name is allowed; any other existing name is refused.
    if (name != proc.presetCourant() && proc.listPresetNamesFavouritesFirst().contains(name))
        return "NAME TAKEN";
    return proc.savePreset(name) ? "SAVED: " + name.toUpperCase() : juce::String("SAVE FAILED");
}

void PlaqueEditor::sauvePreset(bool demandeNom)
{
    const auto current = proc.presetCourant();
    // A plain save writes the current file without asking. Save As, or having no name, opens the
    // prompt with the current name filled in.
    if (!demandeNom && current.isNotEmpty())
    {
        flashMessage(proc.savePreset(current) ? "SAVED: " + current.toUpperCase()
                                              : juce::String("SAVE FAILED"));
        return;
    }
    demandeTexte(*this, "Preset", "Preset name:", "name", current, "Save",
                 [](PlaqueEditor& e, const juce::String& typed) { e.flashMessage(e.sauveSous(typed)); });
}

void PlaqueEditor::rechargePreset()
{
    avantDePerdre([](PlaqueEditor& e)
                  { e.flashMessage(e.proc.reloadCurrentPreset() ? "RELOAD" : "NO PRESET"); });
}

juce::String PlaqueEditor::textePreset()
{
    const auto& current = proc.presetCourant();
    // A mark after the name while the state holds edits its file does not.
    const juce::String marque = proc.presetModifie() ? " *" : "";
    if (current.isEmpty()) return "--  NONE" + marque;
    // The list is read from disk once a second, or when the preset changes.
    if (++ticksListe >= 30 || current != presetListe)
    {
        listePresets = proc.listPresetNamesFavouritesFirst();
        presetListe = current;
        ticksListe = 0;
    }
    const int index = listePresets.indexOf(current);
    // The position counts from 1 and is padded, so index 0 shows as "01  NAME"; a preset missing
    // from the list shows "--".
    return (index >= 0 ? juce::String(index + 1).paddedLeft('0', 2) : juce::String("--")) + "  " +
           current.toUpperCase() + marque;
}

} // namespace ulvex::ui::plaque
