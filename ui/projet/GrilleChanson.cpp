/*
 * Shows the song as a grid of text cells and edits it in place. songTexteCase formats one cell
 * from a song row, and songCran applies one notch of change to a cell. The GrilleChanson component
 * turns clicks, drags and wheel turns into those notches at its cursor. The cursor (ligne,
 * colonne) and the first row shown (premiere) are shared state, and cadre must run after the
 * cursor moves so that both stay in range. Each edit that changes something calls surChangement
 * and then repaints.
 */
#include "GrilleChanson.h"

#include "processor/parametres/ParamLayout.h"
#include "sequencer/edition/EditionsMotif.h"
#include "ui/look/LookUlvex.h"

namespace ulvex::ui::projet
{

// Titles with a slash name two meanings: the first applies to a pattern row and the second to a
// jump row.
const char* const GrilleChanson::kTitres[kColonnes] = {"ROW", "PAT", "REP / TO", "TRN / x",
                                                       "OF",  "LN",  "BPM",      "MUTES 123456"};

namespace
{
constexpr int kHauteur = 28;
// A row with no tempo starts its notch from 29. So +1 gives 30, the lowest tempo kept, and -1
// gives 28, which falls below 30 and stays at none.
constexpr int kAucunBpm = 29;

bool estSaut(const seq::SongRow& r)
{
    // A motif of -1 marks a jump to row cible, and -2 marks the end (see the PAT column).
    return r.motif == -1;
}
} // namespace

juce::String songTexteCase(const seq::Song& song, int row, int column)
{
    // Rows outside the song give an empty string, so callers may ask about any row.
    if (row < 0 || row >= song.count) return {};
    const auto& r = song.rows[(size_t)row];
    // A jump to an earlier row is a loop. A jump to its own row is shown as HALT, and a jump to a
    // later row as JUMP; for example, at row 5, cible 2 gives LOOP, 5 gives HALT and 8 gives JUMP.
    const bool boucle = estSaut(r) && r.cible < row;
    switch (column)
    {
    case 0:
        return juce::String(row);
    case 1:
        if (r.motif == -2) return "END";
        if (estSaut(r)) return boucle ? "LOOP" : r.cible == row ? "HALT" : "JUMP";
        return ParamIds::patternLabel(r.motif);
    case 2:
        // Only pattern rows (motif >= 0) show repeats here; jump rows show their target, and END
        // rows show nothing.
        if (r.motif >= 0) return "x" + juce::String(r.tours);
        return estSaut(r) ? "> " + juce::String(r.cible) : juce::String();
    case 3:
        // Positive transpositions get an explicit sign: 3 shows as "+3", -2 as "-2" and 0 as "0".
        if (r.motif >= 0) return r.transp > 0 ? "+" + juce::String(r.transp) : juce::String(r.transp);
        // For a loop, tours is the loop count, and 0 means endless.
        return boucle ? (r.tours == 0 ? juce::String("INF") : "x" + juce::String(r.tours)) : juce::String();
    case 4:
        return r.motif >= 0 ? juce::String(r.depart) : juce::String();
    case 5:
        // A length of 0 shows as "--".
        return r.motif >= 0 ? (r.longueur == 0 ? juce::String("--") : juce::String(r.longueur))
                            : juce::String();
    case 6:
        return r.bpm > 0 ? juce::String(r.bpm) : juce::String("-");
    case 7:
    {
        // Each of the six low bits is a track: a set bit shows "x", a clear one shows the track
        // number. For example, mutes 0b000101 gives "x2x456".
        juce::String s;
        for (int t = 0; t < 6; ++t)
            s << ((r.mutes >> t) & 1 ? "x" : juce::String(t + 1));
        return s;
    }
    default:
        return {};
    }
}

bool songCran(seq::Song& song, int row, int column, int delta)
{
    // Refusing a zero delta or a row outside the song returns false, so cran neither notifies nor
    // repaints.
    if (row < 0 || row >= song.count || delta == 0) return false;
    if (column >= 1 && column <= 5)
    {
        // PAT, REP / TO, TRN / x, OF, LN: the song's own fields 0..4 and their ranges.
        seq::ChampChanson champ;
        // Columns 1..5 map to song fields 0..4. The field is read first for its current value, and
        // when champChanson returns false nothing is set.
        return seq::champChanson(song, row, column - 1, champ) &&
               seq::poseChampChanson(song, row, column - 1, champ.valeur + delta);
    }
    // Only BPM is edited here; ROW, MUTES and any other column give false.
    if (column != 6) return false;
    auto& r = song.rows[(size_t)row];
    const int avant = r.bpm;
    const int nouveau = (r.bpm > 0 ? r.bpm : kAucunBpm) + delta;
    // For example, 120 + 5 gives 125, 30 - 1 gives 29 and so becomes 0 (none), and 299 + 5 is
    // capped at 300. The return compares against the old value, so a notch pushed past the cap
    // gives false.
    r.bpm = (int16_t)(nouveau < 30 ? 0 : std::min(nouveau, 300));
    return r.bpm != avant;
}

void GrilleChanson::cadre()
{
    // An empty song keeps ligne at 0. colonne never goes below 1, so the ROW column can't be
    // chosen.
    ligne = juce::jlimit(0, std::max(0, (int)song.count - 1), ligne);
    colonne = juce::jlimit(1, kColonnes - 1, colonne);
    const int vues = std::max(1, lignesVisibles());
    // Scrolls only as far as needed to keep the cursor row on screen. For example, with 10 visible
    // rows and ligne 15, premiere must lie in 6..15, so a premiere of 0 becomes 6.
    premiere = juce::jlimit(std::max(0, ligne - vues + 1), ligne, premiere);
}

int GrilleChanson::lignesVisibles() const
{
    // For example, a height of 300 gives 300 / 28 = 10 rows, and one less for titles gives 9.
    return std::max(0, getHeight() / kHauteur - 1); // the first row holds the titles
}

juce::Rectangle<int> GrilleChanson::rectCase(int row, int column) const
{
    float x = 0.0f;
    // Column x is the sum of the earlier columns' width fractions; the fractions add up to 1.
    for (int c = 0; c < column; ++c)
        x += kLargeurs[c] * (float)getWidth();
    // A negative row is the title strip at y 0, and row premiere sits just below it.
    const int y = (row < 0 ? 0 : (row - premiere + 1)) * kHauteur;
    return juce::Rectangle<float>(x, (float)y, kLargeurs[column] * (float)getWidth(), (float)kHauteur)
        .toNearestInt();
}

std::pair<int, int> GrilleChanson::caseSous(juce::Point<int> p) const
{
    // For example, y 60 gives 60 / 28 - 1 = 1, which is row premiere + 1. The title strip gives -1
    // and so (-1, -1).
    const int line = p.y / kHauteur - 1;
    const int row = premiere + line;
    if (line < 0 || row >= song.count) return {-1, -1};
    float x = 0.0f;
    for (int c = 0; c < kColonnes; ++c)
    {
        x += kLargeurs[c] * (float)getWidth();
        if ((float)p.x < x) return {row, c};
    }
    // Points past the right edge count as the last column.
    return {row, kColonnes - 1};
}

bool GrilleChanson::cran(int delta)
{
    // Edits the cell under the cursor; only an actual change notifies and repaints.
    if (!songCran(song, ligne, colonne, delta)) return false;
    if (surChangement) surChangement();
    repaint();
    return true;
}

void GrilleChanson::paint(juce::Graphics& g)
{
    // couleurs is dereferenced without a check; it starts on the dark set.
    const auto& p = *couleurs;
    g.fillAll(p.panneau);
    g.setFont(LookUlvex::policeMenu(12.0f, true));
    g.setColour(p.pale);
    for (int c = 0; c < kColonnes; ++c)
        g.drawText(kTitres[c], rectCase(-1, c).reduced(6, 0), juce::Justification::centredLeft, true);
    g.setColour(p.ligne);
    g.fillRect(0, kHauteur - 1, getWidth(), 1);
    g.setFont(LookUlvex::policeMenu(14.0f, true));
    // Stops at whichever comes first, the song's end or the last row that fits.
    for (int row = premiere; row < song.count && row < premiere + lignesVisibles(); ++row)
        for (int c = 0; c < kColonnes; ++c)
        {
            const auto r = rectCase(row, c);
            const bool choisie = row == ligne && c == colonne;
            // The chosen cell gets the selection fill, and the rest of its row gets a band in the
            // line colour.
            if (choisie)
            {
                g.setColour(p.selection);
                g.fillRect(r.reduced(1));
            }
            else if (row == ligne)
            {
                g.setColour(p.ligne);
                g.fillRect(r.reduced(0, 1));
            }
            auto texte = songTexteCase(song, row, c);
            // The playing row is marked in the ROW column by a prefix and the accent colour; -1
            // marks none.
            if (c == 0 && row == ligneJouee)
                texte = juce::String(juce::CharPointer_UTF8("\xe2\x96\xb6 ")) + texte;
            g.setColour(choisie ? p.texteSelection : (c == 0 && row == ligneJouee ? p.accent : p.texte));
            g.drawText(texte, r.reduced(6, 0), juce::Justification::centredLeft, true);
        }
}

void GrilleChanson::mouseDown(const juce::MouseEvent& e)
{
    const auto [row, c] = caseSous(e.getPosition());
    // Clicks on the titles or below the last song row do nothing.
    if (row < 0) return;
    ligne = row;
    // A click on ROW chooses PAT, since ROW can't hold the cursor.
    colonne = std::max(1, c);
    // Resetting the drag start and the notch count makes mouseDrag count from this press.
    departGlisse = e.getPosition().y;
    pasGlisses = 0;
    // MUTES finds the digit by dividing the x offset by the width of "0" in the font paint uses.
    // For example, a width of 8 and a click 20 px into the inset cell give t 2, which toggles
    // track 3. Clicks past the sixth digit toggle nothing.
    if (c == kColonnes - 1)
    {
        // The digit under the pointer, in the text's own cells.
        const auto r = rectCase(row, c).reduced(6, 0);
        const float largeur = LookUlvex::policeMenu(14.0f, true).getStringWidthFloat("0");
        const int t = (int)((float)(e.x - r.getX()) / std::max(1.0f, largeur));
        if (t >= 0 && t < 6)
        {
            auto& mutes = song.rows[(size_t)row].mutes;
            mutes = (uint8_t)(mutes ^ (1u << t));
            if (surChangement) surChangement();
        }
    }
    repaint();
}

void GrilleChanson::mouseDrag(const juce::MouseEvent& e)
{
    // MUTES has no notch, since songCran refuses column 7.
    if (colonne == kColonnes - 1) return;
    const int pas = e.mods.isAltDown() ? 18 : 6; // Alt: finer, more pixels per notch
    // Dragging up is positive: 30 px up at 6 px per step gives 5 notches.
    const int voulus = (departGlisse - e.getPosition().y) / pas;
    // Each notch passes through songCran's ranges one at a time. pasGlisses counts even when a
    // notch changes nothing at a limit, so dragging back reverses from the pointer's position
    // rather than from the value.
    while (pasGlisses != voulus)
    {
        const int d = voulus > pasGlisses ? 1 : -1;
        cran(d);
        pasGlisses += d;
    }
}

void GrilleChanson::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel turns the field under the pointer, which becomes the chosen one.
    const auto [row, c] = caseSous(e.getPosition());
    if (row < 0) return;
    // Moving to another cell drops the leftover fraction, so it isn't applied to the new field.
    if (row != ligne || std::max(1, c) != colonne)
    {
        ligne = row;
        colonne = std::max(1, c);
        roue = 0.0f;
        repaint();
    }
    // For example, deltaY 0.25 times 8 gives 2 notches. With Alt it gives 0.5, which is kept until
    // the next event.
    roue += (wheel.isReversed ? -wheel.deltaY : wheel.deltaY) * (e.mods.isAltDown() ? 2.0f : 8.0f);
    while (std::abs(roue) >= 1.0f)
    {
        cran(roue > 0 ? 1 : -1);
        // Whatever is left stays below 1 in magnitude and carries over to the next wheel event.
        roue += roue > 0 ? -1.0f : 1.0f;
    }
}

} // namespace ulvex::ui::projet
