/*
 * The project window: six tabs share one area holding a name field, text lists, the song grid and
 * a shortcut keyboard, above a bar of command buttons keyed by string id. Each button hands its id
 * to commande, which routes it by tab list or prefix to a handler or deals with it inline. The
 * window reads and changes InterfacePlaque's state: the track shown, the current pattern, the
 * song, presets, sounds and MIDI profiles. While the window is open, a 4 Hz timer refreshes trig
 * counts, the playing row and button texts, and counts the message down. Auditions play a note on
 * the keyboard state and record it in notesTenues so that a timer, or the destructor, can release
 * it.
 */
#include "ProjetUlvex.h"

#include "ClavierRaccourcis.h"
#include "GrilleChanson.h"

#include "engine/machines/Banques.h"
#include "engine/machines/MachineRegistry.h"
#include "pelmar/bureau/Bureau.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/look/LookUlvex.h"

namespace ulvex::ui::projet
{

namespace
{
// Position in this array is the tab index that choisirOnglet receives.
const char* const kNomsOnglets[6] = {"PROJECT", "SONG", "SAMPLES", "SOUNDS", "SHORTCUTS", "MIDI"};

} // namespace

juce::String ProjetUlvex::libelle(const juce::String& id)
{
    static const std::map<juce::String, juce::String> kLibelles{{"load", "LOAD"},
                                                                {"favori", "FAVORITE"},
                                                                {"new", "NEW"},
                                                                {"save", "SAVE"},
                                                                {"saveAs", "SAVE AS"},
                                                                {"rename", "RENAME"},
                                                                {"deletePreset", "DELETE"},
                                                                {"presetUp", "UP"},
                                                                {"presetDown", "DOWN"},
                                                                {"saveSound", "SAVE PATCH"},
                                                                {"playSon", "PLAY"},
                                                                {"loadSound", "LOAD PATCH"},
                                                                {"patchUp", "UP"},
                                                                {"patchDown", "DOWN"},
                                                                {"songMode", "SONG MODE"},
                                                                {"songPlay", "PLAY FROM ROW"},
                                                                {"songStop", "STOP"},
                                                                {"songIns", "INSERT"},
                                                                {"songDup", "DUPLICATE"},
                                                                {"songDel", "DELETE ROW"},
                                                                {"smpRescan", "RESCAN"},
                                                                {"smpReveal", "OPEN FOLDER"},
                                                                {"sndSave", "SAVE SOUND"},
                                                                {"sndLoad", "LOAD SOUND"},
                                                                {"sndPlay", "PLAY"},
                                                                {"sndRename", "RENAME"},
                                                                {"sndDelete", "DELETE"},
                                                                {"defauts", "DEFAULTS"},
                                                                {"dispo", "AZERTY"},
                                                                {"midiLoad", "LOAD PROFILE"},
                                                                {"midiSave", "SAVE AS PROFILE"},
                                                                {"midiDelete", "DELETE"},
                                                                {"midiPickup", "PICKUP: OFF"},
                                                                {"inverser", "LIGHT / DARK"},
                                                                {"close", "CLOSE"}};
    const auto it = kLibelles.find(id);
    // An id with no entry shows as itself in upper case.
    return it != kLibelles.end() ? it->second : id.toUpperCase();
}

ProjetUlvex::ProjetUlvex(InterfacePlaque& p) : proc(p)
{
    // The look must be detached again in the destructor before the member goes away.
    setLookAndFeel(&look);
    for (int i = 0; i < 6; ++i)
    {
        auto* b = onglets.add(new juce::TextButton(kNomsOnglets[i]));
        // The tabs don't toggle themselves; choisirOnglet sets the toggle states so that only the
        // current tab is lit.
        b->setClickingTogglesState(false);
        b->onClick = [this, i] { choisirOnglet(i); };
        addAndMakeVisible(b);
    }
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto* b = boutonsPistes.add(new juce::TextButton("T" + juce::String(t + 1)));
        b->onClick = [this, t]
        {
            // The sample list depends on the track, so the lists are rebuilt and laid out again.
            choisitPiste(t);
            rafraichirListes();
            resized();
        };
        addChildComponent(b);
    }
    for (int source : {kMesSons, kSonsDePresets, kSonsUsine})
    {
        auto* b = boutonsSources.add(new juce::TextButton(soundSourceName(source)));
        b->onClick = [this, source] { choisitSource(source); };
        addChildComponent(b);
    }
    construitBoutons();
    grilleChanson = std::make_unique<GrilleChanson>(proc.getSong());
    // An edit in the grid only needs the window repainted.
    grilleChanson->surChangement = [this] { repaint(); };
    clavierRaccourcis = std::make_unique<ClavierRaccourcis>(proc);
    clavierRaccourcis->dire = [this](const juce::String& t) { dire(t); };
    addChildComponent(*grilleChanson);
    addChildComponent(*clavierRaccourcis);
    nom.setTextToShowWhenEmpty("name", juce::Colours::grey);
    nom.setFont(LookUlvex::policeMenu(14.0f, true));
    // Return in the name field saves under it, as the tab's save command would; Escape closes.
    nom.onReturnKey = [this]
    {
        // Only the project, sounds and MIDI tabs save on Return.
        if (ongletCourant == kProjet) commande("saveAs");
        if (ongletCourant == kSons) commande("sndSave");
        if (ongletCourant == kMidi) commande("midiSave");
    };
    nom.onEscapeKey = [this] { fermer(); };
    addChildComponent(nom);
    for (auto* l : {&presets, &patchs, &sons, &banques, &echantillons, &profils})
        addChildComponent(*l);

    presets.surClic = [this](int row, bool doubleClic)
    {
        // One click puts the preset's name in the name field; a double click also loads it.
        nom.setText(presets.lignes()[row], juce::dontSendNotification);
        if (doubleClic) commande("load");
    };
    presets.surChangement = [this](int row)
    { nom.setText(presets.lignes()[row], juce::dontSendNotification); };
    patchs.surClic = [this](int row, bool doubleClic) { clicSon(patchs, row, doubleClic); };
    patchs.surChangement = [this](int row) { clicSon(patchs, row, false); };
    sons.surClic = [this](int row, bool doubleClic) { clicSon(sons, row, doubleClic); };
    sons.surChangement = [this](int row) { clicSon(sons, row, false); };
    // Banks and samples ignore the double-click flag.
    banques.surClic = [this](int row, bool) { clicBanqueSamples(row); };
    echantillons.surClic = [this](int row, bool) { clicEchantillon(row); };
    profils.surClic = [this](int row, bool doubleClic)
    {
        nom.setText(profils.lignes()[row], juce::dontSendNotification);
        if (doubleClic) commande("midiLoad");
    };
    setWantsKeyboardFocus(true);
    // Opening on the project tab sets the toggle states and the layout.
    choisirOnglet(kProjet);
}

ProjetUlvex::~ProjetUlvex()
{
    stopTimer();
    setLookAndFeel(nullptr);
    // Releases notes still held from auditions, since their delayed note-offs check the
    // SafePointer and do nothing once the window is gone.
    for (const auto& [canal, note] : notesTenues)
        proc.getKeyboardState().noteOff(canal, note, 0.0f);
    proc.finitAudition(); // the window closing with the editor gives the sound back
}

void ProjetUlvex::construitBoutons()
{
    // The two global ids plus every tab's commands, each given one button.
    std::vector<juce::String> tous{"inverser", "close"};
    for (int onglet = 0; onglet < 6; ++onglet)
    {
        const auto& liste = commandesDe(onglet);
        tous.insert(tous.end(), liste.begin(), liste.end());
    }
    for (const auto& id : tous)
    {
        auto b = std::make_unique<juce::TextButton>(libelle(id));
        b->setName(id);
        b->onClick = [this, id] { commande(id); };
        addChildComponent(*b);
        boutons[id] = std::move(b);
    }
}

juce::Button* ProjetUlvex::bouton(const juce::String& id)
{
    const auto it = boutons.find(id);
    return it != boutons.end() ? it->second.get() : nullptr;
}

int ProjetUlvex::piste() const
{
    // Clamped so that any stored value still names a real track.
    return juce::jlimit(0, kNumTracks - 1, proc.vue.uiTrack.load());
}

void ProjetUlvex::choisitPiste(int track)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    // The audition ends only when the track actually changes.
    if (track != piste()) proc.finitAudition(); // another track: the heard one gets its sound back
    proc.vue.uiTrack = track;
    repaint();
}

void ProjetUlvex::ouvrir()
{
    rafraichirListes();
    // Bank is pattern / 16 within 0..7; for example, pattern 37 gives bank 2.
    banque = juce::jlimit(0, 7, proc.vue.currentPattern.load() / 16);
    const auto courant = proc.presetCourant();
    // A current preset that isn't in the list gives index -1, which deselects.
    presets.choisit(presets.lignes().indexOf(courant));
    nom.setText(courant, juce::dontSendNotification);
    rafraichirCoups();
    setVisible(true);
    toFront(true);
    // 4 Hz is 250 ms per tick, the step timerCallback subtracts from messageMs.
    startTimerHz(4);
    // Reruns the current tab's setup so its layout and lists match the reopened state.
    choisirOnglet(ongletCourant);
}

void ProjetUlvex::fermer()
{
    proc.finitAudition();
    stopTimer();
    setVisible(false);
}

void ProjetUlvex::visibilityChanged()
{
    // Hiding by any route ends the audition, including a parent being hidden.
    if (!isVisible()) proc.finitAudition();
}

void ProjetUlvex::choisirOnglet(int onglet)
{
    proc.finitAudition();
    ongletCourant = juce::jlimit(0, 5, onglet);
    // Only the MIDI tab refreshes on entry, so its profile list is read afresh.
    if (ongletCourant == kMidi) rafraichirListes();
    // Keeps the song cursor valid in case the song changed while another tab was shown.
    grilleChanson->cadre();
    for (int i = 0; i < 6; ++i)
        onglets[i]->setToggleState(i == ongletCourant, juce::dontSendNotification);
    resized();
    repaint();
}

void ProjetUlvex::dire(const juce::String& text)
{
    messageTexte = text;
    // The message shows for kDureeMessageMs, counted down 250 ms per timer tick.
    messageMs = kDureeMessageMs;
    repaint();
}

void ProjetUlvex::rafraichirListes()
{
    // Each pose keeps a list's selection by its text.
    presets.pose(proc.listPresetNamesFavouritesFirst());
    entreesPatchs = proc.soundEntries(kMesSons);
    juce::StringArray noms;
    for (const auto& e : entreesPatchs)
        noms.add(e.label);
    patchs.pose(noms);
    // The "my sounds" source reuses the patch entries instead of asking proc twice.
    entreesSonsListe = sourceSons == kMesSons ? entreesPatchs : proc.soundEntries(sourceSons);
    juce::StringArray nomsSons;
    for (const auto& e : entreesSonsListe)
        nomsSons.add(e.label);
    sons.pose(nomsSons);
    juce::StringArray nomsBanques;
    for (const auto& b : proc.banques())
        if (b != nullptr) nomsBanques.add(b->name);
    banques.pose(nomsBanques);
    juce::StringArray nomsProfils;
    for (const auto& pr : proc.profilsMidi())
        nomsProfils.add(pr.nom);
    profils.pose(nomsProfils);
    juce::StringArray nomsEchantillons;
    if (const auto b = proc.banqueDe(piste()))
        for (int i = 0; i < (int)b->sounds.size(); ++i)
            nomsEchantillons.add(b->sounds[(size_t)i].name.isNotEmpty() ? b->sounds[(size_t)i].name
                                                                        : juce::String(i + 1));
    echantillons.pose(nomsEchantillons);
}

void ProjetUlvex::rafraichirCoups()
{
    const int courant = proc.vue.currentPattern.load();
    for (int k = 0; k < 16; ++k)
    {
        // For example, bank 2, key 5 gives pattern 37.
        const int index = banque * 16 + k;
        // The current pattern is counted on the copy that plays.
        const auto motif = index == courant ? *proc.getSequencer().latest() : proc.motifStocke(index);
        int count = 0;
        for (const auto& t : motif.tracks)
            count += seq::trigsDansLongueur(t);
        coupsBanque[(size_t)k] = count;
    }
}

void ProjetUlvex::timerCallback()
{
    // Clamped at 0, so the text clears on the tick that reaches zero.
    if (messageMs > 0) messageMs = std::max(0, messageMs - 250);
    if (messageMs == 0) messageTexte.clear();
    rafraichirCoups();
    // -1 hides the playing-row mark when song mode is off.
    grilleChanson->ligneJouee = proc.vue.songMode.load() ? proc.getSequencer().currentRowShared.load() : -1;
    if (auto* b = bouton("songMode"))
        b->setButtonText(proc.vue.songMode.load() ? "SONG MODE ON" : "SONG MODE");
    if (auto* b = bouton("midiPickup")) b->setButtonText(proc.pickup() ? "PICKUP: ON" : "PICKUP: OFF");
    repaint();
}

void ProjetUlvex::choisitSource(int source)
{
    proc.finitAudition();
    // The source is kept within the range from kMesSons to kSonsUsine.
    sourceSons = juce::jlimit((int)kMesSons, (int)kSonsUsine, source);
    rafraichirListes();
    resized();
    repaint();
}

void ProjetUlvex::choisitBanque(int b)
{
    banque = juce::jlimit(0, 7, b);
    rafraichirCoups();
    repaint();
}

void ProjetUlvex::choisitMotif(int key)
{
    const int index = banque * 16 + juce::jlimit(0, 15, key);
    if (auto* p = proc.parameters().getParameter(ParamIds::patternSelect))
        p->setValueNotifyingHost(p->convertTo0to1((float)index));
    dire("PATTERN " + ParamIds::patternLabel(index));
}

void ProjetUlvex::notePrete(int track)
{
    // The audition note: 160 ms after the request, held 1100 ms.
    const bool drums =
        MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(track))).id == "dp_bbox";
    joueNote(track + 1, drums ? 48 : 60, 160, 1100);
}

void ProjetUlvex::joueNote(int canal, int note, int attenteMs, int dureeMs)
{
    // The delayed callbacks check this pointer, so they do nothing once the window is destroyed.
    juce::Component::SafePointer<ProjetUlvex> moi(this);
    auto lache = [moi, canal, note]
    {
        if (moi == nullptr) return;
        auto& tenues = moi->notesTenues;
        const auto it = std::find(tenues.begin(), tenues.end(), std::make_pair(canal, note));
        // Only a note still recorded in notesTenues is released, so a note the destructor already
        // stopped isn't stopped twice.
        if (it == tenues.end()) return;
        tenues.erase(it);
        moi->proc.getKeyboardState().noteOff(canal, note, 0.0f);
    };
    auto joue = [moi, canal, note, dureeMs, lache]
    {
        if (moi == nullptr) return;
        moi->proc.getKeyboardState().noteOn(canal, note, 0.8f);
        moi->notesTenues.push_back({canal, note});
        juce::Timer::callAfterDelay(dureeMs, lache);
    };
    // A wait of zero or less plays at once.
    if (attenteMs <= 0)
        joue();
    else
        juce::Timer::callAfterDelay(attenteMs, joue);
}

juce::String ProjetUlvex::motDe(const ListeTextes& liste) const
{
    // Each list's messages name what its LOAD button loads.
    return &liste == &sons ? "SOUND" : "PATCH";
}

void ProjetUlvex::ecoute(const ListeTextes& liste, const SoundEntry& entry)
{
    const int t = piste();
    const auto mot = motDe(liste);
    const int r = proc.auditionne(t, entry);
    if (r == InterfacePlaque::kAuditionSansCapture)
        dire("THIS TRACK CANNOT LISTEN TO A " + mot);
    else if (r == InterfacePlaque::kAuditionEchec)
        dire(mot + " NOT LOADED");
    else
    {
        notePrete(t);
        dire("LISTEN: " + entry.label + "  --  LOAD " + mot + " KEEPS IT");
    }
}

void ProjetUlvex::clicSon(ListeTextes& liste, int row, bool doubleClic)
{
    // The patch list uses the patch entries, and the sounds list uses the entries of the chosen
    // source.
    const auto& entrees = &liste == &patchs ? entreesPatchs : entreesSonsListe;
    if (row < 0 || row >= (int)entrees.size()) return;
    // Only the sounds list fills the name field, which SAVE SOUND then uses.
    if (&liste == &sons) nom.setText(entrees[(size_t)row].label, juce::dontSendNotification);
    if (doubleClic)
    {
        commande(&liste == &patchs ? "loadSound" : "sndLoad");
        return;
    }
    // Two clicks within 600 ms are a double click: the first one alone auditions.
    const auto now = juce::Time::getMillisecondCounter();
    // A mouse click within 600 ms of the last audition is skipped, so the second click of a double
    // click doesn't restart it. Keyboard moves, with no button down, always audition.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() && now - dernierClicAudition < 600)
        return;
    dernierClicAudition = now;
    ecoute(liste, entrees[(size_t)row]);
}

void ProjetUlvex::commande(const juce::String& id)
{
    // Any other command clears suppressionArmee, so only consecutive DELETE presses keep it.
    if (id != "deletePreset") suppressionArmee = {};
    if (id == "close")
        fermer();
    else if (id == "inverser")
    {
        sombre = !sombre;
        resized();
        repaint();
    }
    else if (const auto& projet = commandesDe(kProjet);
             std::find(projet.begin(), projet.end(), id) != projet.end())
        commandeProjet(id);
    else if (id.startsWith("song"))
        commandeChanson(id);
    else if (id.startsWith("snd"))
        commandeSons(id);
    else if (id.startsWith("midi"))
        commandeMidi(id);
    else if (id == "smpRescan")
    {
        proc.relisBanques();
        rafraichirListes();
        dire("BANKS RESCANNED: " + juce::String((int)proc.banques().size()));
    }
    else if (id == "smpReveal")
    {
        const auto dossier = dp::dossierSamples();
        dire(pelmar::reveleDossier(dossier) ? "OPEN FOLDER: " + dossier.getFullPathName()
                                            : juce::String("COULD NOT OPEN THE FOLDER"));
    }
    else if (id == "defauts")
    {
        proc.retablitRaccourcisUsine();
        dire("SHORTCUTS: DEFAULTS BACK");
    }
    else if (id == "dispo")
    {
        dispositionQwerty = !dispositionQwerty;
        // The layout choice goes both to the shortcut keyboard and to the button's label.
        clavierRaccourcis->qwerty = dispositionQwerty;
        if (auto* b = bouton("dispo")) b->setButtonText(dispositionQwerty ? "QWERTY" : "AZERTY");
    }
    repaint();
}

bool ProjetUlvex::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        fermer();
        return true;
    }
    // Keys go to the grid only while the name field lacks focus, so typing + or - there isn't
    // taken.
    if (ongletCourant == kChanson && !nom.hasKeyboardFocus(true))
    {
        auto& g = *grilleChanson;
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::upKey)
            g.ligne--;
        else if (code == juce::KeyPress::downKey)
            g.ligne++;
        else if (code == juce::KeyPress::leftKey)
            g.colonne--;
        else if (code == juce::KeyPress::rightKey)
            g.colonne++;
        else if (key.getTextCharacter() == '+' || key.getTextCharacter() == '=')
            g.cran(1);
        else if (key.getTextCharacter() == '-')
            g.cran(-1);
        else
            return false;
        // Arrow keys move freely and cadre then clamps: up at row 0 gives -1 and comes back to 0,
        // and left at column 1 comes back to 1.
        g.cadre();
        g.repaint();
        return true;
    }
    return false;
}

void ProjetUlvex::mouseDown(const juce::MouseEvent& e)
{
    // Clicks count only on the project tab. The first cell hit wins, checking banks, then
    // patterns, then tracks.
    if (ongletCourant != kProjet) return;
    const auto pos = e.getPosition();
    for (int b = 0; b < 8; ++b)
        if (caseBanque(b).contains(pos)) return choisitBanque(b);
    for (int k = 0; k < 16; ++k)
        if (caseMotif(k).contains(pos)) return choisitMotif(k);
    for (int t = 0; t < kNumTracks; ++t)
        if (casePiste(t).contains(pos)) return choisitPiste(t);
}

} // namespace ulvex::ui::projet
