/*
 * Builds, wires, lays out and refreshes the editor's top bar. construitBarre creates each
 * BoutonBarre from a name table, hooks right-click MIDI menus, then calls brancheBarre for the
 * click actions and etiquettesBarre for the labels. boutonBarre finds buttons by name, so every
 * name used elsewhere must be in that table. placeBarre places items from the right edge and then
 * from the left, scaling them by barScale and shrinking whatever does not fit. rafraichirBarre
 * copies processor and editor state into the toggle lights and button texts.
 */
#include "PlaqueEditor.h"

#include <cstring>

#include "processor/parametres/ParamLayout.h"
#include "processor/InterfacePlaque.h"
#include "ui/look/Palette.h"
#include "ui/projet/ProjetUlvex.h"

namespace ulvex::ui::plaque
{

namespace
{
void styleLabel(juce::Label& l, const juce::String& text, float size, juce::Colour colour,
                juce::Justification j = juce::Justification::centredLeft,
                juce::Colour fill = juce::Colours::transparentBlack)
{
    // dontSendNotification means restyling a label never fires its listeners.
    l.setText(text, juce::dontSendNotification);
    l.setFont(juce::Font(size, juce::Font::bold));
    l.setColour(juce::Label::textColourId, colour);
    l.setColour(juce::Label::backgroundColourId, fill);
    l.setJustificationType(j);
    // Clicks pass through the labels to whatever lies beneath them.
    l.setInterceptsMouseClicks(false, false);
    // The bar gives each label its room; the type scales with the bar rather than being squeezed.
    l.setBorderSize(juce::BorderSize<int>(0));
    l.setMinimumHorizontalScale(1.0f);
}

// Any non-zero raw patternChange value means pattern changes happen at once; a missing parameter
// reads as false.
bool changeImmediat(InterfacePlaque& p)
{
    const auto* raw = p.parameters().getRawParameterValue(ParamIds::patternChange);
    return raw != nullptr && raw->load() != 0.0f;
}

// Converts the plain value to the parameter's 0..1 range and notifies the host; an unknown id does
// nothing.
void setParam(InterfacePlaque& p, const char* id, float plain)
{
    if (auto* param = p.parameters().getParameter(id))
        param->setValueNotifyingHost(param->convertTo0to1(plain));
}
} // namespace

void PlaqueEditor::construitBarre()
{
    struct Def
    {
        const char* name;
        const char* text;
    };
    // Order matters only for lookup; placement is in placeBarre.
    const Def defs[] = {{"barPresetPrev", "<"},   {"barPresetNext", ">"},    {"barSave", "SAVE"},
                        {"barSaveAs", "SAVE AS"}, {"barPatPrev", "<"},       {"barPatNext", ">"},
                        {"barChange", "SEQ"},     {"barLink", "LINK"},       {"barAll", "ALL"},
                        {"barMode", "RANDOM"},    {"barEtendue", "PAGE"},    {"barUndo", "UNDO"},
                        {"barRedo", "REDO"},      {"barProject", "PROJECT"}, {"barTheme", "LIGHT"},
                        {"barFill", "FILL"},      {"barReload", "RELOAD"},   {"barSteps", "STEPS"},
                        {"barNotes", "NOTES"},    {"barParams", "PARAMS"},   {"barSynth", "SYNTH"}};
    for (const auto& d : defs)
    {
        // barButtons owns each button, and addChildComponent adds it hidden; placeBarre decides
        // which ones become visible.
        auto* b = barButtons.add(new BoutonBarre(d.name, d.text));
        // Only the theme button uses lookOption; all the others use lookBarre.
        b->setLookAndFeel(std::strcmp(d.name, "barTheme") == 0 ? (juce::LookAndFeel*)&lookOption
                                                               : (juce::LookAndFeel*)&lookBarre);
        addChildComponent(b);
    }
    for (auto* b : barButtons)
    {
        const auto name = b->getName();
        b->clicDroit = [this, name]
        {
            // The gesture is marked before the menu opens, so a change made from the menu is
            // undone as one step.
            proc.marqueGeste();
            ouvreMenu(construitMenuMidiSeul(name), [this, name](int id) { actionMidi(id, name); });
        };
    }
    // These four show state that rafraichirBarre sets through allumerBouton, so a click must not
    // flip their toggle itself.
    for (auto* name : {"barMode", "barLink", "barAll", "barEtendue"})
        boutonBarre(name)->setClickingTogglesState(false);
    brancheBarre();
    etiquettesBarre();
}

// What each of the bar's buttons does when clicked.
void PlaqueEditor::brancheBarre()
{
    boutonBarre("barTheme")->onClick = [this] { setDark(!dark); };
    boutonBarre("barPatPrev")->onClick = [this] { proc.motifPas(-1); };
    boutonBarre("barPatNext")->onClick = [this] { proc.motifPas(1); };
    boutonBarre("barChange")->onClick = [this]
    {
        // Flips the mode: when changes are immediate it writes 0 (at pattern end), otherwise 1.
        const bool jump = changeImmediat(proc);
        setParam(proc, ParamIds::patternChange, jump ? 0.0f : 1.0f);
        flashMessage(jump ? "CHANGE: AT PATTERN END" : "CHANGE: IMMEDIATE");
    };
    boutonBarre("barAll")->onClick = [this]
    {
        const bool on = !proc.vue.toutesPistes.load();
        proc.vue.toutesPistes = on;
        flashMessage(on ? "ALL TRACKS ON" : "ALL TRACKS OFF");
    };
    boutonBarre("barMode")->onClick = [this]
    {
        clearMode = !clearMode;
        flashMessage(clearMode ? "MODE CLEAR" : "MODE RANDOM");
    };
    boutonBarre("barEtendue")->onClick = [this]
    {
        scopeTrack = !scopeTrack;
        flashMessage(scopeTrack ? "RND : TRACK" : "RND : PAGE");
    };
    boutonBarre("barPresetPrev")->onClick = [this] { presetPas(-1); };
    boutonBarre("barPresetNext")->onClick = [this] { presetPas(1); };
    boutonBarre("barSave")->onClick = [this] { sauvePreset(false); };
    boutonBarre("barSaveAs")->onClick = [this] { sauvePreset(true); };
    boutonBarre("barReload")->onClick = [this] { rechargePreset(); };
    boutonBarre("barUndo")->onClick = [this] { annuleOuRetablit(false); };
    boutonBarre("barRedo")->onClick = [this] { annuleOuRetablit(true); };
    boutonBarre("barLink")->onClick = [this]
    {
        // Turning link on can fail; setLink(false) then puts it back to off before the error is
        // shown.
        if (proc.lienActif())
        {
            proc.setLink(false);
            flashMessage("LINK OFF");
        }
        else if (proc.setLink(true))
            flashMessage("LINK ON");
        else
        {
            proc.setLink(false);
            flashMessage("LINK ERROR");
        }
    };
    boutonBarre("barProject")->onClick = [this] { basculeProjet(); };
}

// The bar's title, captions, preset and pattern names and version.
void PlaqueEditor::etiquettesBarre()
{
    const auto centre = juce::Justification::centred;
    styleLabel(title, "ULVEX", 19.0f, kTitreBarre);
    styleLabel(presetCaption, "PRESET", 14.0f, kTexteLegende, centre, kFondLegende);
    presetName.montre(false, "--  NONE");
    styleLabel(patternCaption, "PATTERN", 14.0f, kTexteLegende, centre, kFondLegende);
    styleLabel(patternName, "A1", 14.5f, kAccent, centre, juce::Colours::black);
    // ULVEX_VERSION must be a string literal, since it is joined to "v" at compile time; the
    // tooltip adds the build date and time.
    styleLabel(version, "v" ULVEX_VERSION, 12.5f, kGrisVersion, juce::Justification::centredRight);
    version.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.5f, juce::Font::plain));
    version.setTooltip("v" ULVEX_VERSION " | " __DATE__ " " __TIME__);
    for (auto* l : {&title, &presetCaption, &patternCaption, &patternName, &version})
        addAndMakeVisible(l);
    addAndMakeVisible(presetName);
}

void PlaqueEditor::basculeProjet()
{
    if (projetFenetre == nullptr)
    {
        // The project window is built on first use and kept afterwards; it is added hidden.
        projetFenetre = std::make_unique<projet::ProjetUlvex>(proc);
        addChildComponent(*projetFenetre);
    }
    if (projetFenetre->isVisible())
    {
        // Closing gives keyboard focus back to the editor so that its keys work again.
        projetFenetre->fermer();
        grabKeyboardFocus();
        return;
    }
    resized(); // places it
    projetFenetre->ouvrir();
    projetFenetre->grabKeyboardFocus();
}

BoutonBarre* PlaqueEditor::boutonBarre(const juce::String& name)
{
    // A linear search by component name that returns nullptr when nothing matches. The callers in
    // this file use the result directly, so each name they pass must be in construitBarre's table.
    for (auto* b : barButtons)
        if (b->getName() == name) return b;
    return nullptr;
}

void PlaqueEditor::allumerBouton(BoutonBarre* b, bool on)
{
    if (b == nullptr) return;
    // The "tenu" property is set alongside the toggle state, and dontSendNotification keeps
    // onClick from firing.
    b->getProperties().set("tenu", on);
    b->setToggleState(on, juce::dontSendNotification);
    b->repaint();
}

void PlaqueEditor::placeBarre()
{
    const float b = barScale;
    const int w = getWidth();
    // Right end first: the window controls (standalone), the theme button and the version label.
    float right = (float)w;
    if (controlesFenetre != nullptr)
    {
        // The cell is clamped to what is left, so a very narrow bar hides the controls instead of
        // going negative. With b 1.5 and width 1200: cell 180, right 1020.
        const float cell = std::min(120.0f * b, right);
        right -= cell;
        // Laid out in its own units (its zones are fixed there) and scaled like every bar item.
        controlesFenetre->setTransform({});
        // The transform is cleared first so that these bounds are in the controls' own units: 180
        // / 1.5 = 120. The max guards against dividing by zero when the scale is 0.
        controlesFenetre->setBounds(0, 0, (int)std::lround(cell / std::max(b, 0.01f)), 44);
        controlesFenetre->setTransform(juce::AffineTransform::scale(b).translated(right, 0.0f));
        controlesFenetre->setVisible(cell > 0.0f);
        // A 6-unit gap before the theme button, so right goes from 1020 to 1011 at b 1.5.
        right = std::max(0.0f, right - 6.0f * b);
    }
    auto* theme = boutonBarre("barTheme");
    // Continuing the example: themeCell is 120 and right becomes 891, so the theme button sits at
    // x 900, 102 wide, with 6 units inset on each side.
    const float themeCell = std::min(80.0f * b, right);
    right -= themeCell;
    theme->setBounds(
        juce::Rectangle<float>(right + 6.0f * b, 5.0f * b, std::max(0.0f, themeCell - 12.0f * b), 34.0f * b)
            .toNearestInt());
    theme->setVisible(themeCell > 12.0f * b);
    // The version label takes up to 48 units of what remains: 72 at b 1.5, which leaves right at
    // 819 as the limit for the left-hand items.
    const float versionW = std::min(48.0f * b, std::max(0.0f, right));
    right -= versionW;
    version.setBounds(juce::Rectangle<float>(right, 0.0f, versionW, (float)barH).toNearestInt());

    struct Item
    {
        juce::Component* c;
        // The width and trailing gap are in unscaled units, and both are multiplied by barScale.
        float width, gap;
        int separatorAfter; // 0 none, else the separator's number
    };
    const Item items[] = {{&presetCaption, 59, 3, 0},
                          {boutonBarre("barPresetPrev"), 28, 3, 0},
                          {&presetName, 82, 3, 0},
                          {boutonBarre("barPresetNext"), 28, 7, 0},
                          {boutonBarre("barSave"), 56, 3, 0},
                          {boutonBarre("barSaveAs"), 64, 3, 1},
                          {&patternCaption, 66, 3, 0},
                          {boutonBarre("barPatPrev"), 28, 3, 0},
                          {&patternName, 61, 3, 0},
                          {boutonBarre("barPatNext"), 28, 7, 0},
                          {boutonBarre("barChange"), 50, 3, 0},
                          {boutonBarre("barLink"), 42, 3, 0},
                          {boutonBarre("barAll"), 36, 3, 2},
                          {boutonBarre("barMode"), 68, 3, 0},
                          {boutonBarre("barEtendue"), 57, 5, 3},
                          {boutonBarre("barUndo"), 54, 3, 0},
                          {boutonBarre("barRedo"), 54, 8, 0},
                          {boutonBarre("barProject"), 74, 0, 0}};
    float x = 8.0f * b;
    // The title gets at most 90 units less 16 of padding. At b 1.5 with right 819 that is 135 - 24
    // = 111, so the first item starts at 12 + 111 + 9 = 132.
    const float titleW = std::max(0.0f, std::min(right - x, 90.0f * b) - 16.0f * b);
    title.setBounds(juce::Rectangle<float>(x, 0.0f, titleW, (float)barH).toNearestInt());
    x += titleW + 6.0f * b;
    // A separator that is never reached because the bar is too short stays 0.
    separators.fill(0);
    for (const auto& it : items)
    {
        // Items are clipped to the space before right; once x passes that point they get width 0.
        const float width = std::max(0.0f, std::min(it.width * b, right - x));
        it.c->setBounds(juce::Rectangle<float>(x, 4.0f * b, width, 36.0f * b).toNearestInt());
        // Anything under 4 pixels wide is hidden rather than drawn as a sliver.
        it.c->setVisible(width >= 4.0f);
        x += width + it.gap * b;
        if (it.separatorAfter > 0)
        {
            x += 6.0f * b;
            // separatorAfter counts from 1, so separator 1 goes to index 0. It is stored only if
            // it still falls before right.
            if (x < right) separators[(size_t)it.separatorAfter - 1] = (int)std::lround(x);
            x += 1.0f + 7.0f * b;
        }
    }
    // The labels' type scales with the bar, as the buttons' does, so that nothing is cut short.
    for (auto [label, size] : {std::pair{&title, 19.0f}, std::pair{&presetCaption, 14.0f},
                               std::pair{&patternCaption, 14.0f}, std::pair{&patternName, 14.5f}})
        label->setFont(juce::Font(size * b, juce::Font::bold));
    presetName.setTaille(14.5f * b);
    version.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 12.5f * b, juce::Font::plain));
    // Reached through the panel keys, never shown in the bar.
    for (auto* hidden : {"barFill", "barReload", "barSteps", "barNotes", "barParams", "barSynth"})
        boutonBarre(hidden)->setVisible(false);
}

void PlaqueEditor::rafraichirBarre()
{
    // These toggles and texts are reset from state on every refresh, because clicks do not toggle
    // them.
    allumerBouton(boutonBarre("barAll"), proc.vue.toutesPistes.load());
    allumerBouton(boutonBarre("barLink"), proc.lienActif());
    allumerBouton(boutonBarre("barMode"), clearMode);
    boutonBarre("barMode")->setButtonText(clearMode ? "CLEAR" : "RANDOM");
    boutonBarre("barEtendue")->setButtonText(scopeTrack ? "TRACK" : "PAGE");
    const bool jump = changeImmediat(proc);
    boutonBarre("barChange")->setButtonText(jump ? "JUMP" : "SEQ");
    juce::String pattern = ParamIds::patternLabel(proc.vue.currentPattern.load());
    const int waiting = proc.waitingPattern();
    // A queued pattern is shown after the current one, separated by ">".
    if (waiting >= 0) pattern << ">" << ParamIds::patternLabel(waiting);
    patternName.setText(pattern, juce::dontSendNotification);
    presetName.montre(proc.isFavouritePreset(proc.presetCourant()), textePreset());
    // A change still inside its gesture can already be undone: undo records it first.
    boutonBarre("barUndo")->setEnabled(proc.peutAnnuler() || proc.gesteEnAttente());
    boutonBarre("barRedo")->setEnabled(proc.peutRetablir());
    // Lit only while the project window exists and is visible.
    allumerBouton(boutonBarre("barProject"), projetFenetre != nullptr && projetFenetre->isVisible());
}

void PlaqueEditor::annuleOuRetablit(bool redo)
{
    // retablir and annuler report whether anything was done, and that picks between, for example,
    // "UNDO" and "NO UNDO".
    const bool fait = redo ? proc.retablir() : proc.annuler();
    juce::String message = fait ? (redo ? "REDO" : "UNDO") : (redo ? "NO REDO" : "NO UNDO");
    // An edit of a pattern that no longer plays comes back in the bank: say which.
    const int index = proc.dernierIndexRestaure();
    if (fait && index >= 0 && index != proc.vue.currentPattern.load())
        message << " " << ParamIds::patternLabel(index);
    flashMessage(message);
    // Refreshes so that the bar and panel show the restored state.
    rafraichir();
}

} // namespace ulvex::ui::plaque
