#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ulvex::ui
{

// What the musician answers before unsaved edits would be thrown away.
enum class ChoixPerte
{
    sauver,
    abandonner,
    annuler
};

// Asks, in the dialog look, whether to save the edits of a preset (empty: an unnamed document)
// before going on, and gives the answer to fin. Tests put their own answer in the question's
// place.
using QuestionPerte = std::function<void(juce::Component* parent, const juce::String& preset,
                                         std::function<void(ChoixPerte)> fin)>;
QuestionPerte& questionPerte();

// Goes on at once when nothing is unsaved; otherwise asks first. Save runs sauve and goes on only
// when it stored the edits; Discard goes on; Cancel does nothing. Nothing runs once the parent is
// gone.
void avantDePerdre(juce::Component& parent, bool modifie, const juce::String& preset,
                   std::function<bool()> sauve, std::function<void()> action);

} // namespace ulvex::ui
