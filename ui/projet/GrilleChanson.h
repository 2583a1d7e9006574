#pragma once

#include "Palettes.h"

#include "sequencer/Pattern.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ulvex::ui::projet
{

// The text of one cell of the song grid: 0 ROW, 1 PAT, 2 REP / TO, 3 TRN / x, 4 OF, 5 LN, 6 BPM,
// 7 MUTES.
juce::String songTexteCase(const seq::Song& song, int row, int column);

// One notch of a cell: the song fields through the song's own ranges, BPM here (29 stands for
// none, below 30 is none, 300 at most); false when the cell has nothing to change.
bool songCran(seq::Song& song, int row, int column, int delta);

// The song as a grid of 28-pixel rows with a cursor: click a cell, drag or wheel to change it,
// click a track digit of MUTES to toggle it.
class GrilleChanson : public juce::Component
{
public:
    static constexpr int kColonnes = 8;
    static constexpr float kLargeurs[kColonnes] = {0.07f, 0.13f, 0.13f, 0.12f, 0.09f, 0.09f, 0.11f, 0.26f};
    static const char* const kTitres[kColonnes];

    explicit GrilleChanson(seq::Song& s) : song(s) {}

    int ligne = 0, colonne = 1, premiere = 0;
    int ligneJouee = -1;
    const Palette* couleurs = &projet::palette(true);
    std::function<void()> surChangement; // a cell's value changed

    // The cursor kept inside the song and its row on screen.
    void cadre();
    int lignesVisibles() const;
    juce::Rectangle<int> rectCase(int row, int column) const;
    // The row and column under a point, (-1, -1) off the grid's rows.
    std::pair<int, int> caseSous(juce::Point<int> p) const;
    bool cran(int delta);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    seq::Song& song;
    int departGlisse = 0, pasGlisses = 0;
    float roue = 0.0f;
};

} // namespace ulvex::ui::projet
