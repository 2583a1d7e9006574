/*
 * Provides the song list's row menu and keeps the selected row on screen. cadreChanson clamps the
 * row to the song and moves a seven-row scroll window so that the row stays inside it.
 * construitMenuSong builds the menu for one row, and actionSong runs the chosen id on that row and
 * then calls cadreChanson and refreshes.
 */
#include "PlaqueEditor.h"

#include "processor/InterfacePlaque.h"
#include "ui/ecran/Pages.h"

namespace ulvex::ui::plaque
{

namespace
{
constexpr int kLignesVisibles = 7;
} // namespace

void PlaqueEditor::cadreChanson()
{
    // An empty song counts as one row, so the clamp range never turns upside down.
    const int count = std::max(1, (int)proc.getSong().count);
    modes.songRow = juce::jlimit(0, count - 1, modes.songRow);
    // The scroll must lie between the row minus six and the row itself. Example: row 10 with
    // scroll 2 becomes scroll 4, which shows rows 4 to 10.
    modes.songScroll =
        juce::jlimit(std::max(0, modes.songRow - kLignesVisibles + 1), modes.songRow, modes.songScroll);
}

juce::PopupMenu PlaqueEditor::construitMenuSong(int row) const
{
    const auto& song = proc.getSong();
    row = juce::jlimit(0, std::max(0, (int)song.count - 1), row);
    // Insert and Duplicate are greyed out once the song holds kSongRows rows.
    const bool place = song.count < seq::kSongRows;
    juce::PopupMenu menu;
    menu.addSectionHeader("ROW " + juce::String(row) + "  " + songRowText(song, row));
    menu.addItem(600, "Insert above", place);
    menu.addItem(601, "Insert below", place);
    menu.addItem(602, "Duplicate", place);
    menu.addItem(603, "Delete", song.count > 1);
    menu.addItem(604, "Play from here");
    return menu;
}

void PlaqueEditor::actionSong(int id, int row)
{
    const auto& song = proc.getSong();
    modes.songRow = row = juce::jlimit(0, std::max(0, (int)song.count - 1), row);
    switch (id)
    {
    case 600:
    case 601:
    {
        const auto refus = proc.insereLigneChanson(id == 600 ? row : row + 1);
        // An empty refus means the processor accepted; only then does Insert below move the
        // selection onto the new row.
        if (refus.isEmpty() && id == 601) ++modes.songRow;
        flashMessage(refus.isNotEmpty() ? refus : juce::String("ROW +"));
        break;
    }
    case 602:
    {
        const auto refus = proc.dupliqueLigneChanson(row);
        if (refus.isEmpty()) ++modes.songRow;
        flashMessage(refus.isNotEmpty() ? refus : juce::String("DUP ROW"));
        break;
    }
    case 603:
        // retireLigneChanson returning false flashes "LAST ROW"; the menu already greys out Delete
        // when one row is left.
        flashMessage(proc.retireLigneChanson(row) ? "DEL ROW" : "LAST ROW");
        break;
    case 604:
        proc.joueChansonDepuis(row);
        flashMessage("PLAY " + juce::String(row));
        break;
    default:
        break;
    }
    cadreChanson();
    rafraichir();
}

} // namespace ulvex::ui::plaque
