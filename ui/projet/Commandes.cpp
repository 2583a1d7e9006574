/*
 * Carries out the project panel's commands, each dispatched by a string id from one of four tab
 * handlers (project, sounds, song, MIDI). They read the chosen list rows and the typed name, call
 * the processor, refresh the lists and report the outcome through dire. Commands that would
 * replace the current preset go through avantDePerdre, which hands them the panel only if it still
 * exists. Every refusal or failure ends in a message rather than an exception, so each branch
 * returns right after its dire call.
 */
#include "ProjetUlvex.h"
#include "processor/presets/DossierPresets.h"

#include "GrilleChanson.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "ui/look/QuestionPerte.h"

namespace ulvex::ui::projet
{

namespace
{
// Turns typed text into a usable preset or file name, or an empty string when it cannot; callers
// treat empty as "no valid name".
juce::String nomLegal(const juce::String& typed)
{
    return DossierPresets::nomTape(typed);
}

void deplace(ListeTextes& liste, int delta)
{
    // With no rows there is nothing to move to, and jlimit below would get an upper bound of -1.
    if (liste.lignes().isEmpty()) return;
    // Clamps to the list's ends. With 5 rows, row 4 plus 1 stays at 4; with no row chosen (-1) and
    // delta -1, -2 clamps to row 0.
    liste.choisit(juce::jlimit(0, liste.lignes().size() - 1, liste.getSelectedRow() + delta));
}
} // namespace

void ProjetUlvex::avantDePerdre(std::function<void(ProjetUlvex&)> action)
{
    // The continuation may run after this panel is gone; the SafePointer turns null then, so both
    // lambdas check it before touching members.
    juce::Component::SafePointer<ProjetUlvex> moi(this);
    // Save step offered before losing edits: true only when a save succeeded, so the caller can
    // tell whether to go on.
    auto sauve = [moi]
    {
        if (moi == nullptr) return false;
        // The current preset's name, else the name typed in the field.
        auto cible = moi->proc.presetCourant();
        if (cible.isEmpty()) cible = nomLegal(moi->nom.getText());
        if (cible.isEmpty())
        {
            moi->dire("TYPE A NAME FIRST");
            return false;
        }
        if (moi->proc.savePreset(cible)) return true;
        moi->dire("SAVE FAILED");
        return false;
    };
    // Passes whether the preset is modified and its name, so the helper can decide between asking
    // and running the action directly.
    ui::avantDePerdre(*this, proc.presetModifie(), proc.presetCourant(), std::move(sauve),
                      [moi, action = std::move(action)]
                      {
                          if (moi != nullptr) action(*moi);
                      });
}

void ProjetUlvex::commandeProjet(const juce::String& id)
{
    // Read once up front so every branch sees the same chosen row, loaded preset and cleaned typed
    // name.
    const auto choisi = presets.texteChoisi();
    const auto courant = proc.presetCourant();
    const auto tape = nomLegal(nom.getText());
    if (id == "load" || id == "favori")
    {
        if (choisi.isEmpty()) return dire("NO PRESET CHOSEN");
        if (id == "load")
        {
            // The chosen name is captured by value because the action may run later, after the
            // list selection has changed.
            avantDePerdre(
                [choisi](ProjetUlvex& p)
                {
                    // Any audition is ended before a load or a new preset replaces the state.
                    p.proc.finitAudition();
                    p.dire(p.proc.loadPreset(choisi, true) ? "LOADED: " + choisi
                                                           : "COULD NOT LOAD: " + choisi);
                });
            return;
        }
        basculeFavori(choisi);
    }
    else if (id == "new")
        avantDePerdre(
            [](ProjetUlvex& p)
            {
                p.proc.finitAudition();
                p.proc.nouveauPreset();
                // -1 clears the list selection, since the new preset has no file yet.
                p.presets.choisit(-1);
                p.nom.clear();
                p.dire("NEW PRESET -- NAME IT, THEN SAVE AS");
            });
    else if (id == "save" && courant.isNotEmpty())
        dire(proc.savePreset(courant) ? "SAVED: " + courant : juce::String("SAVE FAILED"));
    else if (id == "save" || id == "saveAs")
        sauveSous(tape, courant);
    else if (id == "rename")
        renommeChoisi(choisi, tape);
    else if (id == "deletePreset")
        supprimeChoisi(choisi);
    else if (id == "presetUp" || id == "presetDown")
    {
        deplace(presets, id == "presetUp" ? -1 : 1);
        // The name field follows the selection so SAVE AS or RENAME start from the chosen preset's
        // name.
        nom.setText(presets.texteChoisi(), juce::dontSendNotification);
    }
    else if (id == "patchUp" || id == "patchDown")
        deplace(patchs, id == "patchUp" ? -1 : 1);
    else if (id == "saveSound")
        sauveSonDeLaPiste();
    else if (id == "playSon")
        notePrete(piste());
    else if (id == "loadSound")
        chargeChoisi(patchs, entreesPatchs);
}

void ProjetUlvex::basculeFavori(const juce::String& choisi)
{
    const bool on = !proc.isFavouritePreset(choisi);
    proc.setFavouritePreset(choisi, on);
    rafraichirListes();
    // Re-selects the preset by name after the lists are rebuilt rather than keeping the old row
    // index.
    presets.choisit(presets.lignes().indexOf(choisi));
    dire((on ? "FAVORITE: " : "NOT A FAVORITE: ") + choisi);
}

// The preset under the typed name, which must be a file name and not another preset's.
void ProjetUlvex::sauveSous(const juce::String& tape, const juce::String& courant)
{
    // An empty cleaned name has two causes: a blank field, or text that nomLegal rejected; the
    // message tells which.
    if (tape.isEmpty())
        return dire(nom.getText().trim().isEmpty() ? juce::String("TYPE A NAME FIRST")
                                                   : "SAVE FAILED: NOT A FILE NAME -- TYPE ANOTHER NAME");
    // The loaded preset's own name is allowed, so saving it again under the same name overwrites
    // it instead of being refused.
    if (tape != courant && proc.listPresetNamesFavouritesFirst().contains(tape))
        return dire("NAME TAKEN: " + tape + " -- TYPE ANOTHER NAME");
    if (!proc.savePreset(tape)) return dire("SAVE FAILED");
    rafraichirListes();
    presets.choisit(presets.lignes().indexOf(tape));
    dire("SAVED AS: " + tape);
}

void ProjetUlvex::renommeChoisi(const juce::String& choisi, const juce::String& tape)
{
    if (choisi.isEmpty() || tape.isEmpty()) return dire("CHOOSE A PRESET, THEN TYPE ITS NEW NAME");
    if (tape == choisi) return dire("SAME NAME");
    if (!proc.renamePreset(choisi, tape)) return dire("NAME TAKEN OR RENAME FAILED");
    rafraichirListes();
    presets.choisit(presets.lignes().indexOf(tape));
    dire("RENAMED: " + tape);
}

// The shown track's sound, named after its machine and the moment.
void ProjetUlvex::sauveSonDeLaPiste()
{
    const int t = piste();
    const auto machine = MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).name;
    // The timestamp goes down to the second, so saves of the same machine get distinct names
    // unless two fall within one second.
    const auto n = nomLegal(machine + " " + juce::Time::getCurrentTime().formatted("%Y-%m-%d %H%M%S"));
    if (!proc.saveSound(t, n)) return dire("PATCH NOT SAVED");
    rafraichirListes();
    dire("SAVED PATCH OF TRACK " + juce::String(t + 1) + ": " + n);
}

void ProjetUlvex::supprimeChoisi(const juce::String& choisi)
{
    // A second click on DELETE with the same preset chosen confirms: one stray click loses nothing.
    if (choisi.isEmpty()) return dire("NO PRESET CHOSEN");
    if (suppressionArmee != choisi)
    {
        suppressionArmee = choisi;
        return dire("DELETE " + choisi + "? CLICK DELETE AGAIN");
    }
    // Disarmed before the delete is tried, so after a failure two clicks are needed again.
    suppressionArmee = {};
    if (!proc.supprimePreset(choisi)) return dire("DELETE FAILED");
    rafraichirListes();
    nom.clear();
    dire("DELETED: " + choisi + " -- KEPT IN PRESETS/.corbeille");
}

void ProjetUlvex::chargeChoisi(const ListeTextes& liste, const std::vector<SoundEntry>& entrees)
{
    // During an audition LOAD keeps what is heard; otherwise it loads the chosen row.
    const int t = piste();
    const auto mot = motDe(liste);
    // A non-negative audition track means a sound is being heard; LOAD then keeps it instead of
    // loading the selected row.
    if (proc.pisteAudition() >= 0)
    {
        proc.gardeAudition();
        return dire(mot + " KEPT ON TRACK " + juce::String(t + 1));
    }
    const int row = liste.getSelectedRow();
    // Rows of the list and entries are read by the same index, so the row must be within the
    // entries vector.
    if (row < 0 || row >= (int)entrees.size()) return dire("NO " + mot + " CHOSEN");
    const auto& e = entrees[(size_t)row];
    dire(proc.loadSoundEntry(t, e) ? "LOADED ON TRACK " + juce::String(t + 1) + ": " + e.label
                                   : mot + " NOT LOADED");
}

void ProjetUlvex::commandeSons(const juce::String& id)
{
    const int t = piste();
    const auto choisi = sons.texteChoisi();
    const auto tape = nomLegal(nom.getText());
    if (id == "sndSave")
    {
        const auto machine = MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).name;
        // Without a typed name the sound is named after its machine and 1-based track, e.g. track
        // index 2 gives "… T3".
        const auto n = tape.isNotEmpty() ? tape : nomLegal(machine + " T" + juce::String(t + 1));
        if (!proc.saveSound(t, n)) return dire("SAVE FAILED");
        rafraichirListes();
        dire("SOUND SAVED: " + n);
    }
    else if (id == "sndLoad")
        chargeChoisi(sons, entreesSonsListe);
    else if (id == "sndPlay")
        notePrete(t);
    else if (id == "sndRename")
    {
        if (choisi.isEmpty() || tape.isEmpty()) return dire("CHOOSE A SOUND, THEN TYPE ITS NEW NAME");
        // Checked before renaming so an existing sound is never overwritten.
        if (proc.soundNames().contains(tape)) return dire("NAME TAKEN: " + tape);
        if (!proc.renameSound(choisi, tape)) return dire("RENAME FAILED");
        rafraichirListes();
        sons.choisit(sons.lignes().indexOf(tape));
        dire("RENAMED: " + tape);
    }
    else if (id == "sndDelete")
    {
        if (choisi.isEmpty()) return dire("CHOOSE A SOUND");
        // The audition ends before the file is removed, in case the sound being deleted is the one
        // heard.
        proc.finitAudition();
        if (!proc.deleteSound(choisi)) return dire("DELETE FAILED");
        rafraichirListes();
        dire("IN THE TRASH: " + choisi);
    }
}

void ProjetUlvex::commandeChanson(const juce::String& id)
{
    auto& g = *grilleChanson;
    // Called before and after the command, so the row cursor fits the song both when read and
    // after it changed.
    g.cadre();
    if (id == "songMode")
    {
        const bool on = !proc.vue.songMode.load();
        proc.setSongMode(on);
        dire(on ? "SONG MODE ON" : "SONG MODE OFF");
    }
    else if (id == "songPlay")
    {
        if (!proc.vue.songMode.load()) proc.setSongMode(true);
        proc.joueChansonDepuis(g.ligne);
        dire("PLAY FROM ROW " + juce::String(g.ligne));
    }
    else if (id == "songStop")
    {
        proc.setSongPlaying(false);
        dire("SONG STOPPED");
    }
    else if (id == "songIns")
    {
        // A non-empty string is the reason the insert was refused; only on success does the cursor
        // move down onto the new row, inserted after the current one.
        const auto refus = proc.insereLigneChanson(g.ligne + 1);
        if (refus.isEmpty()) ++g.ligne;
        dire(refus.isNotEmpty() ? refus : juce::String("ROW +"));
    }
    else if (id == "songDup")
    {
        const auto refus = proc.dupliqueLigneChanson(g.ligne);
        if (refus.isEmpty()) ++g.ligne;
        dire(refus.isNotEmpty() ? refus : juce::String("DUP ROW"));
    }
    else if (id == "songDel")
        dire(proc.retireLigneChanson(g.ligne) ? "DEL ROW" : "LAST ROW");
    g.cadre();
    g.repaint();
}

void ProjetUlvex::commandeMidi(const juce::String& id)
{
    const auto choisi = profils.texteChoisi();
    if (id == "midiLoad")
    {
        if (choisi.isEmpty()) return dire("CHOOSE A PROFILE");
        dire(proc.chargeProfilMidi(choisi) ? "MIDI PROFILE: " + choisi : juce::String("LOAD FAILED"));
    }
    else if (id == "midiSave")
    {
        // Profile names are only trimmed here, not passed through nomLegal as preset and sound
        // names are.
        const auto tape = nom.getText().trim();
        if (tape.isEmpty()) return dire("TYPE A NAME FIRST");
        const auto appareils = proc.appareilsMidiVus();
        // The profile is tagged with the first device seen, or an empty string when none has been
        // seen.
        if (!proc.sauveProfilMidi(tape, appareils.isEmpty() ? juce::String() : appareils[0]))
            return dire("SAVE FAILED (NAME OF A SUPPLIED PROFILE?)");
        rafraichirListes();
        dire("PROFILE SAVED: " + tape);
    }
    else if (id == "midiDelete")
    {
        if (choisi.isEmpty()) return dire("CHOOSE A PROFILE");
        if (!proc.supprimeProfilMidi(choisi)) return dire("SUPPLIED PROFILES CANNOT BE DELETED");
        rafraichirListes();
        dire("IN THE TRASH: " + choisi);
    }
    else if (id == "midiPickup")
    {
        proc.setPickup(!proc.pickup());
        // Reads the state back after setting it, so the message shows what the processor holds.
        dire(proc.pickup() ? "PICKUP ON" : "PICKUP OFF");
    }
}

void ProjetUlvex::clicBanqueSamples(int row)
{
    const int t = piste();
    // Banks apply only to tracks whose effective machine has the id "dp_bbox"; any other machine
    // is refused with a message.
    if (MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).id != "dp_bbox")
        return dire("T" + juce::String(t + 1) + " IS NOT DP-DRUMS");
    // juce::StringArray's operator[] gives an empty string for a row out of range rather than
    // failing.
    const auto nomBanque = banques.lignes()[row];
    proc.setBanquePiste(t, nomBanque);
    dire("T" + juce::String(t + 1) + " BANK " + nomBanque);
}

void ProjetUlvex::clicEchantillon(int row)
{
    const int t = piste();
    // Same machine check as for banks: a sample is auditioned only on a "dp_bbox" track.
    if (MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).id != "dp_bbox")
        return dire("T" + juce::String(t + 1) + " IS NOT DP-DRUMS");
    joueNote(t + 1, 48 + row, 0, 900);
    dire("LISTEN " + echantillons.lignes()[row]);
}

} // namespace ulvex::ui::projet
