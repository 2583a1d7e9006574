#pragma once

#include "Palettes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ulvex
{
class InterfacePlaque;
}

namespace ulvex::ui::projet
{

// One key of the keyboard picture: its printed name and the key code it sends (0 for a modifier).
struct ToucheDessin
{
    juce::String nom;
    int code = 0;
    float largeur = 1.0f; // in key widths
};

// The five rows of a computer keyboard, AZERTY or QWERTY.
std::vector<std::vector<ToucheDessin>> rangeesClavier(bool qwerty);
// What a key does without a learned link ("" for nothing).
juce::String defautDe(int code);

// The keyboard picture of the SHORTCUTS tab: every key with its command, learned links bold and
// built-in ones dim; a click opens the key's menu.
class ClavierRaccourcis : public juce::Component
{
public:
    explicit ClavierRaccourcis(InterfacePlaque& p) : proc(p) {}

    bool qwerty = false;
    const Palette* couleurs = &projet::palette(true);
    std::function<void(const juce::String&)> dire;

    juce::Rectangle<float> rectTouche(int rangee, int index) const;
    // The menu of a key and what its items do.
    juce::PopupMenu menuDe(const ToucheDessin& t) const;
    void choisit(const ToucheDessin& t, int id);
    // The message for a modifier key, or empty for a key that can take a command.
    static juce::String refus(const ToucheDessin& t);
    juce::String commandeDe(int code, bool& apprise) const;
    juce::StringArray autresTouches() const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    InterfacePlaque& proc;
};

} // namespace ulvex::ui::projet
