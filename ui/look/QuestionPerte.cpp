/*
 * Holds the replaceable unsaved-changes question and the guard that runs an action through it.
 * questionPerte starts out as montreQuestion, a JUCE alert with Save, Discard and Cancel buttons
 * whose modal result is turned into a ChoixPerte. avantDePerdre asks only when there are edits,
 * and it runs the action after the answer comes back.
 */
#include "QuestionPerte.h"

#include "LookReglages.h"

namespace ulvex::ui
{

namespace
{
void montreQuestion(juce::Component* parent, const juce::String& preset, std::function<void(ChoixPerte)> fin)
{
    const auto message = preset.isNotEmpty() ? "\"" + preset + "\" has changes that are not saved."
                                             : juce::String("This document has changes that are not saved.");
    // The window is handed to the modal manager below with deleteWhenDismissed set, so it is
    // deleted when dismissed rather than here.
    auto* window =
        new juce::AlertWindow("Unsaved changes", message, juce::MessageBoxIconType::NoIcon, parent);
    habilleFenetre(*window);
    window->addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Discard", 2);
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [fin = std::move(fin)](int result) {
                                    // Return gives 1 and Escape gives 0; any result other than 1
                                    // or 2, including 0, is read as Cancel.
                                    fin(result == 1   ? ChoixPerte::sauver
                                        : result == 2 ? ChoixPerte::abandonner
                                                      : ChoixPerte::annuler);
                                }),
                            true);
}
} // namespace

QuestionPerte& questionPerte()
{
    // A function-local static built on first call; returning it by reference lets a caller assign
    // a different asker.
    static QuestionPerte question = montreQuestion;
    return question;
}

void avantDePerdre(juce::Component& parent, bool modifie, const juce::String& preset,
                   std::function<bool()> sauve, std::function<void()> action)
{
    if (!modifie)
    {
        // With nothing unsaved the action runs synchronously, before this returns.
        action();
        return;
    }
    // The answer arrives after the modal loop, when the parent may already be deleted; the
    // SafePointer then reads null.
    juce::Component::SafePointer<juce::Component> garde(&parent);
    questionPerte()(&parent, preset,
                    [garde, sauve = std::move(sauve), action = std::move(action)](ChoixPerte choix)
                    {
                        if (garde == nullptr || choix == ChoixPerte::annuler) return;
                        // A failed or declined save stops here, so the action never throws the
                        // edits away.
                        if (choix == ChoixPerte::sauver && !sauve()) return;
                        action();
                    });
}

} // namespace ulvex::ui
