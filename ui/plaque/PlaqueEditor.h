#pragma once

#include "AvisSansSon.h"

#include "Controles.h"
#include "Edition.h"
#include "EtiquettePreset.h"
#include "ModesEditeur.h"
#include "Vivant.h"

#include "ui/lcd/Ecran.h"
#include "ui/look/LookOption.h"
#include "ui/look/LookUlvex.h"
#include "pelmar/autonome/ControlesFenetre.h"
#include "processor/sons/Sons.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>

namespace ulvex
{
class InterfacePlaque;
}

namespace ulvex::ui::projet
{
class ProjetUlvex;
}

namespace ulvex::ui::plaque
{

// A button of the top bar: a text button with a name; a popup-menu click runs its right-click
// action instead of clicking it.
class BoutonBarre : public juce::TextButton
{
public:
    BoutonBarre(const juce::String& name, const juce::String& text);
    std::function<void()> clicDroit;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    bool menuClick = false;
};

// The instrument's face: a picture of the front panel with a top bar, drawing only what changes.
class PlaqueEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int kOpenW = 1412, kOpenH = 738;
    static constexpr int kMinW = 851, kMinH = 462, kMaxW = 1702, kMaxH = 881;

    explicit PlaqueEditor(InterfacePlaque& p);
    ~PlaqueEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void focusLost(FocusChangeType cause) override;

    // What a key does in the current mode (a click, a linked key or MIDI).
    void pressKey(const Control& c);
    // A control pressed or released by name, from the computer keyboard or MIDI.
    void appuieControle(const juce::String& name);
    void relacheControle(const juce::String& name);
    // The step keys: absolute step 0..63.
    void stepMouseDown(int step);
    void stepMouseUp(int step);
    bool pasSurUnePage(int step, bool longue, bool commande);
    void choisitMotifDuPas(int pattern, bool commande);
    void basculeCalque(int t, int step);
    void pasSurLaGrille(int step, bool longue, bool commande);
    // MIDI-linked controls, every tick.
    void serviceCcControles();
    // MIDI learn and key learn of a control (the context menu's actions), and what they show.
    void apprendMidi(const juce::String& control);
    void oublieMidi(const juce::String& control);
    void apprendTouche(const juce::String& control);
    void oublieTouche(const juce::String& control);
    static int slotFixe(const juce::String& control);
    // Right-click menus: the knob menu and the MIDI and key section of the other controls; the
    // builders give the menu, the actions do what an item says.
    juce::PopupMenu construitMenuPotard(int knob) const;
    juce::PopupMenu construitMenuMidiSeul(const juce::String& control) const;
    void actionPotard(int id, int knob);
    void actionMidi(int id, const juce::String& control);
    // The pattern menu, on a click on the pattern label: the learn links of PREV and NEXT and the
    // pattern's locks.
    juce::PopupMenu construitMenuMotif() const;
    // The context menu of a key, LED or the screen: what it was opened on, then its sections.
    struct ContexteMenu
    {
        juce::String controle;
        int portee = -1, cible = -1, piste = 0;
        bool bouton = false;
    };
    ContexteMenu contexteDe(const Control* c) const;
    juce::PopupMenu construitMenuContexte(const ContexteMenu& m) const;
    void actionContexte(int id, const ContexteMenu& m);
    void ouvreMenuContexte(const Control* c);
    // Reads the sounds the track menu lists; its ids index these lists until the next opening.
    void prepareSonsDuMenu();
    // Renames the current preset: the message to show.
    juce::String renomme(const juce::String& ancien, const juce::String& tape);
    // The song row menu, the preset menu and the preset dialogs.
    juce::PopupMenu construitMenuSong(int row) const;
    void actionSong(int id, int row);
    juce::PopupMenu construitMenuPresets();
    void actionPresets(int id);
    void demandeRenommage();
    void demandeSuppression(const juce::String& name);
    void importeDepuis(const juce::File& file);
    // Shows a page of the track, or extends the track up to it.
    void choisitPage(int page);
    // The rnd keys' lock action on a set of steps, with their message.
    void verrousAleatoiresSurPas(int track, uint64_t mask, bool synth, bool clear);
    void actionMotif(int id);
    void menuSousPointeur(juce::Point<float> panel);
    // Edit commands by scope (NOTE, PAGE, TRACK, PATTERN) on a target, with the clipboard and the
    // one-level undo of the last paste or clear; false when nothing was done.
    bool copier(int portee, int cible);
    bool coller(int portee, int cible);
    bool dupliquer(int portee, int cible);
    bool effacer(int portee, int cible);
    // The scope and target of a control under the pointer, or of FUNCTION with COPY/PASTE/CLEAR.
    std::pair<int, int> porteeDuControle(const Control* c) const;
    std::pair<int, int> porteeDeFonction() const;
    // Clears the locks under the pointer: a knob's cell on the held and selected steps, a track's,
    // or those of the control's scope and target; false when nothing was there to clear.
    bool effaceVerrousSous(const Control* c);
    // 'c' copy, 'v' paste, 'x' clear; from the keyboard the message names the target too.
    bool commandeEdition(char quoi, std::pair<int, int> portee, bool clavier);
    // UNDO and REDO (the bar buttons and Command-Z, Command-Shift-Z).
    void annuleOuRetablit(bool redo);
    // A new message of the processor (a pickup refusal, a profile loaded) is flashed, every tick.
    void montreStatutProcesseur();
    // Closes every page and view and shows the steps.
    void retourAuxPas();
    // The sound page: browse a source, hear each entry on the track, keep it or go back.
    void ouvrePageSon();
    void chargeSourceSon(int source);
    void choisitSon(int index);
    void pasSon(int delta);
    void fermePageSon(bool garde);
    // Presets from the bar: step through them, save (asking for a name), reload.
    void presetPas(int delta);
    void sauvePreset(bool demandeNom);
    juce::String sauveSous(const juce::String& typed);
    void rechargePreset();
    // Runs an action that replaces the state, asking first when it holds unsaved edits.
    void avantDePerdre(std::function<void(PlaqueEditor&)> action);
    juce::String textePreset();
    void sampleSon(int delta);
    void poseLock(int cell, float value);
    void basculeLock(int cell);
    bool fonction() const;
    // The held step and the selection, published to the processor.
    void publieSelection();
    // The note keys of the computer keyboard: the semitone of a character, or -1.
    static int demiTonDe(juce::juce_wchar c);

    // The commands the project window lists for keyboard shortcuts: one per key of the panel.
    struct Commande
    {
        juce::String controle, nomLearn, label, groupe;
    };
    static const std::vector<Commande>& commandes();

    juce::Point<float> toPanel(juce::Point<float> window) const { return (window - origin) / scale; }
    juce::Point<float> toWindow(juce::Point<float> panel) const { return panel * scale + origin; }
    juce::Rectangle<int> versFenetre(juce::Rectangle<float> panel) const;
    static const Control* hit(juce::Point<float> panel);
    static const Control* hitTout(juce::Point<float> panel);
    // The LCD cell under a panel point, or (-1, -1) off the screen; the song row under a cell, or -1.
    static juce::Point<int> celluleEcran(juce::Point<float> panel);
    int rangeeChansonSous(juce::Point<int> cell) const;

    void poseLed(const char* name, uint32_t colour);
    void marque(const Control* c, char kind);
    void flashMessage(const juce::String& text);
    void allumerBouton(BoutonBarre* b, bool on);
    BoutonBarre* boutonBarre(const juce::String& name);
    void setDark(bool dark);
    bool isDark() const { return dark; }
    void rafraichirBarre();
    void calculeVivant();
    juce::RectangleList<int> zoneDuChangement(const EtatVivant& before, const EtatVivant& after) const;
    // One tick of the 30 Hz cycle (public so that tools and tests can drive frames).
    void tick() { timerCallback(); }

    ModesEditeur modes;
    const EtatVivant& vivant() const { return *current; }
    float panelScale() const { return scale; }
    juce::Point<float> panelOrigin() const { return origin; }
    int barHeight() const { return barH; }
    // The areas the last tick asked to repaint (empty when nothing changed).
    const juce::RectangleList<int>& derniereZone() const { return lastDirty; }
    // How many times the background picture was scaled into the cache.
    int fondsConstruits() const { return backgroundBuilds; }
    bool clearMode = false, scopeTrack = false;

private:
    void timerCallback() override;
    // The pattern copy, the panel state and the repaint, after an action.
    void rafraichir();
    int piste() const;
    const seq::Track& pisteCopie() const;
    void montreTenu(const juce::String& name, int ticks = 4);
    void metFonctionAZero();
    void audition(int note);
    void arreteAudition();
    void changeMute(int track);
    void changeTempo(float bpm);
    void tapeTempo();
    bool vuePasSimple() const;
    uint64_t pasChoisis() const;
    // The rows of the key table, by kind of key.
    bool toucheDePiste(const juce::String& n);
    bool toucheDePage(const juce::String& n);
    bool toucheFleche(const juce::String& n);
    bool flecheDesPages(const juce::String& n);
    bool flecheChansonEtPas(const juce::String& n);
    bool flecheValeurs(const juce::String& n);
    bool toucheEnter(const juce::String& n);
    bool toucheExit(const juce::String& n);
    bool toucheTransport(const juce::String& n);
    bool toucheDeBanque(const juce::String& n);
    bool toucheDeMode(const juce::String& n);
    bool toucheDeModeFonction(const juce::String& n);
    void basculeGlobal();
    void toucheMute(int m, bool f);
    bool toucheAleatoire(const juce::String& n);
    void actionAleatoire(const juce::String& bar, bool clear);
    void verrousDeMotifAleatoires(bool synth, bool clear);
    // Knob drags.
    struct Glisse
    {
        const Control* knob = nullptr;
        float startY = 0.0f, startValue = 0.0f;
        bool moved = false, toutes = false, fin = false;
        std::array<float, kNumTracks> departs{};
        int masque = 0;
        std::shared_ptr<seq::Pattern> depart; // the pattern at the press, for the locks
        juce::RangedAudioParameter* param = nullptr;
        std::array<juce::RangedAudioParameter*, kNumTracks> params{};
    };
    void commenceGlisse(const Control& c, const juce::MouseEvent& e, juce::Point<float> panel);
    void continueGlisse(const juce::MouseEvent& e, juce::Point<float> panel);
    void finitGlisse();
    float valeurDuBouton(const Control& c) const;
    juce::RangedAudioParameter* paramDuBouton(const Control& c) const;
    // Clicks on the screen, in LCD cells.
    bool clicEcran(juce::Point<int> cell, const juce::MouseEvent& e);
    void glisseEcran(juce::Point<int> cell, const juce::MouseEvent& e);
    void appliqueClavier();
    // Every note the computer keyboard holds ends (the key-up may never come once focus is gone).
    void relacheTout();
    // The song page: its fields under the pointer, a step of a field, the level knob's value.
    int colonneSousX(int x) const;
    int colonneCaractere(int x) const;
    void songCran(int row, int column, int delta);
    void songDepuisValeur(float value);
    bool clicChanson(juce::Point<int> cell, const juce::MouseEvent& e);
    void glisseChanson(float rows, bool fin);

public:
    // The note keys now down, as their characters: notes start and stop from the difference.
    void clavierNotes(const juce::String& enfoncees);

private:
    void notesSurLesPas(int note);
    void construitBarre();
    void brancheBarre();
    void etiquettesBarre();
    void placeBarre();
    void construitFond(float physical);
    void drawKnobs(juce::Graphics& g, const std::vector<bool>& aPeindre) const;
    void drawLedAt(juce::Graphics& g, juce::Rectangle<float> r, uint32_t colour) const;
    void drawOverlays(juce::Graphics& g) const;
    void drawHeld(juce::Graphics& g, juce::Rectangle<float> r) const;
    void drawScreen(juce::Graphics& g) const;
    juce::Rectangle<float> legendeRandom() const;
    float physicalScale() const;

    InterfacePlaque& proc;
    int essaisFocus = 90; // ticks left in which the standalone's first showing asks for the keyboard
    // Every mouse down, drag and wheel on the editor or its children marks an undo gesture first.
    struct MarqueurGestes : juce::MouseListener
    {
        InterfacePlaque& proc;
        explicit MarqueurGestes(InterfacePlaque& p) : proc(p) {}
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent&) override;
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    } marqueurGestes{proc};
    bool dark = true;
    float scale = 1.0f;
    juce::Point<float> origin;
    int barH = 44;
    float barScale = 1.0f;

    juce::Image background;
    float backgroundPhysical = 0.0f;
    int backgroundBuilds = 0;
    lcd::Reglages reglages;

    std::unique_ptr<seq::Pattern> copie;
    std::unique_ptr<EtatVivant> current, previous;
    std::array<int, kNumTracks> lastTriggers{}, blink{};
    int flashIndex = -1, flashTicks = 0;
    uint32_t flashColour = 0;
    juce::String heldName;
    int heldTicks = 0;
    Glisse glisse;
    // A vertical drag on the screen: what it moves, its start and the units already applied.
    enum class GlisseEcran
    {
        rien,
        tempo,
        echelle,
        echantillon,
        chanson,
        bpmChanson
    } glisseEcranMode = GlisseEcran::rien;
    int glisseChansonDepart = 0;
    float glisseEcranY = 0.0f, glisseTempoDepart = 120.0f;
    int glisseEcranPas = 0;
    float roue = 0.0f;                   // wheel units waiting to make a whole step
    const Control* clePressee = nullptr; // the key the mouse holds
    int auditionPiste = -1, auditionNote = -1;
    // Computer keyboard: the note each sounding key started and its channel, the keys that press
    // linked controls, and the space bar's latch.
    std::map<int, std::pair<int, int>> notesClavier;
    bool espaceTenu = false;
    std::vector<SoundEntry> entreesSon;
    std::unique_ptr<juce::XmlElement> sonAvant;
    int sourceSon = 0, sonPiste = 0;
    juce::StringArray listePresets; // favourites first, as the bar numbers them
    juce::String presetListe;
    int ticksListe = 0;
    std::set<juce::String> controlesMidiTenus; // MIDI-linked controls now down
    std::map<int, juce::String> touchesLiees;  // keys now down that press a linked control
    int statutVu = 0;                          // the processor message last shown
    PressePapiers pressePapiers;
    void valeursPiste(int track, std::array<float, kNumCells>& cellules, int& machine) const;
    void poseValeursPiste(int track, const std::array<float, kNumCells>& cellules, int machine);
    void gardeAnnulation(int portee, int cible);
    void remetAnnulation();
    int slotLearnDe(const juce::String& control) const;
    void ajouteSectionMidi(juce::PopupMenu& menu, const juce::String& control) const;
    void ajouteSectionVerrouMotif(juce::PopupMenu& menu, int slot, int index = -1) const;
    void actionVerrouMotif(int id, int slot, int index = -1);
    juce::PopupMenu menuSons() const;
    void chargeSonDuMenu(int source, int index, int track);
    bool actionPas(int id, const ContexteMenu& m);
    bool actionPiste(int id, int track);
    void actionSortie(int quoi, int track);
    void retirePage();
    void demandeNomSon(int track);
    // Keeps the selected song row inside the song and on the screen.
    void cadreChanson();
    // A dialog in the faceplate's look with one text field: `fin` gets the text when the first
    // button is chosen, and nothing happens once the editor is gone.
    static void demandeTexte(PlaqueEditor& editeur, const juce::String& titre, const juce::String& message,
                             const juce::String& champ, const juce::String& valeur,
                             const juce::String& bouton,
                             std::function<void(PlaqueEditor&, const juce::String&)> fin);
    std::unique_ptr<juce::FileChooser> choixImport;

public:
    // The project window over the faceplate, made when first opened.
    void basculeProjet();
    projet::ProjetUlvex* fenetreProjet() { return projetFenetre.get(); }
    const EtiquettePreset& etiquettePreset() const { return presetName; }

private:
    std::unique_ptr<projet::ProjetUlvex> projetFenetre;
    // The entries the sound submenu lists, read when a track key's menu opens.
    std::array<std::vector<SoundEntry>, 3> sonsDuMenu;
    void ouvreMenu(juce::PopupMenu menu, std::function<void(int)> action);
    bool toucheApprise(const juce::KeyPress& key);
    bool toucheLiee(const juce::KeyPress& key);
    // A key press, read once (Clavier.cpp); each family of keys answers whether it took the
    // press and, if so, what keyPressed returns.
    struct Touche;
    std::optional<bool> toucheCommande(const Touche& k);
    std::optional<bool> toucheJeu(const Touche& k);
    std::optional<bool> toucheEcran(const Touche& k);
    std::optional<bool> toucheMotif(const Touche& k);
    void relacheTouchesLiees(bool toutes);
    juce::ComponentDragger deplaceFenetre; // the standalone window, by its top bar
    // The standalone window's own controls; none inside a plug-in host.
    std::unique_ptr<pelmar::ControlesFenetre> controlesFenetre;
    std::unique_ptr<AvisSansSon> avisSansSon; // the standalone's, while no output is open
    int hovered = -1;
    bool reloadSurvol = false, reloadPresse = false;
    bool firstPaint = true;
    juce::RectangleList<int> lastDirty;
    void repeintChangement();

    LookUlvex lookBarre; // outlives the buttons and menus that use it
    LookOption lookOption;
    juce::OwnedArray<BoutonBarre> barButtons;
    juce::Label title, presetCaption, patternCaption, patternName, version;
    EtiquettePreset presetName;
    std::array<int, 3> separators{};
};

} // namespace ulvex::ui::plaque
