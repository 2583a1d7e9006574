/*
 * Styles the top bar and every pop-up menu. Bar buttons are rounded, beige, and switch to the
 * accent colour when on; combo boxes are underlined; menus show cream monospaced text on
 * near-black, with the highlighted row inverted. Static helpers paint the bar background and the
 * favourite star and supply the menu font, which LigneMenuEtoile and LookReglages also use. A
 * button counts as on when it is toggled or its "tenu" property is set, so a held state shows
 * without toggling the button.
 */
#include "LookUlvex.h"

#include "Palette.h"

namespace ulvex::ui
{

LookUlvex::LookUlvex()
{
    // The button colours are transparent because drawButtonBackground ignores the colour it is
    // passed and draws its own.
    setColour(juce::ComboBox::backgroundColourId, kFondControle);
    setColour(juce::ComboBox::textColourId, kBeige);
    setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::PopupMenu::backgroundColourId, kFondControle);
    setColour(juce::PopupMenu::textColourId, kBeige);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, kAccent.withAlpha(0.35f));
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::textColourOffId, kBeige.withAlpha(0.92f));
    setColour(juce::TextButton::textColourOnId, kAccent);
}

juce::Font LookUlvex::policeMenu(float size, bool bold)
{
    // Only size and weight vary; the family is whatever monospaced font the platform reports.
    // Every width measured with it, such as menu rows and LigneMenuEtoile, follows that font.
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), size,
                      bold ? juce::Font::bold : juce::Font::plain);
}

bool LookUlvex::allume(const juce::Button& b, bool down)
{
    // A button without a "tenu" property yields a void var, which converts to false.
    return b.getToggleState() || (bool)b.getProperties()["tenu"] || down;
}

void LookUlvex::drawButtonBackground(juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                     bool highlighted, bool down)
{
    const auto r = b.getLocalBounds().toFloat().reduced(0.5f);
    // This is allume without the pressed state: pressing fills the background but leaves the
    // outline at its off colour and alpha.
    const bool on = b.getToggleState() || (bool)b.getProperties()["tenu"];
    if (on || down)
    {
        g.setColour(kAccent.withAlpha(0.3f));
        g.fillRoundedRectangle(r, 4.0f);
    }
    else if (highlighted)
    {
        g.setColour(kBeige.withAlpha(0.1f));
        g.fillRoundedRectangle(r, 4.0f);
    }
    // Disabled takes precedence over on, so a disabled toggled button gets a 0.1-alpha accent
    // outline.
    const float alpha = !b.isEnabled() ? 0.1f : on ? 0.85f : 0.28f;
    g.setColour((on ? kAccent : kBeige).withAlpha(alpha));
    g.drawRoundedRectangle(r, 4.0f, 1.0f);
}

juce::Font LookUlvex::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // The bar scales with the window: the type follows, at most 14.
    return juce::Font(juce::jmin(14.0f, (float)buttonHeight * 0.4f), juce::Font::bold);
}

void LookUlvex::drawButtonText(juce::Graphics& g, juce::TextButton& b, bool, bool down)
{
    g.setFont(getTextButtonFont(b, b.getHeight()));
    g.setColour(allume(b, down) ? kAccent : kBeige.withAlpha(b.isEnabled() ? 0.92f : 0.28f));
    g.drawText(b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, false);
}

void LookUlvex::drawComboBox(juce::Graphics& g, int width, int height, bool down, int, int, int, int,
                             juce::ComboBox& box)
{
    const float w = (float)width, h = (float)height;
    // The box has no fill of its own, only a hover tint, a 1-unit rule 2 units above the bottom
    // (accent while open) and a chevron.
    if (box.isMouseOver(true))
    {
        g.setColour(kBeige.withAlpha(0.08f));
        g.fillRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f);
    }
    g.setColour(down ? kAccent : kBeige.withAlpha(0.28f));
    g.fillRect(2.0f, h - 2.0f, w - 4.0f, 1.0f);
    juce::Path chevron;
    chevron.startNewSubPath(w - 15.5f, h / 2.0f - 2.0f);
    chevron.lineTo(w - 12.0f, h / 2.0f + 2.0f);
    chevron.lineTo(w - 8.5f, h / 2.0f - 2.0f);
    g.setColour(kBeige.withAlpha(0.65f));
    g.strokePath(chevron, juce::PathStrokeType(1.4f));
}

juce::Font LookUlvex::getComboBoxFont(juce::ComboBox&)
{
    return juce::Font(13.5f);
}

void LookUlvex::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label spans x = 4 to w - 20, leaving room for the chevron between w - 15.5 and w - 8.5.
    label.setBounds(4, 1, box.getWidth() - 24, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void LookUlvex::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(kFondMenu);
    g.setColour(kCreme);
    // The 2-unit border is drawn along the inside of the menu's bounds.
    g.drawRect(0, 0, width, height, 2);
}

void LookUlvex::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                          int& idealHeight)
{
    if (isSeparator)
    {
        // Separators get a fixed 50 × 9; drawPopupMenuItem draws them as a centred 1-unit line
        // inset 10 units on each side.
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    idealHeight = 24;
    // The 64 extra units cover the 12-unit text inset on each side plus the tick square or chevron
    // drawn near the right edge.
    idealWidth = (int)std::ceil(getPopupMenuFont().getStringWidthFloat(text)) + 64;
}

juce::Font LookUlvex::getPopupMenuFont()
{
    return policeMenu(14.0f, true);
}

void LookUlvex::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                  bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                  const juce::String& text, const juce::String& shortcutKeyText,
                                  const juce::Drawable*, const juce::Colour*)
{
    const auto r = area.toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    if (isSeparator)
    {
        g.setColour(kCreme.withAlpha(0.3f));
        g.fillRect(x + 10.0f, y + h / 2.0f, w - 20.0f, 1.0f);
        return;
    }
    // Inactive items are never inverted, even when highlighted; they stay dim cream at 0.32.
    const bool inverse = isHighlighted && isActive;
    if (inverse)
    {
        g.setColour(kCreme);
        g.fillRect(x + 4.0f, y + 1.0f, w - 8.0f, h - 2.0f);
    }
    const auto encre = inverse ? kFondMenu : kCreme.withAlpha(isActive ? 1.0f : 0.32f);
    g.setColour(encre);
    g.setFont(getPopupMenuFont());
    g.drawText(text, juce::Rectangle<float>(x + 12.0f, y, w - 24.0f, h), juce::Justification::centredLeft,
               true);
    // The tick is a 6 × 6 square 12 to 18 units from the right edge, drawn in the item's ink.
    if (isTicked) g.fillRect(x + w - 18.0f, y + h / 2.0f - 3.0f, 6.0f, 6.0f);
    if (hasSubMenu)
    {
        juce::Path chevron;
        chevron.startNewSubPath(x + w - 18.0f, y + h / 2.0f - 5.0f);
        chevron.lineTo(x + w - 14.0f, y + h / 2.0f);
        chevron.lineTo(x + w - 18.0f, y + h / 2.0f + 5.0f);
        // The chevron is stroked in the ink set above, since no colour change comes between.
        g.strokePath(chevron, juce::PathStrokeType(2.0f));
    }
    if (shortcutKeyText.isNotEmpty())
    {
        // A tick or chevron occupies the right edge, so the shortcut shifts 16 units left to stay
        // clear of it.
        const float retrait = isTicked || hasSubMenu ? 16.0f : 0.0f;
        g.setFont(policeMenu(12.0f, false));
        g.setColour(inverse ? kFondMenu.withAlpha(0.6f) : kCreme.withAlpha(0.45f));
        g.drawText(shortcutKeyText, juce::Rectangle<float>(x + 12.0f, y, w - 24.0f - retrait, h),
                   juce::Justification::centredRight, true);
    }
}

void LookUlvex::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                           const juce::String& sectionName)
{
    const auto r = area.toFloat();
    g.setColour(kCreme.withAlpha(0.55f));
    g.setFont(policeMenu(12.0f, true));
    // Section names are shown in capitals; the underline below uses the same 0.55-alpha cream.
    g.drawText(
        sectionName.toUpperCase(),
        juce::Rectangle<float>(r.getX() + 12.0f, r.getY() + 4.0f, r.getWidth() - 24.0f, r.getHeight() - 4.0f),
        juce::Justification::centredLeft, true);
    g.fillRect(r.getX() + 10.0f, r.getBottom() - 2.0f, r.getWidth() - 20.0f, 1.0f);
}

void LookUlvex::bandeau(juce::Graphics& g, juce::Rectangle<float> r)
{
    // An empty rectangle draws nothing.
    if (r.isEmpty()) return;
    g.setGradientFill(juce::ColourGradient::vertical(kBandeauHaut, r.getY(), kBandeauBas, r.getBottom()));
    g.fillRect(r);
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    // The 1-unit top highlight and the gold bottom rule both lie inside r.
    g.fillRect(r.getX(), r.getY(), r.getWidth(), 1.0f);
    g.setColour(kFiletOr);
    g.fillRect(r.getX(), r.getBottom() - 1.0f, r.getWidth(), 1.0f);
}

juce::Path LookUlvex::cheminEtoile(juce::Point<float> centre, float radius)
{
    // Angles clockwise from straight up; the first outer point sits at -pi/2, to the left.
    juce::Path p;
    for (int i = 0; i < 10; ++i)
    {
        const float angle =
            -juce::MathConstants<float>::halfPi + (float)i * juce::MathConstants<float>::pi / 5.0f;
        // Even indices are the five outer tips and odd ones the inner corners at 0.45 of the
        // radius. Each step is 36 degrees, so the tips are 72 degrees apart.
        const auto point = centre.getPointOnCircumference(i % 2 == 0 ? radius : radius * 0.45f, angle);
        if (i == 0)
            p.startNewSubPath(point);
        else
            p.lineTo(point);
    }
    // Closing the path joins the last inner corner back to the first tip, so the fill and the
    // stroke have no gap.
    p.closeSubPath();
    return p;
}

void LookUlvex::etoile(juce::Graphics& g, bool on, juce::Point<float> centre, float radius)
{
    const auto p = cheminEtoile(centre, radius);
    // When on, the star is filled in the accent with no outline; when off, it gets a 1-unit beige
    // outline at 0.35 alpha and no fill.
    if (on)
    {
        g.setColour(kAccent);
        g.fillPath(p);
        return;
    }
    g.setColour(kBeige.withAlpha(0.35f));
    g.strokePath(p, juce::PathStrokeType(1.0f));
}

} // namespace ulvex::ui
