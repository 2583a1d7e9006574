#pragma once

#include "Listes.h"
#include "LookProjet.h"
#include "Palettes.h"

#include "processor/sons/Sons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ulvex
{
class InterfacePlaque;
}

namespace ulvex::ui::projet
{

class GrilleChanson;
class ClavierRaccourcis;

// The project window: presets and the pattern bank, the song, the drum samples, the track
// sounds, the keyboard shortcuts and the MIDI profiles, over the faceplate. It changes the
// processor only through its operations and parameters, on the message thread.
class ProjetUlvex : public juce::Component, private juce::Timer
{
public:
    enum Onglet : int
    {
        kProjet = 0,
        kChanson,
        kSamples,
        kSons,
        kRaccourcis,
        kMidi
    };
    static constexpr int kDureeMessageMs = 3000;
    static constexpr int kHauteurRangee = 28;

    explicit ProjetUlvex(InterfacePlaque& p);
    ~ProjetUlvex() override;

    void ouvrir();
    void fermer();
    void choisirOnglet(int onglet);
    void dire(const juce::String& text);
    // Runs a command by its identifier (the buttons' names).
    void commande(const juce::String& id);
    static juce::String libelle(const juce::String& id);
    void rafraichirListes();
    void rafraichirCoups();

    // What the window shows and holds (for the faceplate and the tests).
    int onglet() const { return ongletCourant; }
    const juce::String& message() const { return messageTexte; }
    bool estSombre() const { return sombre; }
    int banqueAffichee() const { return banque; }
    int coups(int index) const { return coupsBanque[(size_t)(index & 15)]; }
    int piste() const;
    void choisitPiste(int track);
    juce::TextEditor& champNom() { return nom; }
    ListeTextes& listePresets() { return presets; }
    ListeTextes& listePatchs() { return patchs; }
    ListeTextes& listeSons() { return sons; }
    ListeTextes& listeBanques() { return banques; }
    ListeTextes& listeEchantillons() { return echantillons; }
    ListeTextes& listeProfils() { return profils; }
    GrilleChanson& grille() { return *grilleChanson; }
    ClavierRaccourcis& clavier() { return *clavierRaccourcis; }
    juce::Button* bouton(const juce::String& id);
    bool qwerty() const { return dispositionQwerty; }
    void choisitBanque(int b);
    // The SOUNDS tab's source: the user's sounds, the presets' tracks or the factory sounds.
    void choisitSource(int source);
    int source() const { return sourceSons; }
    // A click on a pattern cell of the bank: the pattern is asked for through `pattern_select`.
    void choisitMotif(int key);
    // An entry of the patch or sound list heard on the track (the first time keeping its sound).
    void ecoute(const ListeTextes& liste, const SoundEntry& entry);
    juce::String motDe(const ListeTextes& liste) const;
    // The four-hertz tick (public so that tests can drive it).
    void tic() { timerCallback(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void visibilityChanged() override;

    // Where each bank cell and track cell of the PROJECT tab is.
    juce::Rectangle<int> caseMotif(int key) const;
    juce::Rectangle<int> caseBanque(int b) const;
    juce::Rectangle<int> casePiste(int t) const;

private:
    void timerCallback() override;
    void construitBoutons();
    void placeProjet(juce::Rectangle<int> zone);
    void placeContenu(juce::Rectangle<int> zone);
    // The commands of each tab, in the order of their buttons.
    static const std::vector<juce::String>& commandesDe(int onglet);
    void peintProjet(juce::Graphics& g);
    void peintSamples(juce::Graphics& g);
    void peintSons(juce::Graphics& g);
    void peintMidi(juce::Graphics& g);
    void peintPied(juce::Graphics& g);
    // The PROJECT tab's commands; the others' live with their tabs.
    void commandeProjet(const juce::String& id);
    void basculeFavori(const juce::String& choisi);
    void sauveSous(const juce::String& tape, const juce::String& courant);
    void renommeChoisi(const juce::String& choisi, const juce::String& tape);
    void sauveSonDeLaPiste();
    void supprimeChoisi(const juce::String& choisi);
    // Runs an action that replaces the state, asking first when it holds unsaved edits.
    void avantDePerdre(std::function<void(ProjetUlvex&)> action);
    void commandeSons(const juce::String& id);
    void commandeChanson(const juce::String& id);
    void commandeMidi(const juce::String& id);
    void notePrete(int track);
    void chargeChoisi(const ListeTextes& liste, const std::vector<SoundEntry>& entrees);
    // A note through the on-screen keyboard after `attenteMs`, released `dureeMs` later or when
    // the window goes.
    void joueNote(int canal, int note, int attenteMs, int dureeMs);
    std::vector<std::pair<int, int>> notesTenues;
    void clicSon(ListeTextes& liste, int row, bool doubleClic);
    void clicEchantillon(int row);
    void clicBanqueSamples(int row);

    InterfacePlaque& proc;
    LookProjet look; // outlives the children that draw with it
    int ongletCourant = kProjet;
    bool sombre = true, dispositionQwerty = false;
    juce::String messageTexte;
    juce::String suppressionArmee; // the preset a first DELETE click named
    int messageMs = 0;
    int banque = 0;
    std::array<int, 16> coupsBanque{};
    uint32_t dernierClicAudition = 0;

    juce::OwnedArray<juce::TextButton> onglets, boutonsPistes, boutonsSources;
    int sourceSons = kMesSons;
    std::map<juce::String, std::unique_ptr<juce::TextButton>> boutons;
    juce::TextEditor nom;
    ListeTextes presets, patchs, sons, banques, echantillons, profils;
    std::unique_ptr<GrilleChanson> grilleChanson;
    std::unique_ptr<ClavierRaccourcis> clavierRaccourcis;
    std::vector<SoundEntry> entreesPatchs, entreesSonsListe;
    juce::Rectangle<int> zoneContenu, colonnes[3];
};

} // namespace ulvex::ui::projet
