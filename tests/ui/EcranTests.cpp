/*
 * Tests the 128 x 64 cell display model: text raster and advances, clipping, lines, knobs, the
 * level column, environment settings, and how blit and dessineTraces paint cells and vector traces
 * into an image. Cells hold ink levels read back through at(); after efface() the drawing calls
 * also record traces, and couverture marks cells a trace covers so blit leaves them to the vector
 * pass. Images are 10 pixels a cell at 1280 x 640, which the pixel checks rely on.
 */
#include "ui/lcd/Ecran.h"

#include <gtest/gtest.h>

using namespace ulvex::lcd;

namespace
{
// Cells of a row as a string: '#' full, '+' dim, '.' off.
std::string row(const Ecran& e, int y, int from, int to)
{
    std::string s;
    for (int x = from; x < to; ++x)
        s += e.at(x, y) == kPlein ? '#' : e.at(x, y) == kPale ? '+' : '.';
    return s;
}

// The raster is blitted first and the traces drawn over it, on white, so unlit areas stay pure
// white and lit ones black.
juce::Image paint(const Ecran& e, int w, int h, float hairline = 1.0f)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    e.blit(g, {0.0f, 0.0f, (float)w, (float)h}, juce::Colours::black, juce::Colours::grey, 1.0f,
           juce::Colours::white, hairline);
    e.dessineTraces(g, {0.0f, 0.0f, (float)w, (float)h}, juce::Colours::black, juce::Colours::grey,
                    juce::Colours::white, nullptr);
    return image;
}
} // namespace

TEST(Ecran, TextRasterAndWidths)
{
    Ecran e;
    EXPECT_EQ(e.texte(0, 0, "", kPlein), 0);
    EXPECT_EQ(row(e, 0, 0, 10), "..........");
    EXPECT_EQ(e.texte(0, 0, "ab", kPlein), 7) << "upper-cased, 4 cells a character less the last gap";
    EXPECT_EQ(row(e, 0, 0, 8), "###.###.");
    EXPECT_EQ(row(e, 1, 0, 8), "#.#.#.#.");
    EXPECT_EQ(row(e, 4, 0, 8), "#.#.###.");
    // At size 2 one three-cell character is 6 wide, with no trailing gap.
    EXPECT_EQ(e.texte(0, 10, "1", kPlein, 2), 6);
    EXPECT_EQ(row(e, 10, 0, 6), "####..") << "size 2 doubles every cell";
    EXPECT_TRUE(e.traces.empty()) << "not recording";

    // A character without a glyph still takes its advance.
    Ecran f;
    // '?' has no glyph: cells 4 to 7 stay blank but it still advances 4, so B lands at 8 and the
    // width is 3 x 4 - 1 = 11.
    EXPECT_EQ(f.texte(0, 0, "A?B", kPlein), 11);
    EXPECT_EQ(row(f, 0, 4, 11), "....###");

    // Recording: one trace, the vector width, covered cells.
    Ecran r;
    r.efface();
    EXPECT_EQ(r.texte(10, 10, "ab", kPlein), 5); // round(2 x 0.6 x 3.3 / 0.73)
    ASSERT_EQ(r.traces.size(), 1u);
    EXPECT_EQ(r.traces[0].text, "AB");
    EXPECT_TRUE(r.couverte(10, 10));
    r.texteDans(20, 20, "x", kFond, 10, 30, kCentre);
    ASSERT_EQ(r.traces.size(), 2u) << "texteDans records once; its inner texte does not";
    EXPECT_EQ(r.traces[1].x, 25.0f);
    EXPECT_EQ(r.traces[1].anchor, kCentre);
}

TEST(Ecran, ClippingLinesAndKnobs)
{
    Ecran e;
    // A glyph at x 126 keeps only its first two columns.
    e.glyphe(126, 0, '0', kPlein, 1);
    EXPECT_EQ(row(e, 0, 124, 128), "..##");
    EXPECT_EQ(row(e, 1, 0, 3), "...") << "the clipped column does not wrap into the next row";
    e.glyphe(-2, 60, '0', kPlein, 2); // partly off the bottom left: nothing outside, no fault
    // With a last argument of 2 the five-cell run is lit every other cell.
    e.traitH(0, 20, 5, kPlein, 2);
    EXPECT_EQ(row(e, 20, 0, 6), "#.#.#.");
    e.traitV(0, 30, -3, kPlein, 1);
    e.rect(50, 30, 0, 5, kPlein);
    EXPECT_EQ(row(e, 30, 0, 60), std::string(60, '.')) << "negative and empty sizes draw nothing";
    e.cadre(10, 40, 4, 3, kPale);
    EXPECT_EQ(row(e, 40, 10, 14), "++++");
    EXPECT_EQ(row(e, 41, 10, 14), "+..+");

    Ecran k;
    k.efface();
    // Nine knobs 12 cells apart at angle -pi/2; the ninth sits at x = 106.
    for (int i = 0; i < 9; ++i)
        k.potard(10 + 12 * i, 30, -1.5707964f, kPlein, false);
    EXPECT_EQ(k.nbPotards, 8) << "a ninth knob is drawn but not listed";
    EXPECT_EQ(k.at(106, 30 - 8), kPlein) << "the ninth knob's top mark";
    EXPECT_EQ(k.traces.size(), 18u) << "ring and needle for each knob";
    EXPECT_EQ(k.at(10, 27), kPlein) << "a needle pointing up";
    EXPECT_TRUE(k.couverte(10, 27));
}

TEST(Ecran, LevelColumn)
{
    Ecran e;
    // Full level fills columns 37 to 40 from row 11 to row 29; row 10 stays off.
    colonneNiveau(e, false, 1.0f);
    for (int y = 11; y <= 29; ++y)
        EXPECT_EQ(row(e, y, 37, 41), "####") << y;
    EXPECT_EQ(row(e, 10, 37, 41), "....");
    Ecran none;
    colonneNiveau(none, true, 0.0f);
    EXPECT_EQ(row(none, 29, 37, 41), "....");
    EXPECT_EQ(none.at(32, 1), kPlein) << "highlighted: the label sits in a full box";
    EXPECT_EQ(none.at(33, 2), kFond) << "with the label in background ink";
}

TEST(Ecran, CoveredCellsAreNeverPaintedAsRaster)
{
    Ecran e;
    e.pose(3, 3, kPlein);
    // Cell (3,3) marked covered; pixel (35,35) is its centre, and (65,35) the centre of cell
    // (6,3).
    e.couverture[3 + 128 * 3] = 1;
    e.pose(6, 3, kPlein);
    const auto image = paint(e, 1280, 640);
    EXPECT_EQ(image.getPixelAt(35, 35), juce::Colours::white) << "covered";
    EXPECT_EQ(image.getPixelAt(65, 35), juce::Colours::black) << "not covered";
}

TEST(Ecran, WeightSetsTheGapBetweenCells)
{
    // Weight 2: no inset, two lit neighbours form one block. Weight 1: half a device pixel off each
    // unlit side, which leaves the edge pixels part-covered.
    for (float weight : {2.0f, 1.0f})
    {
        Ecran e;
        // Cells (4,4) and (5,4) span pixels 40 to 59 across and 40 to 49 down; x 50 is their seam
        // and x 40 their outer edge.
        e.gras = weight;
        e.pose(4, 4, kPlein);
        e.pose(5, 4, kPlein);
        const auto image = paint(e, 1280, 640);
        const auto inside = image.getPixelAt(50, 45); // the seam between the two cells
        const auto edge = image.getPixelAt(40, 45);   // the left edge of the pair
        EXPECT_EQ(inside.getBrightness() < 0.2f, true) << weight;
        if (weight == 2.0f)
            EXPECT_EQ(edge, juce::Colours::black);
        else
            EXPECT_GT(edge.getBrightness(), 0.15f) << "a half-pixel gap on the unlit side";
    }
}

TEST(Ecran, TracesScaleWithoutGaps)
{
    // Two rectangles meeting at column 64 painted at awkward sizes leave no light seam.
    for (int width : {1001, 777, 1412})
    {
        Ecran e;
        e.efface();
        e.rect(0, 10, 64, 20, kPlein);
        e.rect(64, 10, 64, 20, kPlein);
        const int height = width / 2;
        const auto image = paint(e, width, height);
        // cw and ch are pixels per cell; the scan runs from cell 60 to 68 on row 20 across the
        // joint, and a point on row 5, above both rectangles, must stay white.
        const float cw = (float)width / 128.0f, ch = (float)height / 64.0f;
        const int y = (int)(20.0f * ch);
        for (int x = (int)(60 * cw); x < (int)(68 * cw); ++x)
            EXPECT_LT(image.getPixelAt(x, y).getBrightness(), 0.5f) << width << " x " << x;
        EXPECT_EQ(image.getPixelAt(width / 2, (int)(5 * ch)), juce::Colours::white);
    }
}

TEST(Ecran, SettingsFromTheEnvironment)
{
    struct Case
    {
        const char *gras, *pix, *txt;
        float g, p, t;
    } cases[] = {{"", "", "", 2.5f, 0.0f, 1.5f},
                 {"9", "-3", "0.1", 6.0f, 0.0f, 0.8f},
                 {"1.5", "4", "1.75", 1.5f, 4.0f, 1.75f}};
    for (const auto& c : cases)
    {
        // Empty strings give the defaults 2.5, 0 and 1.5; out-of-range values are clamped, 9 to 6,
        // -3 to 0 and 0.1 to 0.8.
        const auto r = Reglages::depuis(c.gras, c.pix, c.txt);
        EXPECT_FLOAT_EQ(r.gras, c.g);
        EXPECT_FLOAT_EQ(r.pix, c.p);
        EXPECT_FLOAT_EQ(r.txt, c.t);
    }
    EXPECT_NE(typefaceEcran(), nullptr) << "the embedded typeface loads";
}

TEST(Ecran, VectorWidthGrowsWithLargeText)
{
    Ecran e;
    e.efface();
    // The width stays 18 up to txt 1.32 and then grows with txt, reaching 21 at 1.5.
    EXPECT_EQ(e.largeurVecteur(3, 2), 18) << "the plain formula up to the typeface's line height";
    e.txt = 1.32f;
    EXPECT_EQ(e.largeurVecteur(3, 2), 18);
    e.txt = 1.5f;
    EXPECT_EQ(e.largeurVecteur(3, 2), 21) << "then in proportion";
}
