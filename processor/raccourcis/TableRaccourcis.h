#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace ulvex
{

// One key of the computer keyboard bound to one faceplate control; code 0 is a free entry.
struct LienClavier
{
    juce::String controle;
    int code = 0;
};

// The 32 key links: a control has at most one key and a key at most one control.
class TableRaccourcis
{
public:
    static constexpr int kNumLiens = 32;

    // The six track mutes on the number row of a French keyboard; every other entry free.
    void poseLiensUsine();
    void videTout();
    // Frees every entry holding the code or the control, then takes the first free entry; false
    // for code 0, an empty name, or when all 32 are taken.
    bool pose(const juce::String& controle, int code);
    void oublie(const juce::String& controle);
    int toucheDuControle(const juce::String& controle) const;
    juce::String controleDeTouche(int code) const;
    const std::array<LienClavier, kNumLiens>& liens() const { return table; }

    // "SHORTCUTS" with one "KEY" ("controle", "code") per bound entry, and back: up to 32 "KEY"
    // children with a name, in order, over an empty table.
    std::unique_ptr<juce::XmlElement> versXml() const;
    void depuisXml(const juce::XmlElement& root);

private:
    std::array<LienClavier, kNumLiens> table;
};

// How a key is shown: the framework's description in capitals, the character itself for the
// printable characters between.
juce::String nomTouche(int code);

} // namespace ulvex
