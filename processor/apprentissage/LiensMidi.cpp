/*
 * Turns the learn bindings into an XML tree and back. depuisXml starts from a default LiensMidi,
 * so any slot that no child names stays unbound, and anything versXml leaves out comes back as
 * unbound.
 */
#include "LiensMidi.h"

namespace ulvex
{

std::unique_ptr<juce::XmlElement> LiensMidi::versXml(const juce::String& racine) const
{
    auto root = std::make_unique<juce::XmlElement>(racine);
    for (int slot = 0; slot < kNumSlots; ++slot)
    {
        const int cc = controleurs[(size_t)slot];
        if (cc < 0) continue;
        const bool nomme = slot >= kPremierNomme;
        // A named slot that holds a controller but no name is not written, so it reloads as
        // unbound (-1).
        if (nomme && noms[(size_t)(slot - kPremierNomme)].isEmpty()) continue;
        auto* e = root->createNewChildElement("MIDILEARN");
        e->setAttribute("encodeur", slot);
        e->setAttribute("cc", cc);
        if (nomme) e->setAttribute("controle", noms[(size_t)(slot - kPremierNomme)]);
    }
    return root;
}

LiensMidi LiensMidi::depuisXml(const juce::XmlElement& root)
{
    LiensMidi l;
    for (const auto* e : root.getChildWithTagNameIterator("MIDILEARN"))
    {
        const int slot = e->getIntAttribute("encodeur", -1);
        if (slot < 0 || slot >= kNumSlots) continue;
        if (slot >= kPremierNomme)
        {
            const auto nom = e->getStringAttribute("controle");
            if (nom.isEmpty()) continue;
            // A name stands for one slot: a repeated one leaves the earlier slot.
            for (auto& n : l.noms)
                if (n == nom) n.clear();
            l.noms[(size_t)(slot - kPremierNomme)] = nom;
        }
        // A missing "cc" attribute becomes 0, which binds the slot instead of leaving it free;
        // "cc"=200 is stored as 127.
        l.controleurs[(size_t)slot] = juce::jlimit(0, 127, e->getIntAttribute("cc", 0));
    }
    return l;
}

} // namespace ulvex
