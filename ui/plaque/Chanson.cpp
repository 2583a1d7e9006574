/*
 * Handles mouse and value editing in the song view. It maps a screen x to a character and then to
 * one of six song columns, and starts drags on song fields or on the extra page's tempo. Values
 * are written back through seq::poseChampChanson. clicChanson stores the drag start in
 * glisseChansonDepart and glisseEcranMode, and glisseChanson reads both on each drag step.
 */
#include "PlaqueEditor.h"

#include "processor/InterfacePlaque.h"
#include "sequencer/edition/EditionsMotif.h"
#include "ui/ecran/TexteEcran.h"

namespace ulvex::ui::plaque
{

namespace
{
// Column c starts at character kDebuts[c], so the first column begins at character 3.
constexpr int kDebuts[6] = {3, 7, 11, 15, 18, 21}; // the song row's columns, in characters
constexpr int kBpmAucun = 29;                      // the extra page's tempo below 30 means none
} // namespace

int PlaqueEditor::colonneSousX(int x) const
{
    const int character = colonneCaractere(x);
    int column = -1;
    for (int c = 0; c < 6; ++c)
        if (character >= kDebuts[c]) column = c;
    return column;
}

void PlaqueEditor::songCran(int row, int column, int delta)
{
    auto& song = proc.getSong();
    seq::ChampChanson champ;
    if (!seq::champChanson(song, row, column, champ)) return;
    // Limits on the value are left to poseChampChanson; a field that champChanson rejects is left
    // untouched.
    seq::poseChampChanson(song, row, column, champ.valeur + delta);
}

void PlaqueEditor::songDepuisValeur(float value)
{
    auto& song = proc.getSong();
    seq::ChampChanson champ;
    // The row is clamped into the song's rows, and is 0 when the song is empty.
    const int row = juce::jlimit(0, std::max(0, (int)song.count - 1), modes.songRow);
    if (!seq::champChanson(song, row, modes.songColumn, champ)) return;
    // Maps 0..1 linearly onto the field's range: bas 0, haut 10 and value 0.46 give 0 + round(4.6)
    // = 5.
    seq::poseChampChanson(
        song, row, modes.songColumn,
        champ.bas + (int)std::lround(juce::jlimit(0.0f, 1.0f, value) * (float)(champ.haut - champ.bas)));
}

bool PlaqueEditor::clicChanson(juce::Point<int> cell, const juce::MouseEvent& e)
{
    auto& song = proc.getSong();
    if (modes.songExtra)
    {
        auto& r = song.rows[(size_t)juce::jlimit(0, seq::kSongRows - 1, modes.songRow)];
        const int character = colonneCaractere(cell.x);
        // The mute toggles sit at characters 5 to 10: character 5 flips track bit 0 and character
        // 10 flips bit 5.
        if (cell.y >= 19 && cell.y <= 26 && character >= 5 && character <= 10)
            r.mutes = (uint8_t)(r.mutes ^ (1u << (character - 5)));
        else if (cell.y >= 29 && cell.y <= 36)
        {
            glisseEcranMode = GlisseEcran::bpmChanson;
            // A row with no tempo of its own starts the drag at kBpmAucun.
            glisseChansonDepart = r.bpm > 0 ? r.bpm : kBpmAucun;
        }
        else if (cell.y >= 50 && character >= 13)
        {
            modes.songExtra = false;
            flashMessage("EDIT SONG");
        }
        return true;
    }
    const int line = (cell.y - 12) / 7;
    if (cell.y < 12 || line < 0 || line > 6) return false;
    const int row = modes.songScroll + line;
    if (row >= song.count) return false;
    modes.songRow = row;
    const int column = colonneSousX(cell.x);
    if (column < 0) return true;
    modes.songColumn = column;
    // Column 5 of a row that has a pattern opens the extra page instead of starting a drag.
    if (column == 5 && song.rows[(size_t)row].motif >= 0)
    {
        modes.songExtra = true;
        flashMessage("SONG EXTRA");
        return true;
    }
    seq::ChampChanson champ;
    if (seq::champChanson(song, row, column, champ))
    {
        glisseEcranMode = GlisseEcran::chanson;
        glisseChansonDepart = champ.valeur;
    }
    juce::ignoreUnused(e);
    return true;
}

void PlaqueEditor::glisseChanson(float rows, bool fin)
{
    auto& song = proc.getSong();
    // The rows moved are divided by 3, or by 12 when fin is set, and truncated toward zero: 7.5
    // rows gives 2.
    const int delta = (int)(rows / (fin ? 12.0f : 3.0f));
    if (glisseEcranMode == GlisseEcran::bpmChanson)
    {
        auto& r = song.rows[(size_t)juce::jlimit(0, seq::kSongRows - 1, modes.songRow)];
        const int bpm = juce::jlimit(kBpmAucun, 300, glisseChansonDepart + delta);
        // The lowest value, kBpmAucun, is stored as 0, meaning the row has no tempo of its own.
        r.bpm = (int16_t)(bpm == kBpmAucun ? 0 : bpm);
        return;
    }
    seq::poseChampChanson(song, modes.songRow, modes.songColumn, glisseChansonDepart + delta);
}

int PlaqueEditor::colonneCaractere(int x) const
{
    // The row text starts at x 6 and advances as the screen draws it.
    const auto& e = current->ecran;
    // Uses the screen's measured width of 40 characters when it is available, and otherwise 4 px
    // per character: x 50 gives character 11.
    const float advance = e.enregistre ? (float)e.largeurVecteur(40, 1) / 40.0f : 4.0f;
    return (int)std::floor((float)(x - 6) / advance);
}

} // namespace ulvex::ui::plaque
