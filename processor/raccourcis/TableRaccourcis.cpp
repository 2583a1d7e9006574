/*
 * Keeps a fixed table of 32 links between keys and controls, unique in both directions. pose frees
 * any entry holding the code or the control before it takes the first free entry, and depuisXml
 * refills an emptied table in order and skips repeats. A code of 0 marks a free entry, which the
 * lookups and the XML output skip.
 */
#include "TableRaccourcis.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ulvex
{

void TableRaccourcis::videTout()
{
    table.fill({});
}

void TableRaccourcis::poseLiensUsine()
{
    videTout();
    // After clearing, the six factory links fill entries 0..5 in this order.
    const std::pair<const char*, int> usine[] = {{"mute1", 38}, {"mute2", 233}, {"mute3", 34},
                                                 {"mute4", 39}, {"mute5", 40},  {"mute6", 167}};
    for (size_t i = 0; i < std::size(usine); ++i)
        table[i] = {usine[i].first, usine[i].second};
}

bool TableRaccourcis::pose(const juce::String& controle, int code)
{
    if (code == 0 || controle.isEmpty()) return false;
    // Freeing matches first means that moving a key to another control, or a control to another
    // key, never leaves a duplicate, and the freed entry can be reused by the loop below.
    for (auto& l : table)
        if (l.code == code || l.controle == controle) l = {};
    for (auto& l : table)
        if (l.code == 0)
        {
            l = {controle, code};
            return true;
        }
    // Reached only when all 32 entries hold links for other keys and controls.
    return false;
}

void TableRaccourcis::oublie(const juce::String& controle)
{
    for (auto& l : table)
        if (l.controle == controle) l = {};
}

int TableRaccourcis::toucheDuControle(const juce::String& controle) const
{
    for (const auto& l : table)
        if (l.code != 0 && l.controle == controle) return l.code;
    return 0;
}

juce::String TableRaccourcis::controleDeTouche(int code) const
{
    if (code == 0) return {};
    for (const auto& l : table)
        if (l.code == code && l.controle.isNotEmpty()) return l.controle;
    return {};
}

std::unique_ptr<juce::XmlElement> TableRaccourcis::versXml() const
{
    auto root = std::make_unique<juce::XmlElement>("SHORTCUTS");
    for (const auto& l : table)
    {
        if (l.code == 0 || l.controle.isEmpty()) continue;
        auto* e = root->createNewChildElement("KEY");
        e->setAttribute("controle", l.controle);
        e->setAttribute("code", l.code);
    }
    return root;
}

void TableRaccourcis::depuisXml(const juce::XmlElement& root)
{
    videTout();
    size_t next = 0;
    for (const auto* e : root.getChildWithTagNameIterator("KEY"))
    {
        // Children after the 32nd accepted one are dropped.
        if (next >= table.size()) break;
        const auto controle = e->getStringAttribute("controle");
        const int code = e->getIntAttribute("code", 0);
        if (controle.isEmpty() || code < 0) continue;
        // A hand-edited file may repeat a key or a control: the first one holds.
        if ((code != 0 && controleDeTouche(code).isNotEmpty()) || toucheDuControle(controle) != 0) continue;
        // next advances only for an accepted child, so skipped children leave no gaps in the
        // table.
        table[next++] = {controle, code};
    }
}

juce::String nomTouche(int code)
{
    // Codes below 176 or above 63231 get the framework's key description, such as code 38. Codes
    // in between, such as 233, are shown as their own character.
    if (code < 176 || code > 63231) return juce::KeyPress(code).getTextDescription().toUpperCase();
    return juce::String::charToString((juce::juce_wchar)code);
}

} // namespace ulvex
