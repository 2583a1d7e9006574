/*
 * Gives dialogs and the settings window two colours, near-black ground and cream ink. The
 * constructor maps JUCE colour IDs to them, and the overrides draw square buttons, tick boxes,
 * framed alerts and combo boxes in the menu font at 13 or 14. lookReglages hands out one shared
 * instance, and habilleFenetre attaches it to an alert window.
 */
#include "LookReglages.h"

#include "Palette.h"

namespace ulvex::ui
{

LookReglages::LookReglages()
{
    // b is the ground and c the ink; every colour set below is one of the two, a blend of them or
    // one of them with alpha.
    const auto b = kFondMenu, c = kCreme;
    setColour(juce::ResizableWindow::backgroundColourId, b);
    setColour(juce::DocumentWindow::backgroundColourId, b);
    setColour(juce::Label::textColourId, c);
    setColour(juce::ComboBox::backgroundColourId, b);
    setColour(juce::ComboBox::textColourId, c);
    setColour(juce::ComboBox::arrowColourId, c);
    setColour(juce::ListBox::backgroundColourId, b);
    setColour(juce::ListBox::outlineColourId, c.withAlpha(0.55f));
    setColour(juce::ListBox::textColourId, c);
    setColour(juce::TextButton::textColourOffId, c);
    setColour(juce::TextButton::textColourOnId, b);
    setColour(juce::ToggleButton::textColourId, c);
    setColour(juce::ToggleButton::tickColourId, c);
    setColour(juce::ToggleButton::tickDisabledColourId, c.withAlpha(0.32f));
    setColour(juce::ScrollBar::thumbColourId, c.withAlpha(0.45f));
    // A name field stands out from the dialog around it: a lighter ground and a visible outline (a
    // dialog's text fields take the combo box's outline colour).
    setColour(juce::TextEditor::backgroundColourId, b.interpolatedWith(c, 0.12f));
    setColour(juce::ComboBox::outlineColourId, c.withAlpha(0.55f));
    setColour(juce::TextEditor::textColourId, c);
    setColour(juce::TextEditor::outlineColourId, c.withAlpha(0.55f));
    setColour(juce::TextEditor::focusedOutlineColourId, c);
    setColour(juce::AlertWindow::backgroundColourId, b);
    setColour(juce::AlertWindow::textColourId, c);
    setColour(juce::AlertWindow::outlineColourId, c);
    setColour(juce::PopupMenu::backgroundColourId, b);
    setColour(juce::PopupMenu::textColourId, c);
}

void LookReglages::drawButtonBackground(juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto r = b.getLocalBounds().toFloat().reduced(0.5f);
    // A pressed or toggled button is filled solid cream, and drawButtonText then draws its text in
    // the ground colour. The two tests must stay in step or the text vanishes into the fill.
    if (down || b.getToggleState())
    {
        g.setColour(kCreme);
        g.fillRect(r);
    }
    else if (highlighted)
    {
        g.setColour(kCreme.withAlpha(0.12f));
        g.fillRect(r);
    }
    // The outline fades to 0.25 when the button is disabled, matching the dimmed text in
    // drawButtonText.
    g.setColour(kCreme.withAlpha(b.isEnabled() ? 0.85f : 0.25f));
    g.drawRect(r, 1.0f);
}

juce::Font LookReglages::getTextButtonFont(juce::TextButton&, int)
{
    return policeMenu(13.0f, true);
}

void LookReglages::drawButtonText(juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    g.setFont(getTextButtonFont(b, b.getHeight()));
    g.setColour(down || b.getToggleState() ? kFondMenu : kCreme.withAlpha(b.isEnabled() ? 1.0f : 0.32f));
    g.drawText(b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
}

void LookReglages::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                               bool ticked, bool isEnabled, bool, bool)
{
    g.setColour(isEnabled ? kCreme : kCreme.withAlpha(0.32f));
    // The margin is 12% of the width, at least 1. Example: w = 20 gives e = 2.4 and an inner box
    // 15.2 wide. When ticked, the fill is inset by 0.26 × 15.2 ≈ 3.95 per side, leaving a square
    // about 7.3 wide.
    const float e = std::max(1.0f, 0.12f * w);
    const juce::Rectangle<float> boite(x + e, y + e, w - 2.0f * e, h - 2.0f * e);
    g.drawRect(boite, 1.5f);
    if (ticked) g.fillRect(boite.reduced(0.26f * boite.getWidth()));
}

void LookReglages::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window,
                                const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    const float w = (float)window.getWidth(), h = (float)window.getHeight();
    g.fillAll(kFondMenu);
    g.setColour(kCreme);
    // The cream border sits on half-pixel coordinates so its 1-unit stroke covers whole pixels. A
    // second, faint border runs 4 units further in.
    g.drawRect(juce::Rectangle<float>(0.5f, 0.5f, w - 1.0f, h - 1.0f), 1.0f);
    g.setColour(kCreme.withAlpha(0.25f));
    g.drawRect(juce::Rectangle<float>(4.5f, 4.5f, w - 9.0f, h - 9.0f), 1.0f);
    // Only the message layout is drawn here; the window's buttons and fields are child components
    // that draw themselves.
    layout.draw(g, textArea.toFloat());
}

juce::Font LookReglages::getAlertWindowTitleFont()
{
    // The title uses the same monospaced menu font as the message, emboldened and one size larger.
    return policeMenu(14.0f, true).boldened();
}

juce::Font LookReglages::getAlertWindowMessageFont()
{
    return policeMenu(13.0f, true);
}

juce::Font LookReglages::getAlertWindowFont()
{
    return policeMenu(13.0f, true);
}

void LookReglages::drawComboBox(juce::Graphics& g, int width, int height, bool down, int, int, int, int,
                                juce::ComboBox& box)
{
    const float w = (float)width, h = (float)height;
    const juce::Rectangle<float> r(0.5f, 0.5f, w - 1.0f, h - 1.0f);
    g.setColour(kFondMenu);
    g.fillRect(r);
    // isMouseOver(true) includes children, so hovering the label inside the box also lights it.
    if (box.isMouseOver(true))
    {
        g.setColour(kCreme.withAlpha(0.1f));
        g.fillRect(r);
    }
    // While the box is open, its outline thickens to 2 units in full cream.
    if (down)
    {
        g.setColour(kCreme);
        g.drawRect(r, 2.0f);
    }
    else
    {
        g.setColour(kCreme.withAlpha(box.isEnabled() ? 0.7f : 0.25f));
        g.drawRect(r, 1.0f);
    }
    juce::Path chevron;
    chevron.startNewSubPath(w - 18.0f, h / 2.0f - 2.5f);
    chevron.lineTo(w - 14.0f, h / 2.0f + 2.5f);
    chevron.lineTo(w - 10.0f, h / 2.0f - 2.5f);
    g.setColour(kCreme);
    g.strokePath(chevron, juce::PathStrokeType(2.0f));
}

juce::Font LookReglages::getComboBoxFont(juce::ComboBox&)
{
    return policeMenu(13.0f, true);
}

void LookReglages::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label runs from x = 6 to w - 24, which keeps it clear of the chevron drawn between w -
    // 18 and w - 10.
    label.setBounds(6, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

juce::Font LookReglages::getLabelFont(juce::Label&)
{
    return policeMenu(13.0f, true);
}

LookReglages& lookReglages()
{
    // Never deleted: windows of the standalone application may still point at it while the
    // program shuts down.
    static auto* partage = new LookReglages();
    return *partage;
}

void habilleFenetre(juce::AlertWindow& window)
{
    // Every dressed dialog uses the same shared instance, which is never deleted.
    window.setLookAndFeel(&lookReglages());
}

} // namespace ulvex::ui
