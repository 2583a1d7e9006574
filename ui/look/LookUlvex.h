#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ulvex::ui
{

// The top bar's buttons and combo boxes and every pop-up menu of the faceplate.
class LookUlvex : public juce::LookAndFeel_V4
{
public:
    LookUlvex();

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                              bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool down, int, int, int, int,
                      juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    // The top bar's background: a dark gradient with a faint top line and a gold bottom rule.
    static void bandeau(juce::Graphics& g, juce::Rectangle<float> r);
    // A five-point star, filled in the accent when on, else outlined.
    static void etoile(juce::Graphics& g, bool on, juce::Point<float> centre, float radius);
    static juce::Path cheminEtoile(juce::Point<float> centre, float radius);
    // The platform's monospaced font, for menus and dialogs.
    static juce::Font policeMenu(float size, bool bold);

    // Whether a bar button draws as on: toggled, held (its "tenu" property) or pressed.
    static bool allume(const juce::Button& b, bool down);
};

} // namespace ulvex::ui
