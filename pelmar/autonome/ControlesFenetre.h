#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pelmar
{

// The standalone window's own controls at the right end of the editor's bar: OPTIONS, minimise and
// close, each calling its window callback (nothing when that callback is not installed).
class ControlesFenetre : public juce::Component
{
public:
    ControlesFenetre();

    // -1 none, 0 OPTIONS, 1 minimise, 2 close.
    static int zoneDe(float x);
    int zoneSurvolee() const { return survol; }

    juce::Colour normale{0xFF8D979F}, fermetureSurvolee{0xFFFD4633};

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    int survol = -1;
};

} // namespace pelmar
