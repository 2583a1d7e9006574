/*
 * Lays out and paints the project panel, a window of six tabs sharing one set of buttons, lists
 * and a name field. resized applies the palette, hides every child, then shows and places only
 * what the current tab uses: placeProjet for the three-column PROJECT tab, otherwise the tab's
 * command buttons from commandesDe along the bottom and placeContenu for its area. paint fills the
 * background and dispatches to one painter per tab, ending with the status line. The rectangles
 * resized stores (zoneContenu and the three colonnes) are what the painters and the hit boxes
 * read, so they assume resized has run for the current tab.
 */
#include "ProjetUlvex.h"

#include "ClavierRaccourcis.h"
#include "GrilleChanson.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/InterfacePlaque.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/look/LookUlvex.h"

namespace ulvex::ui::projet
{

namespace
{
// Outer margin and tab height in pixels, shared by layout and the status line.
constexpr int kMarge = 14, kHautOnglet = 30;
// Preferred width of each tab button, by tab number; the real width may be smaller in a narrow
// window.
constexpr int kLargeursOnglets[6] = {150, 110, 130, 130, 170, 100};
// Width of each command button, by tab number; the SHORTCUTS tab sets its own widths instead.
constexpr int kLargeursCommandes[6] = {0, 150, 160, 140, 150, 190};

void texte(juce::Graphics& g, const juce::String& t, juce::Rectangle<int> r, juce::Colour c,
           float taille = 13.0f, bool gras = true, juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour(c);
    g.setFont(LookUlvex::policeMenu(taille, gras));
    g.drawText(t, r, j, true);
}
} // namespace

// The command ids of each tab in button order; resized places them left to right and placeProjet
// shows the first list.
const std::vector<juce::String>& ProjetUlvex::commandesDe(int onglet)
{
    static const std::vector<juce::String> kParOnglet[6] = {
        {"load", "favori", "new", "save", "saveAs", "rename", "deletePreset", "presetUp", "presetDown",
         "saveSound", "playSon", "loadSound", "patchUp", "patchDown"},
        {"songMode", "songPlay", "songStop", "songIns", "songDup", "songDel"},
        {"smpRescan", "smpReveal"},
        {"sndSave", "sndLoad", "sndPlay", "sndRename", "sndDelete"},
        {"defauts", "dispo"},
        {"midiLoad", "midiSave", "midiDelete", "midiPickup"}};
    // Out-of-range tab numbers are clamped, so they get the first or last tab's commands instead
    // of reading past the array.
    return kParOnglet[juce::jlimit(0, 5, onglet)];
}

void ProjetUlvex::resized()
{
    // The palette is reapplied on every layout, so switching LIGHT / DARK only needs a new layout
    // call.
    const auto& p = palette(sombre);
    look.couleurs = &p;
    for (auto* l : {&presets, &patchs, &sons, &banques, &echantillons, &profils})
        l->palette(p);
    grilleChanson->couleurs = &p;
    clavierRaccourcis->couleurs = &p;
    nom.setColour(juce::TextEditor::backgroundColourId, p.panneau);
    nom.setColour(juce::TextEditor::textColourId, p.texte);
    nom.setColour(juce::TextEditor::outlineColourId, p.ligne);
    // Every list's and grid's scroll bars in the palette, not the toolkit's blue.
    look.setColour(juce::ScrollBar::thumbColourId, p.texte.withAlpha(0.4f));
    look.setColour(juce::ScrollBar::trackColourId, p.panneau);

    // Tabs from the left, LIGHT / DARK at the right end of their row.
    const int largeur = getWidth() - 2 * kMarge;
    int x = kMarge;
    for (int i = 0; i < 6; ++i)
    {
        // Each tab gets its preferred width, capped at an equal share of what remains after the
        // 190-pixel LIGHT / DARK button and six 8-pixel gaps. In a 1000-wide window: 972 - 190 -
        // 48 = 734, /6 = 122, so a 150 tab shrinks to 122 and a 110 tab keeps 110; max(0) stops
        // negative widths in very narrow windows.
        const int w = std::max(0, std::min(kLargeursOnglets[i], (largeur - 190 - 8 * 6) / 6));
        onglets[i]->setBounds(x, kMarge, w, kHautOnglet);
        x += w + 8;
    }
    bouton("inverser")->setBounds(getWidth() - kMarge - 190, kMarge, 190, 26);
    bouton("inverser")->setVisible(true);

    // Everything but the palette switch is hidden first, so nothing from the previous tab stays on
    // screen; each tab's code below shows only its own parts.
    for (auto& [id, b] : boutons)
        if (id != "inverser") b->setVisible(false);
    for (auto* c :
         std::initializer_list<juce::Component*>{&nom, &presets, &patchs, &sons, &banques, &echantillons,
                                                 &profils, grilleChanson.get(), clavierRaccourcis.get()})
        c->setVisible(false);

    const int basCommandes = getHeight() - kMarge;
    bouton("close")->setBounds(getWidth() - kMarge - 90, basCommandes - 30, 90, 30);
    bouton("close")->setVisible(true);
    // Content sits between the tab row (plus 10) and the CLOSE row (30 high, plus a 12 gap).
    const auto contenu = juce::Rectangle<int>::leftTopRightBottom(
        kMarge, kMarge + kHautOnglet + 10, getWidth() - kMarge, basCommandes - 30 - 12);
    zoneContenu = contenu;
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto* b = boutonsPistes[t];
        b->setToggleState(t == piste(), juce::dontSendNotification);
        // Track buttons start 150 pixels in, leaving room for the "TRACK" / "TARGET TRACK" label,
        // and step 48 pixels for 44-wide buttons.
        b->setBounds(contenu.getX() + 150 + t * 48, contenu.getY(), 44, 26);
        b->setVisible(ongletCourant == kSamples || ongletCourant == kSons);
    }
    for (int i = 0; i < boutonsSources.size(); ++i)
    {
        auto* b = boutonsSources[i];
        b->setToggleState(i == sourceSons, juce::dontSendNotification);
        // Source buttons form a second row 30 pixels below the track buttons.
        b->setBounds(contenu.getX() + 150 + i * 130, contenu.getY() + 30, 124, 24);
        b->setVisible(ongletCourant == kSons);
    }
    // PROJECT returns before the trim below: its status line shares the bottom row with CLOSE, so
    // its content keeps the full height.
    if (ongletCourant == kProjet)
    {
        placeProjet(contenu);
        return;
    }
    // Elsewhere the status line takes the row above the commands.
    zoneContenu = contenu.withTrimmedBottom(24);
    int cx = kMarge;
    for (const auto& id : commandesDe(ongletCourant))
    {
        auto* b = bouton(id);
        // On SHORTCUTS the "defauts" button is wider (180) than its neighbours (150); other tabs
        // use one width for all their commands.
        const int w =
            ongletCourant == kRaccourcis ? (id == "defauts" ? 180 : 150) : kLargeursCommandes[ongletCourant];
        b->setBounds(cx, basCommandes - 30, w, 30);
        b->setVisible(true);
        cx += w + 10;
    }
    placeContenu(zoneContenu);
}

void ProjetUlvex::placeContenu(juce::Rectangle<int> zone)
{
    switch (ongletCourant)
    {
    case kChanson:
        // The top 24 pixels are left for the help line that paint draws over the content area.
        grilleChanson->setBounds(zone.withTrimmedTop(24));
        grilleChanson->setVisible(true);
        // The grid refits its view to its new bounds right after sizing.
        grilleChanson->cadre();
        break;
    case kSamples:
    {
        // The top 60 pixels hold the track buttons (y to y+26) and the source buttons (y+30 to
        // y+54); below, 22 pixels per list are left for the header painters draw just above each
        // list.
        auto z = zone.withTrimmedTop(60);
        // Two equal halves with a 14-pixel gap between them.
        const int w = (z.getWidth() - 14) / 2;
        banques.setBounds(z.removeFromLeft(w).withTrimmedTop(22));
        z.removeFromLeft(14);
        echantillons.setBounds(z.withTrimmedTop(22));
        banques.setVisible(true);
        echantillons.setVisible(true);
        break;
    }
    case kSons:
    {
        auto z = zone.withTrimmedTop(60);
        sons.setBounds(z.removeFromLeft(z.getWidth() / 2).withTrimmedTop(22));
        z.removeFromLeft(14);
        // The name field sits at the top of the right half, with the help text painted under it by
        // peintSons.
        nom.setBounds(z.getX(), z.getY() + 22, z.getWidth(), 30);
        sons.setVisible(true);
        nom.setVisible(true);
        break;
    }
    case kRaccourcis:
        clavierRaccourcis->setBounds(zone.withTrimmedTop(24));
        clavierRaccourcis->setVisible(true);
        break;
    case kMidi:
    {
        // No top trim here, since the MIDI tab shows no track or source buttons.
        auto z = zone;
        profils.setBounds(z.removeFromLeft(z.getWidth() / 2).withTrimmedTop(22));
        z.removeFromLeft(14);
        nom.setBounds(z.getX(), z.getY() + 22, z.getWidth(), 30);
        profils.setVisible(true);
        nom.setVisible(true);
        break;
    }
    default:
        break;
    }
}

void ProjetUlvex::placeProjet(juce::Rectangle<int> zone)
{
    // Three equal columns with two 14-pixel gaps; a 900-wide area gives w = 290 and columns at x,
    // x+304 and x+608.
    const int w = (zone.getWidth() - 28) / 3;
    for (int c = 0; c < 3; ++c)
        colonnes[c] = juce::Rectangle<int>(zone.getX() + c * (w + 14), zone.getY(), w, zone.getHeight());
    // Column 1: the presets.
    const auto c1 = colonnes[0];
    // The arrow buttons are right-aligned and shrink to a third of the column when it is narrow.
    const int wDown = std::min(100, w / 3), wUp = std::min(80, w / 3);
    bouton("presetDown")->setBounds(c1.getRight() - wDown, c1.getY() + 3, wDown, 24);
    bouton("presetUp")->setBounds(c1.getRight() - wDown - 8 - wUp, c1.getY() + 3, wUp, 24);
    const int pied = c1.getBottom() - 30;
    // The list starts 52 below the column top, under the 30-pixel heading and the 20-pixel
    // "PRESET" line painted at +28, and stops 10 above the footer buttons.
    presets.setBounds(c1.getX(), c1.getY() + 52, w, pied - 10 - (c1.getY() + 52));
    // Three footer buttons with two 6-pixel gaps.
    const int wPied = (w - 12) / 3;
    bouton("load")->setBounds(c1.getX(), pied, wPied, 30);
    bouton("favori")->setBounds(c1.getX() + wPied + 6, pied, wPied, 30);
    bouton("new")->setBounds(c1.getX() + 2 * (wPied + 6), pied, wPied, 30);
    // Column 3: saving and the patches.
    const auto c3 = colonnes[2];
    nom.setBounds(c3.getX(), c3.getY() + 52, w, 30);
    const int wDemi = (w - 8) / 2;
    bouton("save")->setBounds(c3.getX(), nom.getBottom() + 10, wDemi, 30);
    bouton("saveAs")->setBounds(c3.getX() + wDemi + 8, nom.getBottom() + 10, wDemi, 30);
    // The second button row is 48 below the field: 30 for the first row plus a gap.
    bouton("rename")->setBounds(c3.getX(), nom.getBottom() + 48, wDemi, 30);
    bouton("deletePreset")->setBounds(c3.getX() + wDemi + 8, nom.getBottom() + 48, wDemi, 30);
    // The patches block starts 120 below the name field, leaving room for the two button rows and
    // the 18-pixel "SAVE WRITES…" line painted under RENAME.
    const int hautPatchs = nom.getBottom() + 120;
    bouton("patchDown")->setBounds(c3.getRight() - wDown, hautPatchs, wDown, 24);
    bouton("patchUp")->setBounds(c3.getRight() - wDown - 8 - wUp, hautPatchs, wUp, 24);
    const int piedPatchs = c3.getBottom() - 30;
    // max(0) keeps the patch list's height from going negative when the window is short.
    patchs.setBounds(c3.getX(), hautPatchs + 30, w, std::max(0, piedPatchs - 10 - (hautPatchs + 30)));
    const int wTiers = (w - 16) / 3;
    bouton("saveSound")->setBounds(c3.getX(), piedPatchs, wTiers, 30);
    bouton("playSon")->setBounds(c3.getX() + wTiers + 8, piedPatchs, wTiers, 30);
    bouton("loadSound")->setBounds(c3.getX() + 2 * (wTiers + 8), piedPatchs, wTiers, 30);
    // Shows exactly this tab's command buttons, which the generic loop in resized does not place
    // for PROJECT.
    for (const auto& id : commandesDe(kProjet))
        bouton(id)->setVisible(true);
    for (auto* c : std::initializer_list<juce::Component*>{&presets, &patchs, &nom})
        c->setVisible(true);
}

juce::Rectangle<int> ProjetUlvex::caseBanque(int b) const
{
    // The middle column has no child components; its bank, pattern and track boxes are drawn and
    // hit-tested through these rectangles.
    const auto c2 = colonnes[1];
    // Eight equal steps across the column; a 290-wide column gives pas 36 and boxes 32 wide and 28
    // high, height capped at 28.
    const int pas = c2.getWidth() / 8;
    return {c2.getX() + b * pas, c2.getY() + 30, pas - 4, std::min(28, pas)};
}

juce::Rectangle<int> ProjetUlvex::caseMotif(int key) const
{
    const auto c2 = colonnes[1];
    const int w = (c2.getWidth() - 14) / 2;
    // Two columns of 26-pixel rows from 66 below the top: key % 2 picks the column and key / 2 the
    // row, so key 5 lands in row 2 of the right column.
    return {c2.getX() + (key % 2) * (w + 14), c2.getY() + 66 + (key / 2) * 26, w, 23};
}

juce::Rectangle<int> ProjetUlvex::casePiste(int t) const
{
    const auto c2 = colonnes[1];
    // Tracks start under the 8 pattern rows (66 + 8 * 26 = 274) plus 64 pixels for the two help
    // lines and the "KIT" heading.
    const int y = c2.getY() + 66 + 8 * 26 + 64;
    // Two tracks per row, 24 pixels high: t = 3 gives the right half of the second row.
    return {c2.getX() + (t % 2) * (c2.getWidth() / 2), y + (t / 2) * 24, c2.getWidth() / 2 - 4, 24};
}

void ProjetUlvex::paint(juce::Graphics& g)
{
    const auto& p = palette(sombre);
    g.fillAll(p.fond);
    g.setColour(p.ligne);
    g.drawRect(getLocalBounds(), 2);
    switch (ongletCourant)
    {
    case kProjet:
        peintProjet(g);
        break;
    case kSamples:
        peintSamples(g);
        break;
    case kSons:
        peintSons(g);
        break;
    case kMidi:
        peintMidi(g);
        break;
    case kChanson:
        texte(g,
              "click a cell, drag up / down or wheel to change it  (Alt = fine)   --  MUTES: click a track",
              zoneContenu.withHeight(20), p.pale, 12.0f, false);
        break;
    case kRaccourcis:
        texte(g, "click a key to give it a command", zoneContenu.withHeight(20), p.pale, 12.0f, false);
        break;
    default:
        break;
    }
    // The status line is drawn last, after every tab's own painting.
    peintPied(g);
}

void ProjetUlvex::peintPied(juce::Graphics& g)
{
    const auto& p = palette(sombre);
    // On PROJECT the bottom row is free but for CLOSE; elsewhere the line sits above the commands.
    const int y = getHeight() - kMarge - 30;
    // The line stops 100 pixels short of the right edge, clear of the 90-wide CLOSE button.
    const auto ligne = ongletCourant == kProjet
                           ? juce::Rectangle<int>(kMarge, y, getWidth() - 2 * kMarge - 100, 30)
                           : juce::Rectangle<int>(kMarge, y - 24, getWidth() - 2 * kMarge - 100, 20);
    // A command's message replaces the default hint while it is set.
    if (messageTexte.isNotEmpty())
        texte(g, messageTexte, ligne, p.accent, 13.0f);
    else
        texte(g, "PROJECT or ESC closes", ligne, p.pale, 12.0f, false);
}

void ProjetUlvex::peintProjet(juce::Graphics& g)
{
    const auto& p = palette(sombre);
    const auto courant = proc.presetCourant();
    const auto c1 = colonnes[0], c2 = colonnes[1], c3 = colonnes[2];
    texte(g, "1  CHOOSE  (" + juce::String(presets.lignes().size()) + ")", c1.withHeight(30), p.texte, 14.0f);
    texte(g,
          "PRESET  " +
              (courant.isNotEmpty() ? courant : juce::String("UNTITLED -- nothing loaded or saved yet")),
          c1.withY(c1.getY() + 28).withHeight(20), p.pale, 12.0f);
    // The bank index becomes its letter: 0 shows "A", 2 shows "C".
    texte(g, "2  CONTENT  -- BANK " + juce::String::charToString((juce::juce_wchar)('A' + banque)),
          c2.withHeight(30), p.texte, 14.0f);
    // Read once so every pattern box compares against the same playing and waiting pattern.
    const int courantIndex = proc.vue.currentPattern.load(), attente = proc.waitingPattern();
    for (int b = 0; b < 8; ++b)
    {
        const auto r = caseBanque(b);
        g.setColour(b == banque ? p.selection : p.panneau);
        g.fillRect(r);
        texte(g, juce::String::charToString((juce::juce_wchar)('A' + b)), r,
              b == banque ? p.texteSelection : p.texte, 13.0f, true, juce::Justification::centred);
    }
    for (int k = 0; k < 16; ++k)
    {
        // Sixteen patterns per bank: bank 2, box 5 is pattern 37.
        const int index = banque * 16 + k;
        const auto r = caseMotif(k);
        // The playing pattern gets a filled accent and " *"; the one waiting to start gets a thick
        // accent border and " >".
        const bool ici = index == courantIndex, enAttente = index == attente;
        g.setColour(ici ? p.accent.withAlpha(0.35f) : p.panneau);
        g.fillRect(r);
        g.setColour(enAttente ? p.accent : p.ligne);
        g.drawRect(r, enAttente ? 2 : 1);
        const int n = coupsBanque[(size_t)k];
        texte(g,
              ParamIds::patternLabel(index) + (ici         ? " *"
                                               : enAttente ? " >"
                                                           : ""),
              r.reduced(6, 0), p.texte, 13.0f);
        texte(g, n > 0 ? juce::String(n) + " HITS" : juce::String("--"), r.reduced(6, 0), p.pale, 12.0f,
              false, juce::Justification::centredRight);
    }
    // A non-zero pattern-change parameter means a click switches at once; the help line below
    // depends on it.
    const bool jump = proc.parameters().getRawParameterValue(ParamIds::patternChange)->load() != 0.0f;
    const int basMotifs = caseMotif(15).getBottom();
    texte(g, "PATTERN  " + ParamIds::patternLabel(courantIndex) + "   -- : empty, yours to fill",
          {c2.getX(), basMotifs + 2, c2.getWidth(), 16}, p.pale, 11.0f, false);
    texte(g,
          jump ? "click: the pattern plays at once (JUMP)"
               : juce::String("click: plays at the end of the pattern (SEQ)"),
          {c2.getX(), basMotifs + 16, c2.getWidth(), 16}, p.pale, 11.0f, false);
    texte(g, "KIT  -- 6 TRACKS", {c2.getX(), casePiste(0).getY() - 20, c2.getWidth(), 18}, p.texte, 12.0f);
    for (int t = 0; t < kNumTracks; ++t)
    {
        const auto r = casePiste(t);
        const bool choisie = t == piste();
        g.setColour(choisie ? p.selection : p.panneau);
        g.fillRect(r.reduced(0, 1));
        texte(g,
              "T" + juce::String(t + 1) + "  " +
                  MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).name,
              r.reduced(6, 0), choisie ? p.texteSelection : p.texte, 12.0f);
    }
    texte(g, "3  SAVE", c3.withHeight(30), p.texte, 14.0f);
    texte(g, "NAME", c3.withY(c3.getY() + 30).withHeight(22), p.pale, 12.0f);
    texte(g, courant.isNotEmpty() ? "FILE  " + courant + ".xml" : juce::String("NEW -- SAVE AS"),
          c3.withY(c3.getY() + 30).withHeight(22), p.pale, 11.0f, false, juce::Justification::centredRight);
    // Placed from RENAME's bottom, so it follows the layout placeProjet gave the buttons.
    texte(g, "SAVE WRITES THE WHOLE STATE: kit, 128 patterns, song",
          {c3.getX(), bouton("rename")->getBottom() + 4, c3.getWidth(), 18}, p.pale, 11.0f, false);
    // The heading shares the row of the up / down buttons and takes only the left half so it does
    // not run under them.
    texte(g, "PATCHES  (" + juce::String(patchs.lignes().size()) + ")",
          {c3.getX(), bouton("patchUp")->getY(), c3.getWidth() / 2, 24}, p.texte, 13.0f);
}

void ProjetUlvex::peintSamples(juce::Graphics& g)
{
    const auto& p = palette(sombre);
    const int t = piste();
    const auto z = zoneContenu;
    texte(g, "TRACK", z.withHeight(26), p.texte, 14.0f);
    // Headers are drawn 22 pixels above each list, the space placeContenu left with
    // withTrimmedTop(22).
    texte(g, "BANKS (" + juce::String(banques.lignes().size()) + ")",
          banques.getBounds().translated(0, -22).withHeight(20), p.texte);
    texte(g, "SOUNDS   click = listen", echantillons.getBounds().translated(0, -22).withHeight(20), p.texte);
    // Mirrors the guard in clicBanqueSamples: for a track whose machine is not "dp_bbox", a
    // warning explains why clicks are refused.
    if (MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).id != "dp_bbox")
        texte(g, "T" + juce::String(t + 1) + " is not DP-DRUMS: choose a DP-DRUMS track on the left",
              z.withY(z.getY() + 28).withHeight(20), p.accent, 12.0f);
}

void ProjetUlvex::peintSons(juce::Graphics& g)
{
    const auto& p = palette(sombre);
    const int t = piste();
    const auto z = zoneContenu;
    texte(g, "TARGET TRACK", z.withHeight(26), p.texte, 14.0f);
    texte(g, "SOUNDS (" + juce::String(sons.lignes().size()) + ")   click = listen",
          sons.getBounds().translated(0, -22).withHeight(20), p.texte);
    texte(g, "NAME", nom.getBounds().translated(0, -22).withHeight(20), p.texte);
    const auto n = "T" + juce::String(t + 1);
    const auto machine = MachineRegistry::get(MachineRegistry::effective(proc.machineChoice(t))).name;
    // Help lines name the shown track and its machine, so they change as another track is chosen.
    const juce::String aide[] = {"SAVE SOUND keeps track " + n + " under this name",
                                 "(" + machine + ", its 56 cells, level, ASSIGN)",
                                 "click a sound: you hear it on " + n,
                                 "LOAD SOUND keeps it, closing gives the old one back",
                                 "RENAME: type the new name first",
                                 "DELETE moves the file to the Trash"};
    // Help text runs down from under the name field in 20-pixel steps.
    int y = nom.getBottom() + 16;
    for (const auto& ligne : aide)
    {
        texte(g, ligne, {nom.getX(), y, nom.getWidth(), 18}, p.pale, 12.0f, false);
        y += 20;
    }
}

void ProjetUlvex::peintMidi(juce::Graphics& g)
{
    const auto& p = palette(sombre);
    texte(g, "MIDI PROFILES (" + juce::String(profils.lignes().size()) + ")   double-click = load",
          profils.getBounds().translated(0, -22).withHeight(20), p.texte);
    texte(g, "NAME  (your own links)", nom.getBounds().translated(0, -22).withHeight(20), p.texte);
    const auto appareils = proc.appareilsMidiVus();
    const auto courant = proc.profilMidiCourant();
    const juce::String lignes[] = {"CURRENT: " + (courant.isNotEmpty() ? courant : juce::String("-")),
                                   appareils.isEmpty()
                                       ? juce::String("DEVICES: none seen (a plug-in does not see them)")
                                       : "DEVICES: " + appareils.joinIntoString(", "),
                                   "",
                                   "A profile for a device you plug in loads",
                                   "by itself, once (Standalone only).",
                                   "SAVE AS PROFILE keeps your current links,",
                                   "tagged with the first device seen.",
                                   "Supplied profiles: knobs only, to check.",
                                   "PICKUP: a knob waits until it reaches the",
                                   "current value (no jumps). Screen: A 87>64."};
    int y = nom.getBottom() + 16;
    for (const auto& ligne : lignes)
    {
        // Only the "CURRENT" line is drawn bold and in the main text colour; the rest stay pale
        // and regular.
        texte(g, ligne, {nom.getX(), y, nom.getWidth(), 18}, ligne.startsWith("CURRENT") ? p.texte : p.pale,
              12.0f, ligne.startsWith("CURRENT"));
        y += 20;
    }
}

} // namespace ulvex::ui::projet
