#pragma once

#include "Palettes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ulvex::ui::projet
{

// A list of text rows drawn in the window's palette, with the actions its rows start.
class ListeTextes : public juce::ListBox, private juce::ListBoxModel
{
public:
    ListeTextes();

    // New rows; the selected text stays selected when it is still there.
    void pose(const juce::StringArray& rows);
    const juce::StringArray& lignes() const { return rangs; }
    juce::String texteChoisi() const;
    void choisit(int row);
    void palette(const Palette& p);

    std::function<void(int row, bool doubleClic)> surClic;
    std::function<void(int row)> surChangement; // a row chosen by the arrow keys

private:
    int getNumRows() override { return rangs.size(); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    void selectedRowsChanged(int lastRowSelected) override;

    juce::StringArray rangs;
    const Palette* couleurs = nullptr;
    bool programme = false; // a selection made by the window itself starts nothing
};

} // namespace ulvex::ui::projet
