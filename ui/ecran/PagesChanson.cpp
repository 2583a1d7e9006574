/*
 * Draws the song pages: a scrolling list of song rows with the edit cursor and the playing row,
 * and an extra page with one row's mutes and tempo. genreDe classifies each row from its motif and
 * cible fields, and both songRowText and the cursor logic depend on that kind. The list shows up
 * to seven rows from songScroll and stops at the song's count.
 */
#include "Pages.h"
#include "TexteEcran.h"

#include "processor/InterfacePlaque.h"

namespace ulvex::ui
{

using namespace lcd;

namespace
{
enum Genre
{
    kFin,
    kBoucle,
    kSaut,
    kArret,
    kMotif
};

// motif -2 ends the song and a non-negative motif plays that pattern. Any other row goes to cible:
// backward is a loop, to itself a halt, forward a jump.
Genre genreDe(const seq::Song& song, int row)
{
    const auto& r = song.rows[(size_t)row];
    if (r.motif == -2) return kFin;
    if (r.motif >= 0) return kMotif;
    if (r.cible < row) return kBoucle;
    return r.cible == row ? kArret : kSaut;
}

void enteteChanson(Ecran& e, const juce::String& titre)
{
    e.rect(1, 2, 126, 8, kPlein);
    centre(e, titre, 1, 127, 3, kFond);
}

// Whether the edit cursor may sit on a column of a row.
bool colonneVisible(const seq::Song& song, int row, int column)
{
    if (column == 0) return true;
    switch (genreDe(song, row))
    {
    case kMotif:
        return true;
    case kBoucle:
        return column == 1 || column == 2;
    case kSaut:
    case kArret:
        // Jump and halt rows expose their target column only when the song has at least two rows.
        return column == 1 && song.count >= 2;
    default:
        return false;
    }
}
} // namespace

// Pattern rows read like A03 x02 +00 00 -- M-: pattern 2 shows as A03, followed by repeats, signed
// transposition, start, length (-- when 0), and flags for mutes and tempo. A loop with 0 turns
// shows INF.
juce::String songRowText(const seq::Song& song, int row)
{
    row = juce::jlimit(0, seq::kSongRows - 1, row);
    const auto& r = song.rows[(size_t)row];
    juce::String s = deuxChiffres(row) + " ";
    switch (genreDe(song, row))
    {
    case kFin:
        return s + "END";
    case kBoucle:
        return s + "LOOP>" + deuxChiffres(r.cible) + (r.tours == 0 ? " INF" : " x" + deuxChiffres(r.tours));
    case kSaut:
        return s + "JUMP>" + deuxChiffres(r.cible);
    case kArret:
        return s + "HALT";
    default:
        break;
    }
    s << juce::String::charToString((juce::juce_wchar)('A' + r.motif / 16)) << deuxChiffres(r.motif % 16 + 1);
    s << " x" << deuxChiffres(r.tours);
    s << " " << (r.transp < 0 ? "-" : "+") << deuxChiffres(std::abs((int)r.transp));
    s << " " << deuxChiffres(r.depart);
    s << " " << (r.longueur == 0 ? juce::String("--") : deuxChiffres(r.longueur));
    s << " " << (r.mutes != 0 ? "M" : "-") << (r.bpm != 0 ? "B" : "-");
    return s;
}

void pageChanson(Ecran& e, const Contexte& c)
{
    const auto& song = c.p.getSong();
    const auto& m = c.modes;
    const int playing = c.p.getSequencer().currentRowShared.load();
    enteteChanson(e, "SONG " + deuxChiffres(m.songRow) + "/" + deuxChiffres(song.count) + "  PLAY " +
                         deuxChiffres(juce::jmax(0, playing)));
    // Character offset and width of each editable field in the row text, used to place the
    // underline under column songColumn.
    static constexpr int kStarts[6] = {3, 7, 11, 15, 18, 21};
    static constexpr int kWidths[6] = {3, 3, 3, 2, 2, 2};
    for (int line = 0; line < 7; ++line)
    {
        const int row = m.songScroll + line;
        if (row < 0 || row >= song.count) break;
        const int y = 13 + 7 * line;
        const auto text = songRowText(song, row);
        // The playing row is inverted only while song mode runs.
        if (c.p.vue.songMode.load() && row == playing)
        {
            e.rect(4, y - 1, 122, 7, kPlein);
            e.texte(6, y, text, kFond);
        }
        else
            e.texte(6, y, text, kPlein);
        if (row == m.songRow)
        {
            e.texte(1, y, ">", kPlein);
            const int col = juce::jlimit(0, 5, m.songColumn);
            // Under the field as the text is drawn: vector text has its own advance.
            auto largeur = [&e](int n)
            { return e.enregistre ? e.largeurVecteur(n, 1) : Ecran::largeurRaster(n, 1) + 1; };
            // The underline's x and length use the same width function as the text, so raster text
            // includes its one-pixel gap per character.
            if (colonneVisible(song, row, col))
                e.traitH(6 + largeur(kStarts[col]), y + 6, largeur(kWidths[col]) - 1, kPlein);
        }
    }
}

void pageChansonExtra(Ecran& e, const Contexte& c)
{
    const auto& song = c.p.getSong();
    const int row = juce::jlimit(0, seq::kSongRows - 1, c.modes.songRow);
    const auto& r = song.rows[(size_t)row];
    enteteChanson(e, "SONG EXTRA  ROW " + deuxChiffres(row));
    juce::String mutes = "MUTE ";
    for (int t = 0; t < kNumTracks; ++t)
        mutes << ((r.mutes >> t) & 1 ? juce::String("-") : juce::String(t + 1));
    e.texte(6, 20, mutes, kPlein);
    e.texte(6, 30, "BPM  " + (r.bpm > 0 ? juce::String(r.bpm) : juce::String("-")), kPlein);
    e.texte(6, 44, "STEP 1-6 : MUTE", kPale);
    e.texte(6, 51, "LEVEL : BPM  EXIT", kPale);
}

} // namespace ulvex::ui
