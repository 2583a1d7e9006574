#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ulvex::ui
{

// The theme button: a quiet grey outline that lights when hovered.
class LookOption : public juce::LookAndFeel_V4
{
public:
    explicit LookOption(juce::Colour c = juce::Colour(0xFF8D979F)) : couleur(c) {}

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                              bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

private:
    juce::Colour couleur;
};

} // namespace ulvex::ui
