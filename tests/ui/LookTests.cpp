/*
 * Checks the look-and-feel drawing: the static LookUlvex helpers for the band and the star, the
 * star menu row's click zones and size, popup menu items, the top bar's buttons in both themes,
 * the shared dialog look, the preset label and LookOption's button text. Most tests paint into a
 * small image filled with a known ground colour, then sample pixels against palette colours with
 * proche's per-channel tolerance. Any pixel still equal to the ground proves nothing was drawn
 * there.
 */
#include "ProcessorRig.h"

#include "ui/look/LigneMenuEtoile.h"
#include "ui/look/LookOption.h"
#include "ui/look/LookReglages.h"
#include "ui/look/LookUlvex.h"
#include "ui/look/Palette.h"
#include "ui/plaque/EtiquettePreset.h"
#include "ui/plaque/PlaqueEditor.h"

#include <gtest/gtest.h>

using namespace ulvex;
using namespace ulvex::ui;

namespace
{
// Close enough for colours that went through blending and gradients.
bool proche(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    // Compares red, green and blue separately and ignores alpha. With tolerance 6, (100, 50, 0)
    // matches (105, 44, 3).
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

juce::Image image(int w, int h, juce::Colour fond)
{
    // Every pixel starts as fond, so a pixel nothing painted over compares exactly equal to it.
    juce::Image im(juce::Image::ARGB, w, h, true);
    im.clear(im.getBounds(), fond);
    return im;
}
} // namespace

TEST(Look, BandHasGradientTopLineAndGoldRuleAndNothingWhenEmpty)
{
    const auto fond = juce::Colours::magenta;
    auto im = image(40, 44, fond);
    {
        juce::Graphics g(im);
        // One band with zero width and one with zero height. Neither may touch the image.
        LookUlvex::bandeau(g, {0.0f, 0.0f, 0.0f, 44.0f});
        LookUlvex::bandeau(g, {0.0f, 0.0f, 40.0f, 0.0f});
    }
    // The check covers both corners and the centre of the 40 x 44 image.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{20, 22}, std::pair{39, 43}})
        EXPECT_EQ(im.getPixelAt(x, y), fond) << "an empty band draws nothing";
    {
        juce::Graphics g(im);
        LookUlvex::bandeau(g, {0.0f, 0.0f, 40.0f, 44.0f});
    }
    // Row 43 is the band's last row and must be gold within 1. Rows 1 and 42 sit at the two ends
    // of the gradient.
    EXPECT_TRUE(proche(im.getPixelAt(20, 43), kFiletOr, 1)) << "the gold rule on the last row";
    EXPECT_TRUE(proche(im.getPixelAt(20, 1), kBandeauHaut, 3));
    EXPECT_TRUE(proche(im.getPixelAt(20, 42), kBandeauBas, 3));
    // Row 0 is brighter than the gradient's first row just below it.
    EXPECT_GT(im.getPixelAt(20, 0).getBrightness(), im.getPixelAt(20, 1).getBrightness())
        << "the faint top line";
}

TEST(Look, StarIsFilledWhenOnAndPointsLeft)
{
    auto im = image(40, 40, juce::Colours::black);
    {
        juce::Graphics g(im);
        // A star of radius 15 centred at (20, 20), switched on.
        LookUlvex::etoile(g, true, {20.0f, 20.0f}, 15.0f);
    }
    EXPECT_TRUE(proche(im.getPixelAt(20, 20), kAccent, 2)) << "filled in the accent";
    // x = 7 is 13 units left of the centre, inside the radius on the left-pointing tip. The
    // tolerance of 40 allows for antialiasing near the tip.
    EXPECT_TRUE(proche(im.getPixelAt(7, 20), kAccent, 40)) << "the first point goes straight left";
    // x = 33, the same distance to the right, falls in the gap between two points, so the ground
    // shows.
    EXPECT_EQ(im.getPixelAt(33, 20), juce::Colours::black) << "the right side is between two points";

    auto off = image(40, 40, juce::Colours::black);
    {
        juce::Graphics g(off);
        LookUlvex::etoile(g, false, {20.0f, 20.0f}, 15.0f);
    }
    // Switched off, only the outline is drawn, so the centre keeps the ground.
    EXPECT_EQ(off.getPixelAt(20, 20), juce::Colours::black) << "only outlined when off";
}

TEST(Look, StarRowClickZones)
{
    int supprime = 0;
    // This row has a delete callback and sansSuppression has none. The counter is only there to
    // give the row its callback.
    LigneMenuEtoile avecSuppression("01  A", false, false, {}, [&] { ++supprime; });
    LigneMenuEtoile sansSuppression("02  B", true, true, {}, {});
    const juce::ModifierKeys gauche(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys droit(juce::ModifierKeys::rightButtonModifier);
    struct Case
    {
        const LigneMenuEtoile* ligne;
        float x;
        juce::ModifierKeys mods;
        int action; // 0 load, 1 favourite, 2 delete
    } cases[] = {{&avecSuppression, 25.0f, gauche, 1},
                 {&avecSuppression, 26.0f, gauche, 0},
                 {&avecSuppression, 5.0f, droit, 2},
                 {&sansSuppression, 5.0f, droit, 1},
                 {&sansSuppression, 80.0f, droit, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.ligne->actionAuClic(c.x, c.mods), c.action) << c.x;

    int w = 0, h = 0;
    avecSuppression.getIdealSize(w, h);
    EXPECT_EQ(h, 24);
    // Each row is 24 px tall. Its ideal width is the label's width in the menu font at 14 px,
    // rounded up, plus 90.
    EXPECT_EQ(w, (int)std::ceil(LookUlvex::policeMenu(14.0f, true).getStringWidthFloat("01  A")) + 90);
}

TEST(Look, MenuItemHighlightTickAndInactive)
{
    LookUlvex look;
    auto im = image(200, 72, juce::Colours::black);
    {
        juce::Graphics g(im);
        // In JUCE's argument order, the first item is active, highlighted and ticked, with
        // shortcut "C". The second is inactive, not highlighted, and has a submenu.
        look.drawPopupMenuItem(g, {0, 0, 200, 24}, false, true, true, true, false, "Copy", "C", nullptr,
                               nullptr);
        look.drawPopupMenuItem(g, {0, 24, 200, 24}, false, false, false, false, true, "Paste", "", nullptr,
                               nullptr);
    }
    EXPECT_TRUE(proche(im.getPixelAt(6, 3), kCreme, 1)) << "a highlighted item is filled with cream";
    // The highlight is inset 4 px, so x = 6 is cream while x = 2 keeps the black ground.
    EXPECT_EQ(im.getPixelAt(2, 3), juce::Colours::black) << "inset by four";
    EXPECT_TRUE(proche(im.getPixelAt(200 - 15, 12), kFondMenu, 1)) << "the tick square in the dark ink";
    bool chevron = false;
    // The chevron is found by any non-dark pixel in the seven columns 13 to 19 px from the right
    // edge, on the second item's middle row.
    for (int x = 200 - 19; x <= 200 - 13; ++x)
        chevron = chevron || im.getPixelAt(x, 36).getBrightness() > 0.1f;
    EXPECT_TRUE(chevron) << "a submenu's chevron";
    EXPECT_LT(im.getPixelAt(200 - 16, 36).getBrightness(), 0.45f) << "an inactive item is dimmed";

    int w = 0, h = 0;
    // A 24 px tall item is text width + 64 wide. A separator asks for 50 x 9.
    look.getIdealPopupMenuItemSize("Copy", false, 20, w, h);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(w, (int)std::ceil(look.getPopupMenuFont().getStringWidthFloat("Copy")) + 64);
    look.getIdealPopupMenuItemSize("", true, 20, w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 9);
}

TEST(Look, BarButtonsInBothThemes)
{
    test::Rig rig;
    ui::plaque::PlaqueEditor editor(*rig.processor);
    for (bool dark : {true, false})
    {
        editor.setDark(dark);
        auto* all = editor.boutonBarre("barAll");
        auto* undo = editor.boutonBarre("barUndo");
        auto* seqButton = editor.boutonBarre("barChange");
        // "barAll" is lit. "barUndo" is lit and then disabled. "barChange" stays plain for
        // comparison.
        editor.allumerBouton(all, true);
        editor.allumerBouton(undo, true);
        undo->setEnabled(false);
        auto im = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        const int bar = editor.barHeight();
        // The bar's bottom row is the gold rule, in both themes.
        EXPECT_TRUE(proche(im.getPixelAt(editor.getWidth() / 2, bar - 1), kFiletOr, 1)) << dark;

        // A toggled button: the accent at 0.3 over the band; its outline the accent at 0.85.
        const auto fond = im.getPixelAt(all->getX() + 3, all->getBottom() - 3);
        // The accent shows as red clearly exceeding green inside the lit button, near its
        // lower-left corner.
        EXPECT_GT(fond.getRed(), fond.getGreen() + 25) << "an accent fill, theme " << dark;
        const auto bord = im.getPixelAt(all->getX() + all->getWidth() / 2, all->getY());
        EXPECT_GT(bord.getRed(), 180) << "an accent outline";
        // Disabled yet held: the fill stays, the outline fades to 0.1.
        const auto fondUndo = im.getPixelAt(undo->getX() + 3, undo->getBottom() - 3);
        EXPECT_GT(fondUndo.getRed(), fondUndo.getGreen() + 25);
        EXPECT_LT(im.getPixelAt(undo->getX() + undo->getWidth() / 2, undo->getY()).getRed(), 110);
        // A plain button: no fill, so its inside is the band's colour.
        const auto plain = im.getPixelAt(seqButton->getX() + 3, seqButton->getBottom() - 3);
        // A plain button's inside shows the band, whose red and blue stay within 12 of each other.
        EXPECT_LT(std::abs(plain.getRed() - plain.getBlue()), 12) << "no fill on a plain button";

        // Both buttons are turned off again before the next theme's pass.
        editor.allumerBouton(all, false);
        editor.allumerBouton(undo, false);
    }
}

TEST(Look, DialogLookDrawsCreamOnBlack)
{
    auto& look = lookReglages();
    // Every call returns the same object.
    EXPECT_EQ(&look, &lookReglages()) << "one look shared by every dialog";
    EXPECT_EQ(look.getAlertWindowButtonHeight(), 26);
    juce::TextButton b("Save");
    b.setLookAndFeel(&look);
    b.setBounds(0, 0, 60, 26);
    b.setToggleState(true, juce::dontSendNotification);
    auto im = b.createComponentSnapshot(b.getLocalBounds(), true, 1.0f);
    // A toggled dialog button is filled with cream near its corner.
    EXPECT_TRUE(proche(im.getPixelAt(3, 3), kCreme, 1)) << "a toggled dialog button is filled with cream";
    b.setToggleState(false, juce::dontSendNotification);
    b.setEnabled(false);
    im = b.createComponentSnapshot(b.getLocalBounds(), true, 1.0f);
    // The sample is on the top edge at mid-width, where only the faded outline can show.
    EXPECT_LT(im.getPixelAt(30, 0).getAlpha(), 100) << "a disabled button's outline at 0.25";
    // Detaches the button from the shared look before the button is destroyed.
    b.setLookAndFeel(nullptr);
}

TEST(Look, ADialogsNameFieldStandsOutFromTheDialog)
{
    // A dialog's text field, dressed as the dialog dresses it: the dialog look, and the combo box's
    // outline colour for its own outline.
    auto& look = ui::lookReglages();
    juce::TextEditor champ("nom");
    champ.setLookAndFeel(&look);
    champ.setColour(juce::TextEditor::outlineColourId, look.findColour(juce::ComboBox::outlineColourId));
    champ.setBounds(0, 0, 200, 24);
    juce::Image image(juce::Image::ARGB, 200, 24, true);
    {
        juce::Graphics g(image);
        champ.paintEntireComponent(g, true);
    }
    const auto fond = look.findColour(juce::AlertWindow::backgroundColourId);
    const auto dedans = image.getPixelAt(100, 12), bord = image.getPixelAt(100, 0);
    // The field's ground must differ from the dialog background by more than 0.05 in perceived
    // brightness, and its top edge by more than 0.2.
    EXPECT_GT(std::abs(dedans.getPerceivedBrightness() - fond.getPerceivedBrightness()), 0.05f)
        << "the field's ground differs from the dialog's";
    EXPECT_GT(std::abs(bord.getPerceivedBrightness() - fond.getPerceivedBrightness()), 0.2f)
        << "and it is outlined";
    // The text field is detached from the shared look the same way.
    champ.setLookAndFeel(nullptr);
}

// The bar's preset name at the opening size (82 x 36 at 14.5 px): the star is drawn (the bar's font
// has no star glyph) and a long name stays on one line, its tooltip whole.
TEST(Look, ThePresetLabelShowsTheStarAndOneLine)
{
    // Lays out an 82 x 36 label showing the name and the favourite flag, paints it over magenta,
    // and returns the picture with the tooltip.
    auto dessine = [](bool favori, const juce::String& nom)
    {
        plaque::EtiquettePreset e;
        e.setSize(82, 36);
        e.montre(favori, nom);
        auto im = image(82, 36, juce::Colours::magenta);
        juce::Graphics g(im);
        e.paint(g);
        return std::pair{im, e.getTooltip()};
    };
    const juce::String long_ = "01  GROOVE ONE WITH A LONG NAME *";
    // A name of ordinary length fits whole in the label's text area (76 px of 82).
    const float t = plaque::EtiquettePreset::tailleQuiTient("01  GROOVE ONE", 76.0f, 14.5f);
    EXPECT_LE(juce::Font(t, juce::Font::bold).getStringWidthFloat("01  GROOVE ONE") * 0.8f, 76.0f);
    EXPECT_GE(t, 14.5f * 0.72f) << "never smaller than three quarters";
    for (const bool favori : {true, false})
    {
        const auto [im, bulle] = dessine(favori, long_);
        EXPECT_EQ(bulle, long_);
        // Accent-coloured pixels are counted in the 16 left columns, where the star is drawn. Rows
        // holding a bright pixel right of those columns are the name's rows.
        int accent = 0, premiere = -1, derniere = -1;
        std::vector<bool> ligneEcrite((size_t)im.getHeight(), false);
        for (int y = 0; y < im.getHeight(); ++y)
            for (int x = 0; x < im.getWidth(); ++x)
            {
                const auto c = im.getPixelAt(x, y);
                if (x < 16 && proche(c, kAccent, 40)) ++accent;
                if (x >= 16 && c.getBrightness() > 0.5f) ligneEcrite[(size_t)y] = true;
            }
        for (int y = 0; y < im.getHeight(); ++y)
            if (ligneEcrite[(size_t)y])
            {
                if (premiere < 0) premiere = y;
                derniere = y;
            }
        // More than 20 accent pixels count as a star, which must appear only for a favourite.
        EXPECT_EQ(accent > 20, favori) << "the star is drawn when, and only when, the preset is a favourite";
        ASSERT_GE(premiere, 0) << "the name is drawn";
        // The name's bright rows span at most 15 px, which is one line of text.
        EXPECT_LE(derniere - premiere, 14) << "one line of text, not two";
    }
}

// The theme button's text scales with the bar and always fits its button: at the opening size,
// at the smallest and at the largest window.
TEST(Look, TheThemeButtonsTextScalesAndFits)
{
    LookOption look(juce::Colours::white);
    struct Case
    {
        int w, h;
        const char* texte;
    } cases[] = {{68, 34, "LIGHT"}, {41, 21, "LIGHT"}, {82, 41, "DARK"}};
    int hauteurOuverture = 0;
    for (const auto& c : cases)
    {
        juce::TextButton b(c.texte);
        b.setBounds(0, 0, c.w, c.h);
        auto im = image(c.w, c.h, juce::Colours::black);
        {
            juce::Graphics g(im);
            look.drawButtonText(g, b, false, false);
        }
        // The bounding box of the bright text pixels. x1 stays -1 when nothing is drawn.
        int x0 = c.w, x1 = -1, y0 = c.h, y1 = -1;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (im.getPixelAt(x, y).getBrightness() > 0.5f)
                {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, 0) << c.w;
        // At least 2 px of margin on the left and 3 on the right.
        EXPECT_GE(x0, 2) << c.w << ": the text stays inside";
        EXPECT_LE(x1, c.w - 3) << c.w << ": the text stays inside";
        const int hauteur = y1 - y0 + 1;
        // The 34 px case comes first and sets the reference height. Each later height must be
        // within 1.5 px of that height scaled by h / 34. For example, 12 px at 34 gives about 7.4
        // at 21.
        if (c.h == 34)
            hauteurOuverture = hauteur;
        else
            EXPECT_NEAR(hauteur, hauteurOuverture * c.h / 34.0, 1.5) << c.w << ": scaled with the button";
    }
}
