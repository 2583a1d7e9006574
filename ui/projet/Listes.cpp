/*
 * A ListBox that serves as its own model over a string array and reports to the window through two
 * callbacks: surClic for mouse clicks and surChangement for keyboard moves. Changes the window
 * makes itself, through pose and choisit, run under the programme flag, so they don't fire
 * surChangement.
 */
#include "Listes.h"

#include "ui/look/LookUlvex.h"

namespace ulvex::ui::projet
{

ListeTextes::ListeTextes()
{
    // The list is its own model, and getNumRows reads rangs.
    setModel(this);
    setRowHeight(22);
    couleurs = &projet::palette(true);
}

void ListeTextes::pose(const juce::StringArray& rows)
{
    // The flag holds only for this scope, so the selection changes made while reloading start
    // nothing.
    const juce::ScopedValueSetter<bool> calme(programme, true);
    const auto avant = texteChoisi();
    rangs = rows;
    updateContent();
    // The old text is looked up among the new rows. Empty or missing text deselects, and with
    // duplicates indexOf finds the first.
    const int index = avant.isNotEmpty() ? rangs.indexOf(avant) : -1;
    if (index >= 0)
        selectRow(index, true, true);
    else
        deselectAllRows();
    repaint();
}

juce::String ListeTextes::texteChoisi() const
{
    const int row = getSelectedRow();
    // Guards against a selected row beyond the current rangs.
    return row >= 0 && row < rangs.size() ? rangs[row] : juce::String();
}

void ListeTextes::choisit(int row)
{
    const juce::ScopedValueSetter<bool> calme(programme, true);
    // -1, for example an indexOf that found nothing, deselects.
    if (row < 0 || row >= rangs.size())
        deselectAllRows();
    else
        selectRow(row);
}

void ListeTextes::palette(const Palette& p)
{
    couleurs = &p;
    setColour(juce::ListBox::backgroundColourId, p.panneau);
    setColour(juce::ListBox::outlineColourId, p.ligne);
    setOutlineThickness(1);
    repaint();
}

void ListeTextes::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= rangs.size()) return;
    if (selected)
    {
        g.setColour(couleurs->selection);
        g.fillRect(2, 1, width - 4, height - 2);
    }
    g.setColour(selected ? couleurs->texteSelection : couleurs->texte);
    g.setFont(LookUlvex::policeMenu(13.0f, true));
    g.drawText(rangs[row], 8, 0, width - 12, height, juce::Justification::centredLeft, true);
}

void ListeTextes::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (surClic) surClic(row, false);
}

void ListeTextes::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    if (surClic) surClic(row, true);
}

void ListeTextes::selectedRowsChanged(int lastRowSelected)
{
    // Mouse clicks report through surClic; this is the keyboard's way.
    const bool souris = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    // A deselection (-1), a mouse-driven change or a change the window made calls nothing.
    if (!programme && !souris && surChangement && lastRowSelected >= 0) surChangement(lastRowSelected);
}

} // namespace ulvex::ui::projet
