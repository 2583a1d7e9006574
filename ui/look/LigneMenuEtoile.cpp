/*
 * Draws one preset row of a pop-up menu and handles its clicks: actionAuClic sorts a release into
 * load, favourite toggle or delete, and mouseUp carries it out. The favourite state is kept in the
 * row, so the star repaints in place and surFavori only learns the new value.
 */
#include "LigneMenuEtoile.h"

#include "LookUlvex.h"
#include "Palette.h"

namespace ulvex::ui
{

LigneMenuEtoile::LigneMenuEtoile(const juce::String& t, bool favori, bool courant,
                                 std::function<void(bool)> favoriFn, std::function<void()> suppression)
    : juce::PopupMenu::CustomComponent(false), texte(t), estFavori(favori), estCourant(courant),
      surFavori(std::move(favoriFn)), surSuppression(std::move(suppression))
{
}

void LigneMenuEtoile::getIdealSize(int& idealWidth, int& idealHeight)
{
    // The 90 units beyond the name's width make room for the star zone at the left and the
    // current-preset square at the right.
    idealWidth = (int)std::ceil(LookUlvex::policeMenu(14.0f, true).getStringWidthFloat(texte)) + 90;
    idealHeight = 24;
}

void LigneMenuEtoile::paint(juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    const bool surligne = isItemHighlighted();
    if (surligne)
    {
        g.setColour(kCreme);
        g.fillRect(4.0f, 1.0f, w - 8.0f, h - 2.0f);
    }
    LookUlvex::etoile(g, estFavori, {15.0f, h / 2.0f}, 5.5f);
    g.setColour(surligne ? kFondMenu : kCreme);
    g.setFont(LookUlvex::policeMenu(14.0f, true));
    g.drawText(texte, juce::Rectangle<float>(28.0f, 0.0f, w - 30.0f, h), juce::Justification::centredLeft,
               true);
    if (estCourant) g.fillRect(w - 18.0f, h / 2.0f - 3.0f, 6.0f, 6.0f);
}

int LigneMenuEtoile::actionAuClic(float x, const juce::ModifierKeys& mods) const
{
    // A right-click deletes only when a deletion callback exists; otherwise the position test
    // below decides.
    if (mods.isPopupMenu() && surSuppression) return 2;
    // Example: a release at x = 30 is past the 25-unit star zone and loads; one at x = 12 toggles
    // the star.
    return x > kLimiteEtoile ? 0 : 1;
}

void LigneMenuEtoile::mouseUp(const juce::MouseEvent& e)
{
    switch (actionAuClic(e.position.x, e.mods))
    {
    case 2:
    {
        // The menus close first: the question comes up in its own window.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::callAsync(surSuppression);
        break;
    }
    case 0:
        triggerMenuItem();
        break;
    default:
        estFavori = !estFavori;
        repaint();
        if (surFavori) surFavori(estFavori);
        break;
    }
}

} // namespace ulvex::ui
