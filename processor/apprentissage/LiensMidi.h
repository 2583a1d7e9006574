#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace ulvex
{

// The learn bindings as plain data: the controller of each of the 112 slots (-1 unbound) and the
// faceplate control of each named slot 16..111 (empty = free).
struct LiensMidi
{
    static constexpr int kNumSlots = 112;
    static constexpr int kPremierNomme = 16;
    std::array<int, kNumSlots> controleurs;
    std::array<juce::String, kNumSlots - kPremierNomme> noms;

    LiensMidi() { controleurs.fill(-1); }
    bool operator==(const LiensMidi& o) const { return controleurs == o.controleurs && noms == o.noms; }

    // One "MIDILEARN" ("encodeur", "cc", and "controle" for a named slot) per bound slot, in slot
    // order, under a root of the given name; a named slot without a name is not written.
    std::unique_ptr<juce::XmlElement> versXml(const juce::String& racine) const;
    // Every binding replaced by the element's "MIDILEARN" children: slots outside 0..111 and named
    // entries without a name are skipped, controllers clamped to 0..127.
    static LiensMidi depuisXml(const juce::XmlElement& root);
};

} // namespace ulvex
