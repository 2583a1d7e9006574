#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ulvex::ui
{

// One preset in the preset menu: a star that toggles the favourite without closing the menu, the
// name that loads it, and a right-click that asks to delete it.
class LigneMenuEtoile : public juce::PopupMenu::CustomComponent
{
public:
    LigneMenuEtoile(const juce::String& texte, bool favori, bool courant, std::function<void(bool)> surFavori,
                    std::function<void()> surSuppression);

    void paint(juce::Graphics& g) override;
    void getIdealSize(int& idealWidth, int& idealHeight) override;
    void mouseUp(const juce::MouseEvent& e) override;

    bool favori() const { return estFavori; }
    // What a release at x with these modifiers does: 0 load, 1 toggle the favourite, 2 delete.
    int actionAuClic(float x, const juce::ModifierKeys& mods) const;

    static constexpr float kLimiteEtoile = 25.0f;

private:
    juce::String texte;
    bool estFavori, estCourant;
    std::function<void(bool)> surFavori;
    std::function<void()> surSuppression;
};

} // namespace ulvex::ui
