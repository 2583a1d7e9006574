/*
 * Builds and runs the context menu of a plaque control. contexteDe turns the clicked control into
 * a ContexteMenu holding its scope, target, track and whether it is a key. construitMenuContexte
 * adds numbered sections from that context, reading the pattern through copie. ouvreMenu's
 * callback then passes the chosen id, with the same context, to actionContexte. Ids are laid out
 * in ranges, so actionContexte, actionPas and actionPiste dispatch by range. Sound items index the
 * lists that prepareSonsDuMenu stores in sonsDuMenu just before the menu is built.
 */
#include "PlaqueEditor.h"

#include "NomsLearn.h"
#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"

namespace ulvex::ui::plaque
{

namespace
{
// Many ids are range bases: machines are 200 plus the registry index, micro is 1352 plus -12 to
// 12, and speeds are 1310 or 1400 plus the speed value. Edit commands use ids 1 to 16 and sounds
// use 540, 541 and 2000 upward. The ranges must not overlap: the machine range stays below kIdPage
// only while the registry holds fewer than 100 entries.
constexpr int kIdMachine = 200, kIdVerrouMachine = 712, kIdSample = 530;
constexpr int kIdPage = 300, kIdRetirePage = 310, kIdVerrousSous = 320;
constexpr int kIdAccent = 102, kIdAleaSynth = 103, kIdAleaParams = 104;
constexpr int kIdMutePas = 1330, kIdMicro = 1352, kIdProba = 800, kIdRatchet = 1100, kIdCondition = 1200;
constexpr int kIdMutePiste = 330, kIdEuclid = 1000, kIdRotation = 1020;
constexpr int kIdVitesse = 1310, kIdVitesseToutes = 1400, kIdSens = 1320, kIdTransposeTout = 1300;
constexpr int kIdEntree = 520, kIdSortie = 500;
constexpr int kIdLearnMute = 100, kIdOublieMute = 101;

// An id's offset from kIdProba indexes this array, so reordering it changes which value each id
// sets.
constexpr std::array<int, 8> kProbas{100, 90, 75, 66, 50, 33, 25, 10};
// Index 0, a single hit, is labelled Off in the menu.
constexpr std::array<int, 6> kRatchets{1, 2, 3, 4, 6, 8};
// The order matches the four transpose labels in sectionPiste: offset 0 is -12 and offset 3 is
// +12.
constexpr std::array<int, 4> kTranspositions{-12, -1, 1, 12};
constexpr std::array<MachineFamily, 8> kOrdreFamilles{
    MachineFamily::DR, MachineFamily::SW,  MachineFamily::DP,  MachineFamily::FM,
    MachineFamily::FX, MachineFamily::GND, MachineFamily::SID, MachineFamily::VO};

// Glyph strings shown as shortcut text at the right of the edit command items.
const juce::String kCommande(juce::CharPointer_UTF8("\xe2\x8c\x98"));
const juce::String kMaj(juce::CharPointer_UTF8("\xe2\x87\xa7"));
const juce::String kEffacement(juce::CharPointer_UTF8("\xe2\x8c\xab"));

juce::PopupMenu::Item article(int id, const juce::String& text, bool enabled = true, bool ticked = false,
                              const juce::String& raccourci = {})
{
    juce::PopupMenu::Item item(text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.isTicked = ticked;
    item.shortcutKeyDescription = raccourci;
    return item;
}

// Decides whether the Sample item appears: only a machine whose effective registry entry has the
// id "dp_bbox" counts.
bool estDrums(int machine)
{
    return MachineRegistry::get(MachineRegistry::effective(machine)).id == "dp_bbox";
}

juce::String signe(int v)
{
    // Zero gets no sign: 0 gives "0" and 3 gives "+3".
    return v > 0 ? "+" + juce::String(v) : juce::String(v);
}

// Sets a track field on the masked tracks; whether anything changed.
bool poseChamp(seq::Pattern& p, int masque, uint8_t seq::Track::*champ, int valeur)
{
    bool change = false;
    for (int t = 0; t < kNumTracks; ++t)
    {
        if (((masque >> t) & 1) == 0) continue;
        // The member pointer lets one loop set either vitesse or sens. Bit t of masque selects
        // track t, so 0x3F covers bits 0 to 5.
        auto& v = p.tracks[(size_t)t].*champ;
        // The old value is compared with the new one before it is overwritten, so the result says
        // whether any selected track differed.
        change = change || v != valeur;
        v = (uint8_t)valeur;
    }
    return change;
}

// 1. The track's machine: the catalogue by family, the pattern's own machine, the drum sample.
void sectionMachine(juce::PopupMenu& menu, const InterfacePlaque& proc, int t, int machine)
{
    juce::PopupMenu machines;
    for (const auto famille : kOrdreFamilles)
    {
        bool entete = false;
        // Families follow kOrdreFamilles, and machines within a family follow registry order.
        // Entries without a factory are skipped, and a header is added only before a family's
        // first entry, so a family with no entries shows nothing.
        for (int i = 0; i < MachineRegistry::count(); ++i)
        {
            const auto& record = MachineRegistry::get(i);
            if (record.family != famille || record.factory == nullptr) continue;
            if (!entete) machines.addSectionHeader(MachineRegistry::familyName((int)famille));
            entete = true;
            machines.addItem(article(kIdMachine + i, record.name, true, i == machine));
        }
    }
    menu.addSubMenu("Machine: " + MachineRegistry::get(machine).name, machines);
    menu.addItem(
        article(kIdVerrouMachine, "Machine for this pattern only", true, proc.machineVerrouilleeMotif(t)));
    // This item shares kIdSample with the step section's Sample item, and both lead to the sample
    // page.
    if (estDrums(machine)) menu.addItem(article(kIdSample, "Sample...  " + proc.requestedBankName(t)));
    menu.addSeparator();
}

// 2. The pages of the track: in a submenu, or as the menu's own items on a page key.
void sectionPages(juce::PopupMenu& menu, const seq::Track& piste, int count, int shownPage, bool surUnePage)
{
    juce::PopupMenu pages;
    // Four page items are always listed, even past the track's length; choosing a missing page
    // makes choisitPage add pages up to it.
    for (int p = 0; p < 4; ++p)
        pages.addItem(article(kIdPage + p, "Page " + juce::String(p + 1), true, p == shownPage));
    // A length above 16 means the track has more than one page, so the last one can be removed.
    if (piste.longueur > 16) pages.addItem(article(kIdRetirePage, "Remove last page"));
    if (surUnePage)
    {
        menu.addSectionHeader("VIEW");
        // On a page key, the iterator copies the submenu's items, ids included, straight into the
        // main menu.
        juce::PopupMenu::MenuItemIterator it(pages);
        while (it.next())
            menu.addItem(it.getItem());
    }
    else
        menu.addSubMenu("Page " + juce::String(shownPage + 1) + "/" + juce::String(count), pages);
    menu.addSeparator();
}

// 4. The step: accent, mute, micro-timing, probability, ratchet, condition and its locks.
void sectionPas(juce::PopupMenu& menu, const seq::Step& s, bool drums, bool clearMode)
{
    menu.addSeparator();
    if (drums) menu.addItem(article(kIdSample, "Sample..."));
    menu.addItem(article(kIdAccent, "Accent", true, s.accent));
    menu.addItem(article(kIdMutePas, "Mute step", true, s.mute));
    juce::PopupMenu micro, proba, ratchet, condition;
    // Micro ids run from 1340 to 1364, with kIdMicro itself standing for an offset of 0.
    for (int v = -12; v <= 12; ++v)
        micro.addItem(article(kIdMicro + v, signe(v) + "/24", true, v == s.micro));
    for (int i = 0; i < (int)kProbas.size(); ++i)
        proba.addItem(article(kIdProba + i, juce::String(kProbas[(size_t)i]) + " %", true,
                              kProbas[(size_t)i] == s.prob));
    for (int i = 0; i < (int)kRatchets.size(); ++i)
        ratchet.addItem(article(kIdRatchet + i,
                                i == 0 ? juce::String("Off") : juce::String(kRatchets[(size_t)i]), true,
                                kRatchets[(size_t)i] == std::max<int>(1, s.ratch)));
    for (int c = 0; c < 16; ++c)
    {
        // Separators before conditions 1, 10, 12 and 14 split the sixteen conditions into groups.
        if (c == 1 || c == 10 || c == 12 || c == 14) condition.addSeparator();
        condition.addItem(article(kIdCondition + c, seq::conditionName(c), true, c == s.cond));
    }
    menu.addSubMenu("Micro  " + signe(s.micro) + "/24", micro);
    menu.addSubMenu("Probability  " + juce::String(s.prob) + " %", proba);
    menu.addSubMenu("Ratchet  " + (s.ratch > 1 ? "x" + juce::String(s.ratch) : juce::String("off")), ratchet);
    menu.addSubMenu("Condition  " + juce::String(seq::conditionName(s.cond)), condition);
    menu.addSeparator();
    // Both modes use the same two ids; actionPas passes clearMode on to verrousAleatoiresSurPas.
    const juce::String verbe = clearMode ? "Clear" : "Random";
    menu.addItem(article(kIdAleaSynth, verbe + " locks SYNTH"));
    menu.addItem(article(kIdAleaParams, verbe + " locks PARAMS"));
}

// 5. The track's mute and its pattern: euclid, rotation, speed, direction, transposition.
void sectionPiste(juce::PopupMenu& menu, const seq::Track& piste, int t, bool muette)
{
    const juce::String n(t + 1);
    const int longueur = std::min<int>(piste.longueur, seq::kMaxSteps);
    menu.addSeparator();
    // The shortcut text shown is the track number.
    menu.addItem(article(kIdMutePiste, "Mute track " + n, true, muette, n));
    juce::PopupMenu motif, euclide, vitesse, toutes, sens, transpose;
    motif.addSectionHeader("EUCLID  " + juce::String(seq::trigsDansLongueur(piste)) + "/" +
                           juce::String(longueur));
    // Hit counts run up to the track length but no higher than 16. The ids are 1001 upward, and
    // actionPiste accepts only ids above kIdEuclid.
    for (int k = 1; k <= std::min(longueur, 16); ++k)
        euclide.addItem(article(kIdEuclid + k, juce::String(k) + " hits"));
    motif.addSubMenu("Euclid", euclide);
    motif.addItem(article(kIdRotation, "Rotate <"));
    motif.addItem(article(kIdRotation + 1, "Rotate >"));
    // An id's offset is the speed value itself, not its position in kSpeedOrder; actionPiste
    // accepts offsets 0 to 6.
    for (const int v : seq::kSpeedOrder)
    {
        vitesse.addItem(article(kIdVitesse + v, seq::speedLabel(v), true, v == piste.vitesse));
        toutes.addItem(article(kIdVitesseToutes + v, seq::speedLabel(v)));
    }
    motif.addSubMenu("Speed  " + juce::String(seq::speedLabel(piste.vitesse)), vitesse);
    motif.addSubMenu("Speed - all tracks", toutes);
    for (int d = 0; d < 4; ++d)
        sens.addItem(article(kIdSens + d, seq::directionName(d), true, d == piste.sens));
    motif.addSubMenu("Direction  " + juce::String(seq::directionName(piste.sens)), sens);
    motif.addSeparator();
    const char* textes[] = {"-12  (octave down)", "-1", "+1", "+12  (octave up)"};
    for (int i = 0; i < 4; ++i)
        transpose.addItem(article(kIdTransposeTout + i, textes[i]));
    motif.addSubMenu("Transpose all patterns", transpose);
    menu.addSubMenu("Pattern  (" + juce::String(seq::speedLabel(piste.vitesse)) + ", " +
                        seq::directionName(piste.sens) + ")",
                    motif);
}

// 7 and 8: an effect's input track and the track's output.
void sectionEntreeSortie(juce::PopupMenu& menu, const InterfacePlaque& proc, int t, int machine)
{
    // Only FX-family machines get an input choice. Source 0 means the previous track and source
    // o+1 means track index o, with the id kIdEntree plus the source.
    if (MachineRegistry::get(machine).family == MachineFamily::FX)
    {
        const int source = proc.trackSource(t);
        juce::PopupMenu entree;
        entree.addItem(article(kIdEntree,
                               t == 0 ? juce::String("Previous track (none)")
                                      : "Previous track (Track " + juce::String(t) + ")",
                               true, source == 0));
        for (int o = 0; o < kNumTracks; ++o)
            if (o != t)
                entree.addItem(
                    article(kIdEntree + 1 + o, "Track " + juce::String(o + 1), true, source == o + 1));
        menu.addSubMenu("Input  " + (source == 0 ? juce::String("prev") : "T" + juce::String(source)),
                        entree);
    }
    const bool separee = proc.outputChoice(t) == 1;
    // A note is appended when the separate output is chosen but the track's bus is not active.
    const bool branchee = proc.vue.trackBusActive[(size_t)t].load();
    juce::PopupMenu sortie;
    sortie.addItem(article(kIdSortie, "Main mix", true, !separee));
    sortie.addItem(article(kIdSortie + 1,
                           "Separate out (Track " + juce::String(t + 1) + ")" +
                               (separee && !branchee ? "  - not connected" : ""),
                           true, separee));
    sortie.addItem(article(kIdSortie + 2, "All tracks separate"));
    sortie.addItem(article(kIdSortie + 3, "All tracks to main"));
    menu.addSubMenu(separee ? "Output  separate" : "Output  main", sortie);
}

} // namespace

PlaqueEditor::ContexteMenu PlaqueEditor::contexteDe(const Control* c) const
{
    ContexteMenu m;
    if (c == nullptr) return m;
    m.controle = c->name;
    // porteeDuControle gives the scope and the target. The target is used as the track only for a
    // track scope; otherwise the current track is used.
    const auto [portee, cible] = porteeDuControle(c);
    m.portee = portee;
    m.cible = cible;
    m.piste = portee == kPiste && cible >= 0 ? cible : piste();
    // Only key and flat-key controls get MIDI and key link items.
    m.bouton = c->kind == kKey || c->kind == kFlatKey;
    return m;
}

juce::PopupMenu PlaqueEditor::construitMenuContexte(const ContexteMenu& m) const
{
    juce::PopupMenu menu;
    // Track keys are recognised by the "track" name prefix; only they get the machine, track,
    // sound and input/output sections.
    const bool clePiste = m.controle.startsWith("track");
    const int t = juce::jlimit(0, kNumTracks - 1, m.piste);
    const int machine = MachineRegistry::effective(proc.machineChoice(t));
    // Reads from the pattern held in copie, which choisitPage and retirePage reload from the
    // sequencer after they change the pages.
    const auto& piste = copie->tracks[(size_t)t];

    // 1. The track's machine.
    if (clePiste) sectionMachine(menu, proc, t, machine);

    // 2. Pages.
    if (modes.bankView < 0 && (m.portee == kNote || m.portee == kPage))
        sectionPages(menu, piste, pagesPiste(*copie, t), modes.shownPage, m.portee == kPage);

    // 3. Edit commands of the scope.
    if (m.portee >= 0)
    {
        const bool cible = m.cible >= 0;
        // Edit command ids are 4 times the scope plus 1 to 4: note 1-4, page 5-8, track 9-12,
        // pattern 13-16. Example: Paste on a page is 4 + 2 = 6, which actionContexte decodes as (5
        // / 4, 5 % 4) = (1, 1), the paste of a page.
        const int base = 4 * m.portee;
        menu.addSectionHeader(nomPortee(m.portee));
        menu.addItem(article(base + 1, "Copy", cible, false, kCommande + "C"));
        menu.addItem(
            article(base + 2, "Paste", cible && pressePapiers.portee == m.portee, false, kCommande + "V"));
        menu.addItem(article(base + 3, "Duplicate", cible));
        menu.addItem(
            article(base + 4, m.portee == kNote ? "Clear locks" : "Clear", cible, false, kCommande + "X"));
        if (m.portee != kNote)
            menu.addItem(article(kIdVerrousSous, "Clear locks", cible, false, kMaj + kEffacement));
        if (m.portee == kMotif)
            ajouteSectionVerrouMotif(menu, -1, m.cible >= 0 ? m.cible : proc.vue.currentPattern.load());
    }

    // 4. The step.
    if (m.portee == kNote && modes.bankView < 0 && m.cible >= 0)
        sectionPas(menu, piste.steps[(size_t)juce::jlimit(0, seq::kMaxSteps - 1, m.cible)], estDrums(machine),
                   clearMode);

    // 5. The track's own items.
    if (clePiste) sectionPiste(menu, piste, t, proc.getKit().muted[(size_t)t].load() != 0);

    // 6 to 8: the track's sound, its input and its output.
    if (clePiste)
    {
        menu.addSubMenu("Sound", menuSons());
        sectionEntreeSortie(menu, proc, t, machine);
    }

    // 9. MIDI and key links of a button.
    if (m.bouton)
    {
        if (clePiste)
        {
            juce::PopupMenu liens;
            ajouteSectionMidi(liens, m.controle);
            // Slot 10 + t is the track's mute slot, the same one that slotFixe gives for the mute
            // buttons; a negative value means no controller is linked.
            const int cc = proc.vue.learnControllers[(size_t)(10 + t)].load();
            liens.addSeparator();
            liens.addItem(
                article(kIdLearnMute, "MIDI Learn: MUTE track " + juce::String(t + 1) +
                                          (cc >= 0 ? " (CC " + juce::String(cc) + ")" : " (free)")));
            liens.addItem(article(kIdOublieMute, "Forget MUTE link", cc >= 0));
            menu.addSeparator();
            menu.addSubMenu("MIDI / Key", liens);
        }
        else
        {
            menu.addSeparator();
            ajouteSectionMidi(menu, m.controle);
        }
    }
    return menu;
}

juce::PopupMenu PlaqueEditor::menuSons() const
{
    juce::PopupMenu menu, mesSons, presets, usine;
    menu.addItem(article(540, "Save sound..."));
    // f runs one past the end of the family list; that extra pass collects the entries whose
    // machine id the registry does not know.
    auto groupes = [](const std::vector<SoundEntry>& entrees, int base, juce::PopupMenu& dans)
    {
        // By machine family, in the machine selection's order; unknown machines last, under "?".
        for (int f = 0; f <= (int)kOrdreFamilles.size(); ++f)
        {
            bool entete = false;
            for (int i = 0; i < (int)entrees.size(); ++i)
            {
                const int index = MachineRegistry::indexOfId(entrees[(size_t)i].machine);
                const bool inconnu = index < 0;
                if (f == (int)kOrdreFamilles.size()
                        ? !inconnu
                        : inconnu || MachineRegistry::get(index).family != kOrdreFamilles[(size_t)f])
                    continue;
                if (!entete)
                    dans.addSectionHeader(f == (int)kOrdreFamilles.size()
                                              ? juce::String("?")
                                              : MachineRegistry::familyName((int)kOrdreFamilles[(size_t)f]));
                entete = true;
                // The id is the base plus the entry's index in its list, which is how
                // chargeSonDuMenu finds the entry again.
                dans.addItem(article(base + i, entrees[(size_t)i].label));
            }
        }
    };
    groupes(sonsDuMenu[kMesSons], 2000, mesSons);
    const auto& depuisPresets = sonsDuMenu[kSonsDePresets];
    // Runs of consecutive entries with the same preset name each become one submenu; entries of
    // one preset that are not next to each other would give two submenus with the same name.
    for (int i = 0; i < (int)depuisPresets.size();)
    {
        juce::PopupMenu unPreset;
        const auto& nom = depuisPresets[(size_t)i].preset;
        for (; i < (int)depuisPresets.size() && depuisPresets[(size_t)i].preset == nom; ++i)
        {
            const int index = MachineRegistry::indexOfId(depuisPresets[(size_t)i].machine);
            // The id is 20000 plus the index across the whole preset list, not within the submenu.
            unPreset.addItem(article(20000 + i, "T" + juce::String(depuisPresets[(size_t)i].track + 1) +
                                                    "   " +
                                                    (index >= 0 ? MachineRegistry::get(index).name : "?")));
        }
        presets.addSubMenu(nom, unPreset);
    }
    groupes(sonsDuMenu[kSonsUsine], 30000, usine);
    // The own-sounds and preset submenus are disabled when empty; the factory submenu is always
    // enabled.
    menu.addSubMenu("Load sound", mesSons, mesSons.getNumItems() > 0);
    menu.addSubMenu("From presets", presets, presets.getNumItems() > 0);
    menu.addSubMenu("Factory", usine);
    menu.addItem(article(541, "Sound browser..."));
    return menu;
}

void PlaqueEditor::prepareSonsDuMenu()
{
    // Read once when the menu opens: the ids index these lists, whatever changes on disk meanwhile.
    for (int source : {kMesSons, kSonsDePresets, kSonsUsine})
    {
        auto entrees = proc.soundEntries(source);
        // Capping the user's own sounds at 18000 keeps their ids between 2000 and 19999, below the
        // preset range that starts at 20000.
        if (source == kMesSons) entrees.resize(std::min<size_t>(entrees.size(), 18000));
        sonsDuMenu[(size_t)source] = std::move(entrees);
    }
}

void PlaqueEditor::actionContexte(int id, const ContexteMenu& m)
{
    const int t = juce::jlimit(0, kNumTracks - 1, m.piste);
    const auto* controle = trouveControle(m.controle.toRawUTF8());
    // Ids 1 to 16 decode into a scope and one of copy, paste, duplicate and clear, as laid out in
    // construitMenuContexte.
    if (id >= 1 && id <= 16)
    {
        const int portee = (id - 1) / 4, quoi = (id - 1) % 4;
        const bool fait = quoi == 0   ? copier(portee, m.cible)
                          : quoi == 1 ? coller(portee, m.cible)
                          : quoi == 2 ? dupliquer(portee, m.cible)
                                      : effacer(portee, m.cible);
        // The control gets the mark 'c' after a copy, 'x' after a clear and 'v' after a paste or
        // duplicate, and only when the command returned true.
        if (fait && controle != nullptr) marque(controle, quoi == 0 ? 'c' : quoi == 3 ? 'x' : 'v');
    }
    else if (id >= kIdMachine && id < kIdMachine + MachineRegistry::count())
    {
        if (auto* p = proc.parameters().getParameter(ParamIds::machine(t)))
            p->setValueNotifyingHost(p->convertTo0to1((float)(id - kIdMachine)));
        flashMessage("MACHINE " + MachineRegistry::get(id - kIdMachine).name);
    }
    else if (id == kIdVerrouMachine)
    {
        const bool on = !proc.machineVerrouilleeMotif(t);
        proc.poseVerrouMachine(t, on);
        flashMessage(on ? "+PLK MACH" : "-PLK MACH");
    }
    else if (id == kIdSample)
    {
        // From a step key, the sample page opens with that step as the only held and selected
        // step; from a track key the selection is left as it is.
        if (m.portee == kNote && m.cible >= 0 && !m.controle.startsWith("track"))
        {
            modes.heldStep = m.cible; // the step alone
            modes.selectedSteps = uint64_t{1} << m.cible;
            publieSelection();
        }
        modes.samplePage = true;
    }
    else if (id >= kIdPage && id < kIdPage + 4)
        choisitPage(id - kIdPage);
    else if (id == kIdRetirePage)
        retirePage();
    else if (id == kIdVerrousSous)
        effaceVerrousSous(controle);
    else if (id == 700 || id == 710 || id == 711)
        actionVerrouMotif(id, -1, m.cible >= 0 ? m.cible : proc.vue.currentPattern.load());
    else if (actionPas(id, m))
        ;
    else if (actionPiste(id, t))
        ;
    else if (id == 540)
        demandeNomSon(t);
    else if (id == 541)
        ouvrePageSon();
    else if (id >= 2000 && id < 20000)
        chargeSonDuMenu(kMesSons, id - 2000, t);
    else if (id >= 20000 && id < 30000)
        chargeSonDuMenu(kSonsDePresets, id - 20000, t);
    else if (id >= 30000)
        chargeSonDuMenu(kSonsUsine, id - 30000, t);
    else if (id >= kIdEntree && id <= kIdEntree + kNumTracks)
    {
        // Source 0 is the previous track and 1 to kNumTracks name a track, so kIdEntree +
        // kNumTracks is the last valid id.
        const int source = id - kIdEntree;
        proc.setTrackSource(t, source);
        flashMessage("T" + juce::String(t + 1) + " IN " +
                     (source == 0 ? juce::String("PREV") : "T" + juce::String(source)));
    }
    else if (id >= kIdSortie && id < kIdSortie + 4)
        actionSortie(id - kIdSortie, t);
    else if (id == kIdLearnMute)
    {
        // Arms the same mute slot, 10 + t, that the section 9 label reads its controller from.
        proc.armMidiLearn(10 + t);
        flashMessage("LEARN MUTE " + juce::String(t + 1) + " ?");
    }
    else if (id == kIdOublieMute)
    {
        proc.clearMidiLearn(10 + t);
        flashMessage("MUTE UNLINKED");
    }
    else if (id >= 900 && id <= 903)
        actionMidi(id, m.controle);
    // Every id ends with a refresh, whether or not any branch handled it.
    rafraichir();
}

bool PlaqueEditor::actionPas(int id, const ContexteMenu& m)
{
    // Lists every id range that the step section creates; returning true stops the dispatch in
    // actionContexte.
    const bool pas = id == kIdAccent || id == kIdMutePas || id == kIdAleaSynth || id == kIdAleaParams ||
                     (id >= kIdMicro - 12 && id <= kIdMicro + 12) || (id >= kIdProba && id < kIdProba + 8) ||
                     (id >= kIdRatchet && id < kIdRatchet + 6) ||
                     (id >= kIdCondition && id < kIdCondition + 16);
    if (!pas) return false;
    // A step id without a note target is used up without doing anything.
    if (m.cible < 0 || m.portee != kNote) return true;
    const int t = juce::jlimit(0, kNumTracks - 1, m.piste);
    const int s = juce::jlimit(0, seq::kMaxSteps - 1, m.cible);
    // The held step or one of the selection acts for the whole selection.
    const uint64_t bit = uint64_t{1} << s;
    // Clicking the held step or a selected step applies to the whole selection plus that step; any
    // other step applies alone. Example: if pasChoisis() gives bits 2 and 5 and step 5 is clicked,
    // masque covers both and the message starts "2 STEPS".
    const uint64_t masque =
        s == modes.heldStep || (modes.selectedSteps & bit) != 0 ? (pasChoisis() | bit) : bit;
    // __builtin_popcountll is a GCC and Clang builtin that counts the set bits.
    const int count = __builtin_popcountll(masque);
    const juce::String qui =
        count > 1 ? juce::String(count) + " STEPS " : "STEP " + juce::String(s + 1) + " ";
    // This shorter prefix is used only in condition messages.
    const juce::String court = count > 1 ? juce::String(count) + "S " : "S" + juce::String(s + 1) + " ";
    // Toggles read the clicked step, so every step of a mixed selection takes the opposite of the
    // clicked step's state.
    const auto& etat = copie->tracks[(size_t)t].steps[(size_t)s];
    if (id == kIdAleaSynth || id == kIdAleaParams)
    {
        verrousAleatoiresSurPas(t, masque, id == kIdAleaSynth, clearMode);
        return true;
    }
    juce::String message;
    std::function<void(seq::Step&)> edition;
    if (id == kIdAccent)
    {
        const bool on = !etat.accent;
        edition = [on](seq::Step& x) { x.accent = on; };
        message = qui + (on ? "ACCENT" : "NORMAL");
    }
    else if (id == kIdMutePas)
    {
        const bool on = !etat.mute;
        edition = [on](seq::Step& x) { x.mute = on; };
        message = qui + (on ? "MUTED" : "UNMUTED");
    }
    else if (id >= kIdMicro - 12 && id <= kIdMicro + 12)
    {
        const int v = id - kIdMicro;
        edition = [v](seq::Step& x) { x.micro = (int8_t)v; };
        message = qui + "MICRO " + signe(v);
    }
    else if (id >= kIdProba && id < kIdProba + 8)
    {
        const int v = kProbas[(size_t)(id - kIdProba)];
        edition = [v](seq::Step& x) { x.prob = (uint8_t)v; };
        message = qui + juce::String(v) + "%";
    }
    else if (id >= kIdRatchet && id < kIdRatchet + 6)
    {
        const int v = kRatchets[(size_t)(id - kIdRatchet)];
        edition = [v](seq::Step& x) { x.ratch = (uint8_t)v; };
        message = qui + (v == 1 ? juce::String("NO RTRG") : "x" + juce::String(v));
    }
    else
    {
        const int c = id - kIdCondition;
        edition = [c](seq::Step& x) { x.cond = (uint8_t)c; };
        message = court + seq::conditionName(c);
    }
    // A single editeSteps call applies the edit to every step in masque.
    proc.editeSteps(t, masque, edition);
    flashMessage(message);
    return true;
}

bool PlaqueEditor::actionPiste(int id, int t)
{
    const auto& piste = copie->tracks[(size_t)t];
    // The length is clamped to kMaxSteps for the Euclid message.
    const int longueur = std::min<int>(piste.longueur, seq::kMaxSteps);
    if (id == kIdMutePiste)
    {
        // The mute flag is read back from the kit after the change, so the message reports the
        // state that resulted.
        changeMute(t);
        flashMessage("TRK " + juce::String(t + 1) +
                     (proc.getKit().muted[(size_t)t].load() != 0 ? " MUTE" : " ON"));
    }
    else if (id > kIdEuclid && id <= kIdEuclid + 16)
    {
        const int hits = id - kIdEuclid;
        proc.euclid(t, hits);
        flashMessage("EUCLID " + juce::String(hits) + "/" + juce::String(longueur));
    }
    else if (id == kIdRotation || id == kIdRotation + 1)
    {
        proc.rotateTrigs(t, id == kIdRotation ? -1 : 1);
        flashMessage(id == kIdRotation ? "ROTATE <" : "ROTATE >");
    }
    else if (id >= kIdVitesse && id < kIdVitesse + 7)
    {
        const int v = id - kIdVitesse;
        // The lambda returns poseChamp's result, which says whether any selected track's field
        // differed from v.
        proc.editeMotif([t, v](seq::Pattern& p) { return poseChamp(p, 1 << t, &seq::Track::vitesse, v); });
        flashMessage("T" + juce::String(t + 1) + " " + seq::speedLabel(v));
    }
    else if (id >= kIdVitesseToutes && id < kIdVitesseToutes + 7)
    {
        const int v = id - kIdVitesseToutes;
        // 0x3F sets bits 0 to 5, the tracks that "all tracks" covers here.
        proc.editeMotif([v](seq::Pattern& p) { return poseChamp(p, 0x3F, &seq::Track::vitesse, v); });
        flashMessage("ALL TRACKS " + juce::String(seq::speedLabel(v)));
    }
    else if (id >= kIdSens && id < kIdSens + 4)
    {
        const int d = id - kIdSens;
        proc.editeMotif([t, d](seq::Pattern& p) { return poseChamp(p, 1 << t, &seq::Track::sens, d); });
        flashMessage("T" + juce::String(t + 1) + " " + seq::directionName(d));
    }
    else if (id >= kIdTransposeTout && id < kIdTransposeTout + 4)
        flashMessage(proc.transposeTousMotifs(t, kTranspositions[(size_t)(id - kIdTransposeTout)]));
    else
        return false;
    return true;
}

void PlaqueEditor::actionSortie(int quoi, int t)
{
    const juce::String n(t + 1);
    switch (quoi)
    {
    case 0:
        proc.setTrackOutput(t, 0);
        flashMessage("T" + n + " MAIN");
        break;
    case 1:
        proc.setTrackOutput(t, 1);
        flashMessage("T" + n + " OUT" + n);
        break;
    // Choice 2 sets every track to the separate output (1), and choice 3 sets every track to main
    // (0).
    default:
        for (int o = 0; o < kNumTracks; ++o)
            proc.setTrackOutput(o, quoi == 2 ? 1 : 0);
        flashMessage(quoi == 2 ? "ALL OUTS" : "ALL MAIN");
        break;
    }
}

void PlaqueEditor::chargeSonDuMenu(int source, int index, int track)
{
    const auto& entrees = sonsDuMenu[(size_t)source];
    // An index outside the list is ignored; the ids were numbered from the list read when the menu
    // opened.
    if (index < 0 || index >= (int)entrees.size()) return;
    const auto& entree = entrees[(size_t)index];
    // Preset entries are named by their preset and the others by their label; the message shows
    // the first seven characters in capitals.
    const auto nom = source == kSonsDePresets ? entree.preset : entree.label;
    flashMessage(proc.loadSoundEntry(track, entree) ? "SND " + nom.substring(0, 7).toUpperCase()
                                                    : juce::String("LOAD FAILED"));
}

void PlaqueEditor::choisitPage(int page)
{
    const int count = pagesPiste(*copie, piste());
    // A page that already exists is only shown.
    if (page < count)
    {
        modes.shownPage = page;
        flashMessage("PAGE " + juce::String(page + 1) + "/" + juce::String(count));
        return;
    }
    // After pages are added, copie is reloaded so the count below sees the new length. Example:
    // with 2 pages, choosing index 3 adds two pages and flashes "+PAGES 3-4".
    if (!proc.ajoutePagesJusqua(page)) return;
    *copie = *proc.getSequencer().snapshot();
    modes.shownPage = page;
    const int now = pagesPiste(*copie, piste());
    flashMessage(page == count ? "+PAGE " + juce::String(page + 1) + "/" + juce::String(now)
                               : "+PAGES " + juce::String(count + 1) + "-" + juce::String(page + 1));
}

void PlaqueEditor::retirePage()
{
    const int avant = pagesPiste(*copie, piste());
    // The only page is never removed, and the processor is given the index of the last page.
    if (avant <= 1 || !proc.retireDernierePage(avant - 1)) return;
    *copie = *proc.getSequencer().snapshot();
    const int apres = pagesPiste(*copie, piste());
    // The shown page is pulled back inside the new page count.
    modes.shownPage = juce::jlimit(0, apres - 1, modes.shownPage);
    // Example: removing from three pages flashes "-PAGE 3 2/2".
    flashMessage("-PAGE " + juce::String(avant) + " " + juce::String(apres) + "/" + juce::String(apres));
}

void PlaqueEditor::ouvreMenuContexte(const Control* c)
{
    auto m = contexteDe(c);
    // A track key for another track makes that track current, which clears the held step and the
    // selection before the menu is built.
    if (m.controle.startsWith("track") && m.cible >= 0 && m.cible != piste())
    {
        // The track key's menu is about that track: it becomes current.
        proc.vue.uiTrack = m.cible;
        modes.heldStep = -1;
        modes.selectedSteps = 0;
        publieSelection();
        rafraichir();
    }
    // The sound lists are read just before the menu is built, and only for track keys, since only
    // they have the Sound submenu.
    if (m.controle.startsWith("track")) prepareSonsDuMenu();
    // m is captured by value, so the callback acts on the context as it was when the menu opened.
    ouvreMenu(construitMenuContexte(m), [this, m](int id) { actionContexte(id, m); });
}

} // namespace ulvex::ui::plaque
