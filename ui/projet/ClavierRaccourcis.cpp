/*
 * Draws a picture of the computer keyboard in a QWERTY or alternate layout. Each key is labelled
 * with its learned command, drawn bold in the accent colour, or with its built-in meaning, drawn
 * dim. The layout is rebuilt from rangeesClavier on every paint and every click, and rectTouche
 * places keys by adding up their widths in units of one sixteen-point-two-th of the component
 * width. A click passes through refus, then opens a menu from menuDe asynchronously. The chosen id
 * goes to choisit, which changes the processor's key bindings and repaints. Learned keys that have
 * no place in the picture are listed below it.
 */
#include "ClavierRaccourcis.h"

#include "processor/InterfacePlaque.h"
#include "ui/look/LookUlvex.h"
#include "ui/plaque/NomsLearn.h"
#include "ui/plaque/PlaqueEditor.h"

namespace ulvex::ui::projet
{

namespace
{
// Command i gets menu id 100 + i, which keeps it clear of the two fixed items. Id 0 is what the
// async menu returns when it is dismissed.
constexpr int kIdDefaut = 1, kIdRien = 2, kIdCommandes = 100;

// Returns a key one unit wide. Its label is always upper case.
ToucheDessin imprimable(juce::juce_wchar c)
{
    // Letters travel as their capital, as the framework gives their key codes.
    const auto code =
        juce::CharacterFunctions::isLetter(c) && c < 128 ? juce::CharacterFunctions::toUpperCase(c) : c;
    return {juce::String::charToString(juce::CharacterFunctions::toUpperCase(c)), (int)code, 1.0f};
}

std::vector<ToucheDessin> rangee(const juce::String& avant, int codeAvant, float largeurAvant,
                                 const juce::String& touches, const juce::String& apres, int codeApres,
                                 float largeurApres)
{
    // Each row has a leading named key, one key per character, and an optional trailing key that
    // is left out when its name is empty.
    std::vector<ToucheDessin> r;
    r.push_back({avant, codeAvant, largeurAvant});
    for (auto p = touches.getCharPointer(); !p.isEmpty(); ++p)
        r.push_back(imprimable(*p));
    if (apres.isNotEmpty()) r.push_back({apres, codeApres, largeurApres});
    return r;
}

const char* nomNote(int semitone)
{
    static const char* const kNoms[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The double modulo also handles negative values. For example, -1 gives 11, which is "B".
    return kNoms[((semitone % 12) + 12) % 12];
}
} // namespace

std::vector<std::vector<ToucheDessin>> rangeesClavier(bool qwerty)
{
    using K = juce::KeyPress;
    const auto texte = [](const char* utf8) { return juce::String(juce::CharPointer_UTF8(utf8)); };
    std::vector<std::vector<ToucheDessin>> r;
    if (qwerty)
    {
        r.push_back(rangee("ESC", K::escapeKey, 1.2f, "`1234567890-=", "DELETE", K::backspaceKey, 1.8f));
        r.push_back(rangee("TAB", K::tabKey, 1.5f, "QWERTYUIOP[]\\", "", 0, 0.0f));
        r.push_back(rangee("CAPS", 0, 1.8f, "ASDFGHJKL;'", "RETURN", K::returnKey, 2.2f));
        r.push_back(rangee("SHIFT", 0, 2.3f, "ZXCVBNM,./", "SHIFT", 0, 2.7f));
    }
    else
    {
        r.push_back(rangee("ESC", K::escapeKey, 1.2f,
                           texte("@&\xc3\xa9\"'(\xc2\xa7\xc3\xa8!\xc3\xa7\xc3\xa0)-"), "DELETE",
                           K::backspaceKey, 1.8f));
        r.push_back(rangee("TAB", K::tabKey, 1.5f, "AZERTYUIOP^$", "", 0, 0.0f));
        r.push_back(rangee("CAPS", 0, 1.8f, texte("QSDFGHJKLM\xc3\xb9`"), "RETURN", K::returnKey, 1.2f));
        r.push_back(rangee("SHIFT", 0, 1.3f, "<WXCVBN,;:=", "SHIFT", 0, 2.7f));
    }
    // Keys with code 0 are modifiers. refus rejects them, and they are never drawn with a command.
    r.push_back({{"FN", 0, 1.0f},
                 {"CTRL", 0, 1.0f},
                 {"OPTION", 0, 1.2f},
                 {"CMD", 0, 1.3f},
                 {"SPACE", K::spaceKey, 5.0f},
                 {"CMD", 0, 1.3f},
                 {"OPTION", 0, 1.2f},
                 {juce::String(juce::CharPointer_UTF8("\xe2\x86\x90")), K::leftKey, 1.0f},
                 {juce::String(juce::CharPointer_UTF8("\xe2\x86\x91")), K::upKey, 1.0f},
                 {juce::String(juce::CharPointer_UTF8("\xe2\x86\x93")), K::downKey, 1.0f},
                 {juce::String(juce::CharPointer_UTF8("\xe2\x86\x92")), K::rightKey, 1.0f}});
    return r;
}

juce::String defautDe(int code)
{
    using K = juce::KeyPress;
    if (code == K::returnKey) return "ENTER";
    if (code == K::escapeKey) return "EXIT";
    if (code == K::spaceKey) return "PLAY / STOP";
    if (code == K::upKey) return "UP / OCT+";
    if (code == K::downKey) return "DOWN / OCT-";
    if (code == K::leftKey) return "LEFT";
    if (code == K::rightKey) return "RIGHT";
    // The digit keys 1 to 6 mute tracks 1 to 6.
    if (code >= '1' && code <= '6') return "MUTE T" + juce::String::charToString((juce::juce_wchar)code);
    // Only the listed letters are passed to demiTonDe, and a negative semitone from it gives no
    // default.
    if (code < 128 && juce::String("AQWZSEDFTGYHUJK")
                          .containsChar(juce::CharacterFunctions::toUpperCase((juce::juce_wchar)code)))
    {
        const int semitone = plaque::PlaqueEditor::demiTonDe((juce::juce_wchar)code);
        if (semitone >= 0) return juce::String("NOTE ") + nomNote(semitone);
    }
    // An empty result shows as "nothing" in the menu, and as no label when painted.
    return {};
}

juce::String ClavierRaccourcis::refus(const ToucheDessin& t)
{
    // SHIFT is checked before the code-0 test, so it gets its own message even though its code is
    // 0.
    if (t.nom == "SHIFT") return "SHIFT = FUNCTION (fixed)";
    if (t.code == 0) return t.nom + ": a modifier, not a shortcut";
    return {};
}

juce::String ClavierRaccourcis::commandeDe(int code, bool& apprise) const
{
    // A learned binding takes priority over the built-in meaning. apprise tells the caller which
    // of the two it got.
    const auto controle = proc.controleDeTouche(code);
    apprise = controle.isNotEmpty();
    if (apprise) return plaque::nomLearn(controle);
    return defautDe(code);
}

juce::StringArray ClavierRaccourcis::autresTouches() const
{
    // Learned keys the picture has no place for.
    juce::StringArray autres;
    const auto rangees = rangeesClavier(qwerty);
    for (const auto& lien : proc.tableRaccourcis().liens())
    {
        // Unassigned links with code 0 are skipped.
        if (lien.code == 0) continue;
        bool place = false;
        for (const auto& r : rangees)
            for (const auto& t : r)
                place = place || t.code == lien.code;
        // Lists any learned code that is not found on any drawn key, shown as the key's name
        // followed by its command.
        if (!place) autres.add(nomTouche(lien.code) + " " + plaque::nomLearn(lien.controle));
    }
    return autres;
}

juce::Rectangle<float> ClavierRaccourcis::rectTouche(int rangeeIndex, int index) const
{
    const auto rangees = rangeesClavier(qwerty);
    // Key height is capped so five rows fit above the 44 px kept for the two text lines. For
    // example, at a width of 810 one unit is 50, and in row 0 the second key starts at x = 60 + 2
    // and is 46 px wide.
    const float unite = (float)getWidth() / 16.2f;
    const float hauteur = std::min(unite * 0.85f, ((float)getHeight() - 44.0f) / 5.0f);
    float x = 0.0f;
    const auto& r = rangees[(size_t)rangeeIndex];
    for (int i = 0; i < index; ++i)
        x += r[(size_t)i].largeur * unite;
    return {x + 2.0f, (float)rangeeIndex * hauteur + 2.0f, r[(size_t)index].largeur * unite - 4.0f,
            hauteur - 4.0f};
}

void ClavierRaccourcis::paint(juce::Graphics& g)
{
    const auto& p = *couleurs;
    const auto rangees = rangeesClavier(qwerty);
    for (int ri = 0; ri < (int)rangees.size(); ++ri)
        for (int i = 0; i < (int)rangees[(size_t)ri].size(); ++i)
        {
            const auto& t = rangees[(size_t)ri][(size_t)i];
            const auto r = rectTouche(ri, i);
            g.setColour(p.panneau);
            g.fillRoundedRectangle(r, 3.0f);
            g.setColour(p.ligne);
            g.drawRoundedRectangle(r, 3.0f, 1.0f);
            g.setColour(p.pale);
            g.setFont(LookUlvex::policeMenu(10.0f, false));
            g.drawText(t.nom, r.reduced(4.0f, 2.0f), juce::Justification::topLeft, true);
            bool apprise = false;
            // SHIFT always shows FUNCTION, and the other modifiers show only their name.
            const auto commande = t.nom == "SHIFT" ? juce::String("FUNCTION")
                                  : t.code != 0    ? commandeDe(t.code, apprise)
                                                   : "";
            if (commande.isEmpty()) continue;
            g.setColour(apprise ? p.accent : p.pale);
            g.setFont(LookUlvex::policeMenu(10.0f, apprise));
            g.drawFittedText(commande, r.reduced(3.0f, 2.0f).toNearestInt(),
                             juce::Justification::centredBottom, 2, 0.7f);
        }
    const auto autres = autresTouches();
    g.setColour(p.texte);
    g.setFont(LookUlvex::policeMenu(12.0f, true));
    g.drawText("OTHER KEYS  " + autres.joinIntoString("   "), 0, getHeight() - 40, getWidth(), 18,
               juce::Justification::centredLeft, true);
    g.setColour(p.pale);
    g.drawText("LEARNED: bold   BUILT-IN: dim   -- right-click a plate key also offers Key Learn", 0,
               getHeight() - 20, getWidth(), 18, juce::Justification::centredLeft, true);
}

juce::PopupMenu ClavierRaccourcis::menuDe(const ToucheDessin& t) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("KEY " + t.nom);
    const auto defaut = defautDe(t.code);
    menu.addItem(kIdDefaut, "Default: " + (defaut.isNotEmpty() ? defaut : juce::String("nothing")));
    menu.addItem(kIdRien, "Nothing (free)");
    std::map<juce::String, juce::PopupMenu> groupes;
    const auto& commandes = plaque::PlaqueEditor::commandes();
    // Groups with no name go under "Other". A command is ticked when it is already bound to this
    // key.
    for (int i = 0; i < (int)commandes.size(); ++i)
        groupes[commandes[(size_t)i].groupe.isEmpty() ? juce::String("Other") : commandes[(size_t)i].groupe]
            .addItem(kIdCommandes + i, commandes[(size_t)i].label, true,
                     proc.toucheDuControle(commandes[(size_t)i].controle) == t.code);
    // The map keeps groups in sorted order, and "Other" is added last.
    for (auto& [nom, sous] : groupes)
        if (nom != "Other") menu.addSubMenu(nom, sous);
    if (groupes.count("Other") != 0) menu.addSubMenu("Other", groupes["Other"]);
    return menu;
}

void ClavierRaccourcis::choisit(const ToucheDessin& t, int id)
{
    const auto& commandes = plaque::PlaqueEditor::commandes();
    const auto lie = proc.controleDeTouche(t.code);
    // Default and Nothing both only remove the key's learned binding, so the key falls back to
    // defautDe. The two differ only in the message shown.
    if (id == kIdDefaut || id == kIdRien)
    {
        if (lie.isNotEmpty()) proc.oublieLienClavier(lie);
        if (dire) dire(id == kIdDefaut ? "KEY " + t.nom + ": DEFAULT" : "KEY " + t.nom + ": FREE");
    }
    else if (id >= kIdCommandes && id < kIdCommandes + (int)commandes.size())
    {
        const auto& c = commandes[(size_t)(id - kIdCommandes)];
        // A failed binding is reported as the key table being full.
        const bool ok = proc.poseLienClavier(c.controle, t.code);
        if (dire) dire(ok ? "KEY " + t.nom + " = " + c.label : juce::String("KEYS FULL"));
    }
    repaint();
}

void ClavierRaccourcis::mouseDown(const juce::MouseEvent& e)
{
    const auto rangees = rangeesClavier(qwerty);
    for (int ri = 0; ri < (int)rangees.size(); ++ri)
        for (int i = 0; i < (int)rangees[(size_t)ri].size(); ++i)
        {
            if (!rectTouche(ri, i).contains(e.position)) continue;
            const auto t = rangees[(size_t)ri][(size_t)i];
            if (const auto non = refus(t); non.isNotEmpty())
            {
                if (dire) dire(non);
                return;
            }
            // The menu is only shown while the component is on screen.
            if (!isShowing()) return;
            // The SafePointer lets the async callback detect that the component was deleted. The
            // key is captured by value because the rows are rebuilt on every call.
            juce::Component::SafePointer<ClavierRaccourcis> moi(this);
            auto menu = menuDe(t);
            menu.setLookAndFeel(&getLookAndFeel());
            menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                               [moi, t](int id)
                               {
                                   // Id 0, meaning the menu was dismissed, changes nothing.
                                   if (moi != nullptr && id != 0) moi->choisit(t, id);
                               });
            return;
        }
}

} // namespace ulvex::ui::projet
