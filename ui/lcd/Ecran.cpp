/*
 * Draws the screen into a fixed grid of kLargeur by kHauteur cells, each holding an ink. When
 * enregistrable() allows, drawing calls are also logged as Traces so they can be painted smooth at
 * any scale. efface starts each frame by clearing cells, coverage, knobs and traces. pose marks a
 * cell covered while profondeur is positive, and blit skips covered cells, leaving them to their
 * traces. peintEcran copies the weight settings onto the Ecran, blits the uncovered cells, then
 * draws the traces over them; zoneChangee compares two frames to bound what must be repainted.
 */
#include "Ecran.h"

#include "BinaryData.h"

#include <cmath>
#include <cstdlib>

namespace ulvex::lcd
{

const Couleurs kEcranNeufNoir{juce::Colour(0xFFFFFFD8), juce::Colour(0xFF000000), juce::Colour(0xFF6A6A55)};
const Couleurs kEcranNeufGris{juce::Colour(0xFFF3F3EF), juce::Colour(0xFF1B1D1C), juce::Colour(0xFF6C706C)};

namespace
{
// A glyph of the raster font: its character and five row masks, the top row first.
struct Glyphe
{
    char code;
    uint8_t rows[5];
};

// A 3 x 5 font; bit 4 is the left column.
constexpr Glyphe kPolice[] = {
    {'%', {5, 1, 2, 4, 5}}, {'*', {0, 5, 2, 5, 0}}, {'+', {0, 2, 7, 2, 0}}, {'-', {0, 0, 7, 0, 0}},
    {'.', {0, 0, 0, 0, 2}}, {'/', {1, 1, 2, 4, 4}}, {'0', {7, 5, 5, 5, 7}}, {'1', {6, 2, 2, 2, 7}},
    {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 1}},
    {':', {0, 2, 0, 2, 0}}, {'<', {1, 2, 4, 2, 1}}, {'>', {4, 6, 7, 6, 4}}, {'A', {7, 5, 7, 5, 5}},
    {'B', {7, 5, 7, 5, 7}}, {'C', {7, 5, 4, 5, 7}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 7, 4, 7}},
    {'F', {7, 4, 7, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}},
    {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 5, 5, 5}},
    {'N', {6, 5, 5, 5, 5}}, {'O', {7, 5, 5, 5, 7}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 5, 3}},
    {'R', {7, 5, 6, 5, 5}}, {'S', {7, 4, 7, 1, 7}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
    {'V', {5, 5, 5, 5, 6}}, {'W', {5, 5, 5, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 7, 1, 7}},
    {'Z', {7, 1, 2, 4, 7}},
};

// Maps a character to its glyph rows through slots indexed by code minus 37, so the 54 slots run
// from '%' to 'Z'. Characters without a glyph keep a null slot.
struct Table
{
    std::array<const uint8_t*, 54> slots{};
    Table()
    {
        for (const auto& g : kPolice)
            slots[(size_t)(g.code - 37)] = g.rows;
    }
};

// The knob ring, 11 x 11.
constexpr const char* kAnneau[11] = {"....###....", "..##...##..", ".#.......#.", ".#.......#.",
                                     "#.........#", "#.........#", "#.........#", ".#.......#.",
                                     ".#.......#.", "..##...##..", "....###...."};

float capHeight(int size)
{
    // Every size from 2 up gets the same vector height, unlike the raster glyph, which keeps
    // growing with size.
    return size >= 2 ? 7.4f : 3.3f;
}

float epaisseur(float gras)
{
    // Maps the weight to a stroke factor: gras 1 gives 1, 3 gives 2, and the default 2.5 gives
    // 1.75.
    return (gras - 1.0f) * 0.5f + 1.0f;
}
} // namespace

const uint8_t* glypheDe(juce::juce_wchar code)
{
    // The table is built on the first call; codes outside 37 to 90 return null without indexing
    // it.
    static const Table table;
    if (code < 37 || code > 90) return nullptr;
    return table.slots[(size_t)(code - 37)];
}

int Ecran::largeurVecteur(int n, int size) const
{
    constexpr double kLigneParEm = 1.32; // ascent + descent of the typeface, in em
    const double grown = std::max(1.0, (double)txt / kLigneParEm);
    // The width counts 0.6 of the font height per character; dessineTexte uses the same cap/0.73
    // height. With n 3, size 1 and txt 1.5: 3 x 0.6 x 3.3 / 0.73 x 1.136 rounds to 9 cells.
    return (int)std::lround((double)n * 0.6 * capHeight(size) / 0.73 * grown);
}

void Ecran::efface()
{
    // Besides clearing, the weights go back to 1 and enregistre is set, which stops blit before
    // its smooth knob pass.
    pixels.fill(0);
    couverture.fill(0);
    potards = {};
    nbPotards = 0;
    gras = txt = 1.0f;
    traces.clear();
    profondeur = 0;
    enregistre = true;
}

void Ecran::ajoute(Trace t)
{
    traces.push_back(std::move(t));
}

void Ecran::pose(int x, int y, uint8_t ink)
{
    // Writes off the grid are dropped silently, so callers may draw partly off screen.
    if (x < 0 || x >= kLargeur || y < 0 || y >= kHauteur) return;
    const auto i = (size_t)(x + kLargeur * y);
    pixels[i] = ink;
    // A cell written while profondeur is zero is uncovered again, so the last writer decides
    // whether blit shows it.
    couverture[i] = profondeur > 0 ? 1 : 0;
}

void Ecran::glyphe(int x, int y, juce::juce_wchar code, uint8_t ink, int size)
{
    const uint8_t* rows = glypheDe(code);
    // Characters without a glyph, blanks included, and sizes below 1 draw nothing.
    if (rows == nullptr || size < 1) return;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            if (rows[r] & (4 >> c))
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx)
                        pose(x + c * size + dx, y + r * size + dy, ink);
}

int Ecran::texte(int x, int y, const juce::String& text, uint8_t ink, int size)
{
    const auto upper = text.toUpperCase();
    const int n = upper.length();
    // One trace covers the whole upper-cased string, anchored left at x; empty text records
    // nothing.
    const bool records = enregistrable() && n > 0;
    if (records)
    {
        Trace t;
        t.type = Trace::kTexte;
        t.x = (float)x;
        t.y = (float)y;
        t.ink = ink;
        t.text = upper;
        t.size = size;
        t.anchor = kGauche;
        ajoute(t);
    }
    {
        Dedans d(*this);
        int cx = x;
        for (auto c : upper)
        {
            glyphe(cx, y, c, ink, size);
            // Each character advances four cells per size unit: three glyph columns and one gap.
            cx += 4 * size;
        }
    }
    // The width follows what will be seen: the vector estimate when the text was recorded, the
    // raster width otherwise.
    return records ? largeurVecteur(n, size) : largeurRaster(n, size);
}

void Ecran::texteDans(int x, int y, const juce::String& text, uint8_t ink, int boxX, int boxW, Ancre anchor,
                      int size)
{
    if (enregistrable() && text.isNotEmpty())
    {
        Trace t;
        t.type = Trace::kTexte;
        // The trace is anchored on the box's left, centre or right edge, while the raster copy
        // below is still drawn from x.
        t.x = (float)(anchor == kGauche ? boxX : anchor == kCentre ? boxX + boxW / 2.0f : boxX + boxW);
        t.y = (float)y;
        t.ink = ink;
        t.text = text.toUpperCase();
        t.size = size;
        t.anchor = anchor;
        ajoute(t);
    }
    Dedans d(*this);
    texte(x, y, text, ink, size);
}

void Ecran::traitH(int x, int y, int length, uint8_t ink, int step)
{
    if (length <= 0) return;
    // A step below 1 counts as 1; step 2 lights every other cell, and dessineTraces paints that as
    // a thinner, fainter line.
    step = std::max(1, step);
    if (enregistrable())
        ajoute({Trace::kTraitH, (float)x, (float)y, (float)length, 1.0f, ink, step, {}, 1, kGauche});
    Dedans d(*this);
    for (int k = 0; k < length; k += step)
        pose(x + k, y, ink);
}

void Ecran::traitV(int x, int y, int length, uint8_t ink, int step)
{
    if (length <= 0) return;
    step = std::max(1, step);
    if (enregistrable())
        ajoute({Trace::kTraitV, (float)x, (float)y, 1.0f, (float)length, ink, step, {}, 1, kGauche});
    Dedans d(*this);
    for (int k = 0; k < length; k += step)
        pose(x, y + k, ink);
}

void Ecran::rect(int x, int y, int w, int h, uint8_t ink)
{
    // Empty or negative sizes draw and record nothing; the loops below clip to the grid.
    if (w <= 0 || h <= 0) return;
    if (enregistrable())
        ajoute({Trace::kRect, (float)x, (float)y, (float)w, (float)h, ink, 1, {}, 1, kGauche});
    Dedans d(*this);
    for (int j = std::max(0, y); j < std::min(kHauteur, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(kLargeur, x + w); ++i)
            pose(i, j, ink);
}

void Ecran::cadre(int x, int y, int w, int h, uint8_t ink)
{
    if (w <= 0 || h <= 0) return;
    if (enregistrable())
        ajoute({Trace::kCadre, (float)x, (float)y, (float)w, (float)h, ink, 1, {}, 1, kGauche});
    Dedans d(*this);
    // pose clips each border cell, so a frame partly off screen keeps its visible edges.
    for (int i = x; i < x + w; ++i)
    {
        pose(i, y, ink);
        pose(i, y + h - 1, ink);
    }
    for (int j = y; j < y + h; ++j)
    {
        pose(x, j, ink);
        pose(x + w - 1, j, ink);
    }
}

void Ecran::anneau(int cx, int cy, uint8_t ink)
{
    if (enregistrable()) ajoute({Trace::kAnneau, (float)cx, (float)cy, 0, 0, ink, 1, {}, 1, kGauche});
    Dedans d(*this);
    // The offset of 5 centres the 11 by 11 kAnneau mask on (cx, cy).
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c)
            if (kAnneau[r][c] == '#') pose(cx + c - 5, cy + r - 5, ink);
}

void Ecran::aiguille(int cx, int cy, float angle, uint8_t ink)
{
    if (enregistrable()) ajoute({Trace::kAiguille, (float)cx, (float)cy, angle, 0, ink, 1, {}, 1, kGauche});
    Dedans d(*this);
    const float c = std::cos(angle), s = std::sin(angle);
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
        {
            // Each cell is rotated into the needle's frame: along is its distance in the angle's
            // direction, and across its distance from the needle line. At angle 0 this lights dx 1
            // to 4 on the centre row; dx 1, dy 1 has across 1 and stays dark.
            const float along = (float)dx * c + (float)dy * s;
            const float across = std::abs(-(float)dx * s + (float)dy * c);
            if (along >= 1.0f && along <= 4.2f && across <= 0.8f) pose(cx + dx, cy + dy, ink);
        }
}

void Ecran::potard(int cx, int cy, float angle, uint8_t ink, bool small)
{
    if (enregistrable())
    {
        // The recorded ring and needle are centred two cells above cy, the raster ones at cy.
        ajoute({Trace::kAnneau, (float)cx, (float)(cy - 2), 0, 0, ink, 1, {}, 1, kGauche});
        ajoute({Trace::kAiguille, (float)cx, (float)(cy - 2), angle, 0, ink, 1, {}, 1, kGauche});
    }
    {
        Dedans d(*this);
        anneau(cx, cy, ink);
        // A single dot eight rows above the centre, matching the dot blit draws smooth.
        pose(cx, cy - 8, ink);
        aiguille(cx, cy, angle, ink);
    }
    // The knob's own cells never show as raster: the painter draws it smooth.
    for (int dy = -5; dy <= 5; ++dy)
        for (int dx = -5; dx <= 5; ++dx)
        {
            const int x = cx + dx, y = cy + dy;
            // Any cell of the square holding this ink is covered, including cells of that ink
            // drawn there earlier by other calls.
            if (x >= 0 && x < kLargeur && y >= 0 && y < kHauteur && at(x, y) == ink)
                couverture[(size_t)(x + kLargeur * y)] = 1;
        }
    if (cx >= 0 && cx < kLargeur && cy - 8 >= 0 && cy - 8 < kHauteur)
        couverture[(size_t)(cx + kLargeur * (cy - 8))] = 1;
    // Knobs beyond kMaxPotards in a frame are not stored for blit.
    if (nbPotards < kMaxPotards) potards[(size_t)nbPotards++] = {cx, cy, angle, small};
}

void colonneNiveau(Ecran& e, bool highlighted, float level)
{
    // A fixed column from x 30 to 48: divider, LEV label, dotted rule, ticks every three rows from
    // 11 to 29, and a bar.
    e.traitV(30, 1, 30, kPlein, 1);
    if (highlighted)
    {
        const int w = Ecran::largeurRaster(3, 1) + 2; // the raster label and a cell either side
        e.rect(32, 1, w, 7, kPlein);
        // The label is drawn in background ink on a filled box, and dessineTraces paints that ink
        // in the background colour.
        e.texteDans(33, 2, "LEV", kFond, 32, w, kCentre, 1);
    }
    else
        e.texte(33, 2, "LEV", kPlein, 1);
    e.traitH(31, 8, 17, kPale, 2);
    for (int y = 11; y <= 29; y += 3)
    {
        e.rect(33, y, 2, 1, kPale);
        e.rect(43, y, 2, 1, kPale);
    }
    // The level is clamped to 0..1 and grows up from row 29 by at most 19 cells: 0.5 rounds to 10
    // cells, rows 20 to 29.
    const int b = (int)std::lround(std::clamp(level, 0.0f, 1.0f) * 19.0f);
    if (b > 0) e.rect(37, 30 - b, 4, b, kPlein);
}

void Ecran::blit(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour full, juce::Colour dim,
                 float snap, juce::Colour background, float hairline) const
{
    // A near-zero snap is treated as 1 so the rounding below never divides by almost nothing.
    if (snap <= 0.01f) snap = 1.0f;
    const float cw = area.getWidth() / kLargeur, ch = area.getHeight() / kHauteur;
    // Edges are rounded to multiples of 1/snap; with snap set to the display scale, cell
    // boundaries fall on whole device pixels.
    auto snapped = [snap](float v) { return std::round(v * snap) / snap; };
    // The inset shrinks lit shapes at their outer edges: gras 1 gives half a hairline and gras 2
    // none. Above 2 it turns negative and fattens them, so gras 3 with hairline 1 gives -0.5.
    const float inset = (2.0f - gras) * hairline * 0.5f;
    auto lit = [this](int x, int y)
    { return x >= 0 && x < kLargeur && y >= 0 && y < kHauteur && at(x, y) != 0; };
    for (int y = 0; y < kHauteur; ++y)
        for (int x = 0; x < kLargeur; ++x)
        {
            const uint8_t ink = at(x, y);
            if (ink == 0 || couverte(x, y)) continue;
            const juce::Colour colour = ink == kPlein ? full : dim;
            float left = snapped(area.getX() + (float)x * cw),
                  right = snapped(area.getX() + (float)(x + 1) * cw);
            float top = snapped(area.getY() + (float)y * ch),
                  bottom = snapped(area.getY() + (float)(y + 1) * ch);
            const bool litRight = lit(x + 1, y), litBelow = lit(x, y + 1);
            // Only edges facing an unlit neighbour move, so adjacent lit cells stay joined into
            // one shape.
            if (!lit(x - 1, y)) left += inset;
            if (!litRight) right -= inset;
            if (!lit(x, y - 1)) top += inset;
            if (!litBelow) bottom -= inset;
            // The whole cell first gets a tint 10% toward the background. The solid fill then
            // stops inset short of a lit right or lower neighbour, leaving a thin tinted seam
            // between cells.
            g.setColour(colour.interpolatedWith(background, 0.1f));
            g.fillRect(juce::Rectangle<float>::leftTopRightBottom(left, top, right, bottom));
            g.setColour(colour);
            g.fillRect(juce::Rectangle<float>::leftTopRightBottom(
                left, top, right - (litRight ? inset : 0.0f), bottom - (litBelow ? inset : 0.0f)));
        }
    // Smooth knobs are drawn here only when enregistre is false.
    if (enregistre) return;
    const float m = std::min(cw, ch);
    g.setColour(full);
    for (int k = 0; k < nbPotards; ++k)
    {
        const auto& p = potards[(size_t)k];
        // Small knobs are scaled by 0.76 and lifted three cells. Sizes use the smaller cell
        // dimension so the ring stays round.
        const float s = p.small ? 0.76f : 1.0f;
        const float cx = area.getX() + ((float)p.x + 0.5f) * cw;
        const float cy = area.getY() + ((float)p.y + 0.5f) * ch - (p.small ? 3.0f * ch : 0.0f);
        const float r = 4.6f * m * s;
        g.drawEllipse(cx - r, cy - r, 2 * r, 2 * r, 0.75f * m);
        juce::Path needle;
        needle.startNewSubPath(cx + 0.9f * m * s * std::cos(p.angle), cy + 0.9f * m * s * std::sin(p.angle));
        needle.lineTo(cx + 3.8f * m * s * std::cos(p.angle), cy + 3.8f * m * s * std::sin(p.angle));
        g.strokePath(needle, juce::PathStrokeType(epaisseur(gras) * 0.95f * m, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
        const float dot = 0.8f * m;
        // The top dot sits eight cells above the centre, or 5.6 for small knobs.
        const float dy = (p.small ? 5.6f : 8.0f) * ch;
        g.fillEllipse(cx - dot / 2, cy - dy - dot / 2, dot, dot);
    }
}

namespace
{
// Where the screen's cells lie in the area painted.
struct Cellules
{
    // The origin of the grid and the size of one cell, in the painted area's units.
    float ox, oy, cw, ch;
};

// A knob's needle from near its centre to its ring, at the angle the trace holds in w.
void dessineAiguille(juce::Graphics& g, const Trace& tr, Cellules c, float t)
{
    const float cx = c.ox + (tr.x + 0.5f) * c.cw, cy = c.oy + (tr.y + 0.5f) * c.ch;
    const float cosinus = std::cos(tr.w), sinus = std::sin(tr.w);
    juce::Path p;
    // Each axis uses its own cell size, so with non-square cells the needle's length varies with
    // its angle.
    p.startNewSubPath(cx + 0.6f * cosinus * c.cw, cy + 0.6f * sinus * c.ch);
    p.lineTo(cx + 3.9f * cosinus * c.cw, cy + 3.9f * sinus * c.ch);
    g.strokePath(
        p, juce::PathStrokeType(1.15f * t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A vector text of capitals `cap` pixels tall, anchored as the trace says.
void dessineTexte(juce::Graphics& g, const Trace& tr, Cellules c, float cap,
                  const juce::Typeface::Ptr& typeface)
{
    // Without a typeface, a bold default monospaced font is used.
    juce::Font font = typeface != nullptr
                          ? juce::Font(typeface)
                          : juce::Font(juce::Font::getDefaultMonospacedFontName(), 10.0f, juce::Font::bold);
    // The height is set so capitals measure cap, the same 0.73 ratio largeurVecteur divides by.
    font.setHeight(cap / 0.73f);
    const float width = font.getStringWidthFloat(tr.text);
    float left = c.ox + tr.x * c.cw;
    if (tr.anchor == kCentre) left -= width / 2;
    if (tr.anchor == kDroite) left -= width;
    // The baseline lies at the raster glyph's vertical middle (2.5 rows per size unit) plus half a
    // capital, which centres the capitals there.
    const float baseline = c.oy + (tr.y + 2.5f * (float)tr.size) * c.ch + cap / 2;
    g.setFont(font);
    g.drawSingleLineText(tr.text, (int)std::lround(left), (int)std::lround(baseline));
}
} // namespace

void Ecran::dessineTraces(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour full, juce::Colour dim,
                          juce::Colour background, juce::Typeface::Ptr typeface) const
{
    const float cw = area.getWidth() / kLargeur, ch = area.getHeight() / kHauteur;
    const float ox = area.getX(), oy = area.getY();
    // The stroke grows with gras: at the default 2.5 it is 1.75 x 0.42 = 0.735 of a cell width.
    const float t = epaisseur(gras) * 0.42f * cw;
    for (const auto& tr : traces)
    {
        // Trace types after kTexte are not painted here.
        if (tr.type > Trace::kTexte) continue;
        // Ink other than kPlein and kPale, such as kFond text on a highlight box, paints in the
        // background colour.
        juce::Colour colour = tr.ink == kPlein ? full : tr.ink == kPale ? dim : background;
        switch (tr.type)
        {
        case Trace::kRect:
            g.setColour(colour);
            g.fillRect(ox + tr.x * cw, oy + tr.y * ch, tr.w * cw, tr.h * ch);
            break;
        case Trace::kCadre:
        {
            g.setColour(colour);
            // Frames are stroked through the centres of their edge cells: w cells span w - 1 cell
            // widths plus one stroke, starting half a cell in less half the stroke.
            const float w = std::max(0.0f, (tr.w - 1) * cw + t), h = std::max(0.0f, (tr.h - 1) * ch + t);
            g.drawRect(juce::Rectangle<float>(ox + (tr.x + 0.5f) * cw - t / 2,
                                              oy + (tr.y + 0.5f) * ch - t / 2, w, h),
                       t);
            break;
        }
        case Trace::kTraitH:
        case Trace::kTraitV:
        {
            float u = t;
            // Dotted lines (step 2 and above) are painted continuous, at 75% alpha and about half
            // the thickness.
            if (tr.step >= 2)
            {
                colour = colour.withMultipliedAlpha(0.75f);
                u = epaisseur(gras) * 0.22f * cw;
            }
            g.setColour(colour);
            if (tr.type == Trace::kTraitH)
                g.fillRect(ox + tr.x * cw, oy + (tr.y + 0.5f) * ch - u / 2, tr.w * cw, u);
            else
                g.fillRect(ox + (tr.x + 0.5f) * cw - u / 2, oy + tr.y * ch, u, tr.h * ch);
            break;
        }
        case Trace::kAnneau:
        {
            g.setColour(colour);
            const float cx = ox + (tr.x + 0.5f) * cw, cy = oy + (tr.y + 0.5f) * ch, r = 4.6f * cw;
            // The ring's stroke is fixed at 0.42 of a cell and ignores gras.
            g.drawEllipse(cx - r, cy - r, 2 * r, 2 * r, 0.42f * cw);
            break;
        }
        case Trace::kAiguille:
            g.setColour(colour);
            dessineAiguille(g, tr, {ox, oy, cw, ch}, t);
            break;
        case Trace::kTexte:
            g.setColour(colour);
            dessineTexte(g, tr, {ox, oy, cw, ch}, capHeight(tr.size) * ch * txt, typeface);
            break;
        default:
            break;
        }
    }
}

Reglages Reglages::depuis(const juce::String& gras, const juce::String& pix, const juce::String& txt)
{
    Reglages r;
    auto read = [](const juce::String& text, float fallback, float lo, float hi)
    { return text.trim().isEmpty() ? fallback : std::clamp(text.trim().getFloatValue(), lo, hi); };
    // Blank input keeps the default; other text is parsed and clamped, so unparsable text reads as
    // 0 and takes the lower bound: gras "abc" gives 1.
    r.gras = read(gras, 2.5f, 1.0f, 6.0f);
    r.pix = read(pix, 0.0f, 0.0f, 8.0f);
    r.txt = read(txt, 1.5f, 0.8f, 2.0f);
    return r;
}

Reglages Reglages::depuisEnvironnement()
{
    auto env = [](const char* name) { return juce::SystemStats::getEnvironmentVariable(name, {}); };
    // Unset variables come back empty and so give the defaults.
    return depuis(env("ULVEX_GRAS"), env("ULVEX_PIX"), env("ULVEX_TXT"));
}

juce::Typeface::Ptr typefaceEcran()
{
    // Loaded once from the embedded font data and shared by every caller.
    static juce::Typeface::Ptr shared = juce::Typeface::createSystemTypefaceFor(
        BinaryData::jetbrainsmono700_ttf, BinaryData::jetbrainsmono700_ttfSize);
    return shared;
}

juce::Rectangle<float> zoneDesCellules(juce::Rectangle<float> display)
{
    // Displays at least 401 wide use their whole area less a margin of 4. Narrower ones get a
    // fixed 352 by 176 grid centred, whatever their size.
    return display.getWidth() >= 401.0f
               ? display.reduced(4.0f)
               : juce::Rectangle<float>(352.0f, 176.0f).withCentre(display.getCentre());
}

juce::Rectangle<float> zoneChangee(const Ecran& avant, const Ecran& apres, juce::Rectangle<float> display)
{
    // Starts as an inverted box so the first change sets all four bounds.
    int x0 = kLargeur, y0 = kHauteur, x1 = -1, y1 = -1;
    auto inclut = [&](int ax, int ay, int bx, int by)
    {
        x0 = std::min(x0, ax);
        y0 = std::min(y0, ay);
        x1 = std::max(x1, bx);
        y1 = std::max(y1, by);
    };
    for (int y = 0; y < kHauteur; ++y)
        for (int x = 0; x < kLargeur; ++x)
            if (avant.pixels[(size_t)(y * kLargeur + x)] != apres.pixels[(size_t)(y * kLargeur + x)])
                inclut(x, y, x, y);
    // What is drawn smooth reaches past its raster (type is wider than its cells) or moves where
    // its raster stays (a needle turning by less than a cell): every trace that differs counts
    // with its whole extent.
    auto boite = [&](const Ecran& e, const Trace& t)
    {
        const int x = (int)std::floor(t.x), y = (int)std::floor(t.y);
        switch (t.type)
        {
        case Trace::kAnneau:
        case Trace::kAiguille:
            // Rings and needles count with a 13-cell square around their centre, wider than their
            // 11-cell raster.
            return inclut(x - 6, y - 6, x + 6, y + 6);
        case Trace::kTexte:
        {
            const int n = t.text.length();
            const int w = std::max(e.largeurVecteur(n, t.size), Ecran::largeurRaster(n, t.size));
            const int left = t.anchor == kGauche ? x : t.anchor == kCentre ? x - w / 2 - 1 : x - w;
            // Text takes the wider of the two width estimates, and a height of 8 cells per size
            // unit, more when txt exceeds 1, starting half that above y.
            const int h = (int)std::ceil(8.0f * (float)t.size * std::max(1.0f, e.txt));
            return inclut(left, y - h / 2, left + w + 1, y + h);
        }
        default:
            // Rects, frames and lines count their w by h extent from their corner.
            return inclut(x, y, x + (int)std::ceil(t.w), y + (int)std::ceil(t.h));
        }
    };
    auto pareilles = [](const Trace& a, const Trace& b)
    {
        return a.type == b.type && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.ink == b.ink &&
               a.step == b.step && a.size == b.size && a.anchor == b.anchor && a.text == b.text;
    };
    // Traces are compared slot by slot only when both frames have the same count; otherwise every
    // trace of both frames counts.
    const size_t communes = avant.traces.size() == apres.traces.size() ? avant.traces.size() : 0;
    for (size_t i = 0; i < std::max(avant.traces.size(), apres.traces.size()); ++i)
    {
        if (i < communes && pareilles(avant.traces[i], apres.traces[i])) continue;
        // Both old and new extents are included, so what vanished is erased and what appeared is
        // drawn.
        if (i < avant.traces.size()) boite(avant, avant.traces[i]);
        if (i < apres.traces.size()) boite(apres, apres.traces[i]);
    }
    // No changed cell or trace gives an empty rectangle: nothing to repaint.
    if (x1 < 0) return {};
    constexpr int kMarge = 2; // cells: type and needles drawn smooth reach past their raster
    const auto zone = zoneDesCellules(display);
    const float cw = zone.getWidth() / (float)kLargeur, ch = zone.getHeight() / (float)kHauteur;
    // Cells are converted through zoneDesCellules, the mapping peintEcran paints with, and the
    // result is clipped to the display.
    return juce::Rectangle<float>::leftTopRightBottom(
               zone.getX() + (float)(x0 - kMarge) * cw, zone.getY() + (float)(y0 - kMarge) * ch,
               zone.getX() + (float)(x1 + 1 + kMarge) * cw, zone.getY() + (float)(y1 + 1 + kMarge) * ch)
        .getIntersection(display);
}

void peintEcran(juce::Graphics& g, juce::Rectangle<float> display, Ecran& e, const Couleurs& c,
                const Reglages& r, float scale, float physicalScale)
{
    g.setColour(c.fond);
    g.fillRect(display);
    // A radial gradient from clear at the centre to 10% black at the corner darkens the edges.
    g.setGradientFill(juce::ColourGradient(juce::Colours::transparentBlack, display.getCentre(),
                                           juce::Colours::black.withAlpha(0.1f), display.getTopLeft(), true));
    g.fillRect(display);

    const auto area = zoneDesCellules(display);
    // The weights must be copied before blit and dessineTraces, which read them from the Ecran.
    e.gras = r.gras;
    e.txt = r.txt;
    // One device pixel in logical units, which sizes blit's insets.
    const float hairline = 1.0f / std::max(0.01f, physicalScale);
    if (r.pix > 1.0f && physicalScale > 0.01f)
    {
        // With pix above 1 the screen is drawn into an image where each pixel stands for pix
        // device pixels, then stretched with low-quality resampling so the blocks stay hard.
        // Example: a 352-wide area at physicalScale 2 and pix 4 gives a 176-wide image.
        const float k = physicalScale / r.pix;
        // Neither image side goes below 8 pixels.
        const int w = std::max(8, (int)std::lround(area.getWidth() * k));
        const int h = std::max(8, (int)std::lround(area.getHeight() * k));
        juce::Image image(juce::Image::ARGB, w, h, true);
        {
            juce::Graphics ig(image);
            const juce::Rectangle<float> local(0.0f, 0.0f, (float)w, (float)h);
            // Inside the image, snap and hairline are 1 because image pixels are the units being
            // filled.
            e.blit(ig, local, c.plein, c.pale, 1.0f, c.fond, 1.0f);
            e.dessineTraces(ig, local, c.plein, c.pale, c.fond, typefaceEcran());
        }
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g.drawImage(image, area);
        return;
    }
    // Otherwise the cells snap to the scale passed in and are drawn straight onto g.
    e.blit(g, area, c.plein, c.pale, scale, c.fond, hairline);
    e.dessineTraces(g, area, c.plein, c.pale, c.fond, typefaceEcran());
}

} // namespace ulvex::lcd
