/*
 * Test fixture that drives a real PlaqueEditor on a Rig's processor without a window, sending
 * synthetic mouse events placed at the centres of named controls and reading back the status
 * message, the latest pattern and parameter values. articles flattens a popup menu, submenus
 * included, into a map keyed by item id.
 */
#pragma once

#include "ProcessorRig.h"

#include "ui/plaque/PlaqueEditor.h"

#include <map>

namespace ulvex::test
{

using ui::plaque::PlaqueEditor;
using ui::plaque::trouveControle;

// A headless editor driven by synthetic mouse events at the controls' centres.
struct Face
{
    test::Rig rig;
    // Declared after rig so the processor exists when the editor is built; members are destroyed
    // in reverse, editor first.
    PlaqueEditor editor{*rig.processor};
    UlvexAudioProcessor& p = *rig.processor;

    juce::Point<float> at(const char* name, juce::Point<float> offset = {}) const
    {
        const auto* c = trouveControle(name);
        // The offset is added in panel units before toWindow converts the point, so drag distances
        // follow the editor's scale.
        return editor.toWindow(
            juce::Point<float>((float)c->x + (float)c->w / 2.0f, (float)c->y + (float)c->h / 2.0f) + offset);
    }
    juce::MouseEvent event(juce::Point<float> pos, juce::Point<float> down, juce::ModifierKeys mods,
                           bool dragged = false)
    {
        // down is the press position; dragged says whether the mouse has moved since the press.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &editor,
                                &editor, juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), 1,
                                dragged);
    }
    void press(const char* name, juce::ModifierKeys mods = {})
    {
        const auto pos = at(name);
        // Only the press carries the left-button flag; release sends the caller's modifiers
        // without it, as the button is up by then.
        editor.mouseDown(event(pos, pos, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
    }
    void release(const char* name, juce::ModifierKeys mods = {})
    {
        const auto pos = at(name);
        editor.mouseUp(event(pos, pos, mods));
    }
    void click(const char* name, juce::ModifierKeys mods = {})
    {
        press(name, mods);
        release(name, mods);
    }
    // Drags from a control's centre by `panelDy` panel units (up is negative).
    void drag(const char* name, float panelDy, juce::ModifierKeys mods = {})
    {
        const auto from = at(name);
        const auto to = at(name, {0.0f, panelDy});
        const auto left = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        // One drag step straight to the target, then the release there, with no intermediate
        // positions.
        editor.mouseDown(event(from, from, left));
        editor.mouseDrag(event(to, from, left, true));
        editor.mouseUp(event(to, from, mods, true));
    }
    juce::String message() const { return editor.modes.message; }
    const seq::Pattern& motif() { return *p.getSequencer().latest(); }
    float param(const juce::String& id) { return p.parameters().getParameter(id)->getValue(); }
};

// The items of a menu and its submenus, by id.
struct Article
{
    int id;
    juce::String texte;
    bool actif, coche;
};

inline std::map<int, Article> articles(const juce::PopupMenu& menu)
{
    std::map<int, Article> out;
    // true makes the iterator descend into submenus.
    juce::PopupMenu::MenuItemIterator it(menu, true);
    while (it.next())
    {
        const auto& i = it.getItem();
        // Items with id 0 are skipped; a repeated id keeps the last item seen.
        if (i.itemID != 0) out[i.itemID] = {i.itemID, i.text, i.isEnabled, i.isTicked};
    }
    return out;
}

} // namespace ulvex::test
