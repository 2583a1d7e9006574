/*
 * Checks the faceplate editor from outside, using a processor from test::Rig. It covers how the
 * panel scales and centres with the window size, hit testing on the control table, the LED and
 * knob values computed into EtatVivant, step marks drawn over keys, which areas get repainted
 * after a change, and whether legends are readable. Many checks compare snapshot pixels with the
 * panel picture from imagePanneau at scale 2, whose 3404 x 1674 pixels are twice the 1702 x 837
 * panel units that scaling divides by. Size, theme and a tick() must be set before a snapshot is
 * taken, because the snapshot shows whatever state was painted last.
 */
#include "ProcessorRig.h"

#include "ui/plaque/Panneau.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/plaque/Marques.h"
#include "ui/plaque/PlaqueEditor.h"

#include <gtest/gtest.h>

using namespace ulvex;
using namespace ulvex::ui::plaque;

namespace
{
// Centre of a control's table rectangle, in panel units. For example, x 10 and w 30 give 25 on
// that axis.
juce::Point<float> centreOf(const Control& c)
{
    return {(float)c.x + (float)c.w / 2.0f, (float)c.y + (float)c.h / 2.0f};
}

// Looks up the LED colour of a named control in the live state. The name must be one the control
// table knows.
uint32_t led(const EtatVivant& v, const char* name)
{
    return v.leds[(size_t)indexControle(name)];
}
} // namespace

TEST(Faceplate, ScalingAtTheSmallestSize)
{
    test::Rig rig;
    PlaqueEditor editor(*rig.processor);
    // A new editor opens at 1412 x 738, where the panel scale is about 0.83.
    EXPECT_EQ(editor.getWidth(), 1412);
    EXPECT_EQ(editor.getHeight(), 738);
    EXPECT_NEAR(editor.panelScale(), 0.8296122f, 1e-3f);
    editor.setSize(851, 462);
    // The bar's height follows the width, from 44 px at 1412 px wide. At 851 px wide, 44 * 851 /
    // 1412 = 26.5, which rounds to 27.
    const int bar = (int)std::lround(44.0 * 851.0 / 1412.0);
    EXPECT_EQ(editor.barHeight(), bar);
    // The panel fits whichever limit is tighter: the height left below the bar against 837 units,
    // or the width against 1702 units. Here (462 - 27) / 837 = 0.52 and 851 / 1702 = 0.5, so the
    // width sets s = 0.5.
    const float s = std::min((462.0f - (float)bar) / 837.0f, 851.0f / 1702.0f);
    EXPECT_FLOAT_EQ(editor.panelScale(), s);
    // The leftover width is split evenly on both sides. With s = 0.5 the panel is round(851) = 851
    // px wide, so the origin's x is 0.
    EXPECT_NEAR(editor.panelOrigin().x, (851.0f - std::round(1702.0f * s)) / 2.0f, 0.5f) << "centred";
    auto* project = editor.boutonBarre("barProject");
    EXPECT_LE(project->getRight(), 851) << "bar items shrink to the room left";
}

// Control rectangles are half-open: the left and top edges hit, the right and bottom edges do not.
// hitTout also takes points near a control that hit rejects.
TEST(Faceplate, HitTesting)
{
    const auto* track1 = trouveControle("track1");
    EXPECT_EQ(PlaqueEditor::hit({(float)track1->x, (float)track1->y}), track1)
        << "left and top edges inclusive";
    EXPECT_EQ(PlaqueEditor::hit({(float)(track1->x + track1->w), (float)track1->y + 5}), nullptr)
        << "the right edge is outside";
    EXPECT_EQ(PlaqueEditor::hit({(float)track1->x + 5, (float)(track1->y + track1->h)}), nullptr);
    const auto* ledRec = trouveControle("ledRec");
    // Five units to the left of the record LED, outside its rectangle, so only the lenient hitTout
    // finds it.
    const juce::Point<float> near((float)ledRec->x - 5.0f, (float)ledRec->y + 2.0f);
    EXPECT_EQ(PlaqueEditor::hit(near), nullptr);
    EXPECT_EQ(PlaqueEditor::hitTout(near), ledRec);
    // Controls are indexed by their order in the table, and an unknown name gives -1.
    EXPECT_EQ(indexControle("fill"), 117);
    EXPECT_EQ(indexControle("nothing"), -1);
    EXPECT_TRUE(estBouton(*trouveControle("mute3")));
    EXPECT_TRUE(estBouton(*trouveControle("midiSeq")));
    EXPECT_FALSE(estBouton(*trouveControle("muteMode")));
    EXPECT_FALSE(estBouton(*trouveControle("pageAmp")));
}

TEST(Faceplate, LedRules)
{
    test::Rig rig;
    auto& p = *rig.processor;
    ui::ModesEditeur modes;
    auto motif = std::make_unique<seq::Pattern>();
    // Each call builds a fresh EtatVivant from the current modes, the pattern and the processor,
    // at time ms. blink holds one count per track; zeros mean no trigger blink is running.
    auto compute = [&](uint32_t ms, std::array<int, kNumTracks> blink = {})
    {
        EtatVivant v;
        EntreesLeds in{modes, *motif, 0, ms, blink};
        calculeLeds(v, p, in);
        calculeStepLeds(v, p, in);
        return v;
    };
    auto v = compute(0);
    EXPECT_EQ(led(v, "ledTrack1"), kLedRed) << "the current track";
    EXPECT_EQ(led(v, "ledTrack2"), kLedGreen);
    EXPECT_EQ(led(v, "ledSynth"), kLedRed);
    EXPECT_EQ(led(v, "ledPattern"), kLedRed);
    EXPECT_EQ(led(v, "ledBankD"), kLedRed);
    // With trig select 0, all three trig LEDs light.
    EXPECT_EQ(led(v, "ledTrigLfo"), kLedRed) << "trig select 0 lights all three";
    EXPECT_EQ(led(v, "ledScale1"), kLedYellow) << "the shown page of a 16-step track";
    EXPECT_EQ(led(v, "ledScale2"), 0u);

    p.getKit().muted[0] = 1;
    p.getKit().muted[1] = 1;
    // Tracks 1 and 2 are muted, and track 3 has a blink count of 3, which keeps its LED dark for
    // now.
    v = compute(0, {0, 0, 3, 0, 0, 0});
    EXPECT_EQ(led(v, "ledTrack1"), kLedYellow) << "a muted current track";
    EXPECT_EQ(led(v, "ledTrack2"), 0u) << "a muted track";
    EXPECT_EQ(led(v, "ledTrack3"), 0u) << "dark while its trigger blink runs";
    p.getKit().muted[0] = 0;
    p.getKit().muted[1] = 0;
    // Bit 1 solos track 2. Track 1 falls outside the solo, but as the current track it shows
    // yellow instead of going dark.
    p.getKit().soloMask = 0b10;
    v = compute(0);
    EXPECT_EQ(led(v, "ledTrack1"), kLedYellow) << "outside the solo";
    EXPECT_EQ(led(v, "ledTrack2"), kLedGreen);
    p.getKit().soloMask = 0;

    p.getSequencer().recArme = 1;
    EXPECT_EQ(led(compute(0), "ledRec"), kLedRed);
    // Live recording blinks: the LED is lit at 100 ms and dark at 200 ms. Armed but not live, it
    // stays red at 0 ms.
    p.vue.liveRecording = true;
    EXPECT_EQ(led(compute(100), "ledRec"), kLedRed);
    EXPECT_EQ(led(compute(200), "ledRec"), 0u) << "live recording blinks every 180 ms";
    p.vue.liveRecording = false;

    // Steps: on, trig select, locks blinking, selection.
    auto& t = motif->tracks[0];
    // Step 2 keeps its note but does not trigger the filter (green). Step 3 carries a lock on
    // parameter 3, so it blinks.
    t.steps[0].on = true;
    t.steps[1].on = true;
    t.steps[1].filtre = false;
    t.steps[2].on = true;
    t.steps[2].setLock(3, 0.5f);
    // heldStep is zero-based, so 5 selects the sixth step LED.
    modes.trigSelect = 2;
    modes.heldStep = 5;
    v = compute(0);
    EXPECT_EQ(led(v, "ledStep1"), kLedRed) << "triggers the filter";
    EXPECT_EQ(led(v, "ledStep2"), kLedGreen) << "does not";
    EXPECT_EQ(led(v, "ledStep3"), 0u) << "a locked step blinks";
    // The locked step that was dark at 0 ms is lit at 160 ms.
    EXPECT_EQ(led(compute(160), "ledStep3"), kLedRed);
    EXPECT_EQ(led(v, "ledStep6"), kLedYellow) << "the held step";

    // The arpeggiator's page: the rhythm's notes and rests, and the position playing.
    modes.heldStep = -1;
    // The rhythm has 4 positions and position index 2 is cut, so LED 3 shows a rest and LED 5 is
    // past the end.
    t.arp.rlen = 4;
    t.arp.coupes[2] = false;
    p.vue.arpKnobs = true;
    // arpRythme[0] counts from 1 and 0 means stopped, so 2 lights LED 2 as the position playing.
    p.vue.arpRythme[0] = 2;
    v = compute(0);
    EXPECT_EQ(led(v, "ledStep1"), kLedGreen);
    EXPECT_EQ(led(v, "ledStep2"), kLedYellow) << "the position playing";
    EXPECT_EQ(led(v, "ledStep3"), kLedRed) << "a rest";
    EXPECT_EQ(led(v, "ledStep5"), 0u) << "past the rhythm's length";
    p.vue.arpRythme[0] = 0;
    EXPECT_EQ(led(compute(0), "ledStep2"), kLedGreen) << "stopped: no position";
    p.vue.arpKnobs = false;

    // The blink period is 60000 / BPM ms: 120 gives 500. Tempo 10 gives 3000, the period of 20
    // BPM.
    EXPECT_DOUBLE_EQ(periodeTempo(10.0f), 3000.0) << "tempo 10 blinks at the 20 BPM period";
    EXPECT_DOUBLE_EQ(periodeTempo(120.0f), 500.0);
}

TEST(Faceplate, KnobIndicatorsAndMarks)
{
    test::Rig rig;
    PlaqueEditor editor(*rig.processor);
    // One tick fills the live state. A negative knob value means no indicator is drawn.
    editor.tick();
    const auto& v = editor.vivant();
    EXPECT_LT(v.knobs[(size_t)indexControle("data4")], 0.0f) << "SW-RAMP's empty cell has no indicator";
    EXPECT_GE(v.knobs[(size_t)indexControle("data1")], 0.0f);
    EXPECT_GE(v.knobs[(size_t)indexControle("master")], 0.0f);
    EXPECT_LT(v.knobs[(size_t)indexControle("tempo")], 0.0f) << "keys have no value";

    struct Case
    {
        int ratch;
        bool drawn;
    } cases[] = {{1, false}, {3, true}, {6, true}};
    for (const auto& c : cases)
    {
        seq::Step s;
        s.ratch = (uint8_t)c.ratch;
        const auto mark = ui::marques::pack(s);
        // A step with nothing to show packs to kVide.
        EXPECT_EQ(mark == ui::marques::kVide, !c.drawn);
        juce::Image image(juce::Image::RGB, 80, 70, true);
        juce::Graphics g(image);
        // The marks are drawn into a 74 x 66 area of an 80 x 70 black image, so any bright pixel
        // belongs to a mark.
        ui::marques::dessiner(g, {0.0f, 0.0f, 74.0f, 66.0f}, ui::marques::unpack(mark), juce::Colours::red,
                              juce::Colours::white);
        int lit = 0, dots = 0;
        for (int x = 0; x < 80; ++x)
            for (int y = 0; y < 70; ++y)
                lit += image.getPixelAt(x, y).getBrightness() > 0.5f ? 1 : 0;
        // Ratchet dots are 4-unit squares on the row 12 units above the bottom, 7 apart from the
        // right; a dot counts when its whole square is lit (a glyph's stroke never fills one).
        for (int k = 0; k < 4; ++k)
        {
            bool plein = true;
            for (int dx = 0; dx < 4; ++dx)
                for (int dy = 0; dy < 4; ++dy)
                    plein =
                        plein && image.getPixelAt(74 - 10 - 7 * k + dx, 66 - 12 + dy).getBrightness() > 0.5f;
            dots += plein ? 1 : 0;
        }
        EXPECT_EQ(lit > 0, c.drawn) << c.ratch;
        if (c.ratch == 3) EXPECT_EQ(dots, 3);
        if (c.ratch == 6) EXPECT_EQ(dots, 0) << "above four: the count as text";
    }
}

TEST(Faceplate, ThemeChangeRepaintsAllAndRebuildsTheBackgroundOnce)
{
    test::Rig rig;
    PlaqueEditor editor(*rig.processor);
    juce::Image image(juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g(image);
        // The first full paint builds the background once.
        editor.paintEntireComponent(g, false);
    }
    EXPECT_EQ(editor.fondsConstruits(), 1);
    EtatVivant a, b;
    b.dark = false;
    // States that differ only in theme mark the whole window as changed.
    EXPECT_EQ(editor.zoneDuChangement(a, b).getBounds(), editor.getLocalBounds());
    editor.setDark(false);
    // Two frames after the theme change give one more rebuild. The second frame reuses the cached
    // background.
    for (int frame = 0; frame < 2; ++frame)
    {
        juce::Graphics g(image);
        editor.paintEntireComponent(g, false);
    }
    EXPECT_EQ(editor.fondsConstruits(), 2) << "one rebuild for the new picture, then the cache";
    EXPECT_TRUE(editor.zoneDuChangement(a, a).isEmpty()) << "nothing changed, nothing repainted";
    b = a;
    b.leds[(size_t)indexControle("ledRec")] = kLedRed;
    const auto r = editor.zoneDuChangement(a, b).getBounds();
    const auto* rec = trouveControle("ledRec");
    // The changed area must cover the LED's centre, mapped from panel units to window pixels, and
    // stay under 40 px wide.
    EXPECT_TRUE(r.contains(editor.toWindow(centreOf(*rec)).toInt()));
    EXPECT_LT(r.getWidth(), 40) << "only the LED, grown for its halo";

    // A knob at the top and a step LED at the bottom: two small areas, not the panel between.
    b = a;
    b.knobs[(size_t)indexControle("data1")] = 0.3f;
    b.leds[(size_t)indexControle("step16")] = kLedRed;
    const auto deux = editor.zoneDuChangement(a, b);
    // Two changes far apart give two rectangles, not their union.
    EXPECT_EQ(deux.getNumRectangles(), 2);
    long aire = 0;
    for (const auto& z : deux)
        aire += (long)z.getWidth() * z.getHeight();
    const auto tout = deux.getBounds();
    // Their combined area must be under a twentieth of their bounding box. This proves the panel
    // between them is not repainted.
    EXPECT_LT(aire * 20, (long)tout.getWidth() * tout.getHeight());
}

TEST(Faceplate, ControlsSitWhereThePictureDrewThem)
{
    // The panel draws every control at its table rectangle (x2): keys lighter than the plate
    // around them, LED sockets darker, the screen near black.
    const auto picture = ui::plaque::imagePanneau(true, 2.0f);
    // Twice the panel's 1702 x 837 units.
    ASSERT_EQ(picture.getWidth(), 3404);
    ASSERT_EQ(picture.getHeight(), 1674);
    for (const auto& c : kControlsNeuf)
    {
        const auto at =
            picture.getPixelAt((int)(2 * centreOf(c).x), (int)(2 * centreOf(c).y)).getBrightness();
        // The plate reference is sampled 8 picture pixels (4 units) above and to the left of the
        // control's corner. Flat keys are not compared against it.
        const auto plate = picture.getPixelAt(2 * c.x - 8, 2 * c.y - 8).getBrightness();
        if (c.kind == kLed)
            EXPECT_LT(at, plate) << c.name;
        else if (c.kind == kScreen)
            EXPECT_LT(at, 0.1f) << c.name;
        else if (c.kind != kFlatKey)
            EXPECT_GT(at, plate) << c.name;
    }

    // At two window sizes the editor puts the picture's keys under the table's rectangles.
    for (int width : {1412, 900})
    {
        test::Rig rig;
        PlaqueEditor editor(*rig.processor);
        // The height keeps the opening aspect. For example, 900 wide gives round(470.4) = 470.
        editor.setSize(width, (int)std::lround(width * 738.0 / 1412.0));
        editor.tick();
        const auto shot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        for (const auto& c : kControlsNeuf)
        {
            // Only raised keys are checked, and step keys are skipped.
            if (c.kind != kKey || std::strncmp(c.name, "step", 4) == 0) continue;
            const auto w = editor.toWindow(centreOf(c));
            const auto seen = shot.getPixelAt((int)w.x, (int)w.y).getBrightness();
            const auto drawn =
                picture.getPixelAt((int)(2 * centreOf(c).x), (int)(2 * centreOf(c).y)).getBrightness();
            // After scaling and resampling, the brightness of a key's centre in the window must
            // stay within 0.06 of the picture.
            EXPECT_NEAR(seen, drawn, 0.06f) << c.name << " at width " << width;
        }
    }
}

// A step's marks over a key of each theme's picture: the printed step number stays untouched and
// the marks read against the key (a contrast ratio of at least 3).
TEST(Faceplate, StepMarksKeepClearOfTheNumberAndReadInBothThemes)
{
    seq::Step s;
    s.ratch = 3;
    // The step has 3 ratchets and a condition, so both the dots and a condition mark are drawn.
    s.cond = 2; // "1:2"
    for (const bool dark : {true, false})
    {
        const auto picture = ui::plaque::imagePanneau(dark, 2.0f);
        const auto* key = trouveControle("step12");
        // The key's rectangle in picture pixels, which are twice panel units.
        const juce::Rectangle<int> area(2 * key->x, 2 * key->y, 2 * key->w, 2 * key->h);
        auto bare = picture.getClippedImage(area).createCopy();
        auto marked = bare.createCopy();
        {
            juce::Graphics g(marked);
            // Marks are laid out in panel units, so scaling by 2 puts them on the x2 picture.
            g.addTransform(juce::AffineTransform::scale(2.0f));
            ui::marques::dessiner(g, {0.0f, 0.0f, (float)key->w, (float)key->h}, s, juce::Colours::red,
                                  ui::marques::encre(dark));
        }
        // The number "12" is printed in the bottom-left corner, 8 units in.
        for (int x = 2 * 6; x < 2 * 30; ++x)
            for (int y = 2 * (key->h - 24); y < 2 * (key->h - 4); ++y)
                ASSERT_EQ(marked.getPixelAt(x, y), bare.getPixelAt(x, y))
                    << (dark ? "dark" : "grey") << " " << x << "," << y;
        // Relative luminance from sRGB: each channel is linearised, then weighted 0.2126, 0.7152
        // and 0.0722.
        auto luminance = [](juce::Colour c)
        {
            auto lin = [](float v)
            { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
            return 0.2126f * lin(c.getFloatRed()) + 0.7152f * lin(c.getFloatGreen()) +
                   0.0722f * lin(c.getFloatBlue());
        };
        const float keyLum = luminance(bare.getPixelAt(area.getWidth() / 2, area.getHeight() / 2));
        const float inkLum = luminance(ui::marques::encre(dark));
        // Contrast ratio of the lighter to the darker colour, each plus 0.05. White against black
        // gives 1.05 / 0.05 = 21. The test requires at least 3.
        const float ratio = (std::max(keyLum, inkLum) + 0.05f) / (std::min(keyLum, inkLum) + 0.05f);
        EXPECT_GE(ratio, 3.0f) << (dark ? "dark" : "grey");
    }
}

// Below the opening size the bar's labels shrink with it instead of being cut; its buttons never
// take the keyboard, and a right-click leaves them unpressed.
TEST(Faceplate, TopBarScalesAndLeavesTheKeyboardAlone)
{
    test::Rig rig;
    PlaqueEditor editor(*rig.processor);
    // The heights follow the opening aspect: 1100 gives 575 and 851 gives 445. At each size, every
    // visible label's text must fit its width, with half a pixel of slack.
    for (int width : {1412, 1100, 851})
    {
        editor.setSize(width, (int)std::lround(width * 738.0 / 1412.0));
        for (auto* child : editor.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isVisible())
                EXPECT_LE(label->getFont().getStringWidthFloat(label->getText()),
                          (float)label->getWidth() + 0.5f)
                    << label->getText() << " at " << width;
    }
    auto* all = editor.boutonBarre("barAll");
    EXPECT_FALSE(all->getWantsKeyboardFocus());
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // A right-button press at (5, 5) inside the "barAll" button, sent straight to the button.
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, right,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, all, all,
                             juce::Time::getCurrentTime(), {5.0f, 5.0f}, juce::Time::getCurrentTime(), 1,
                             false);
    all->mouseDown(e);
    all->mouseUp(e.withNewPosition(juce::Point<float>(5.0f, 5.0f)));
    // After a right-click press and release, the button is back in its normal state.
    EXPECT_EQ(all->getState(), juce::Button::buttonNormal);
}

namespace
{
// How tall the lettering inside `area` (window pixels) stands, in pixels: the rows (or, for text
// that reads bottom to top, the columns) holding a pixel at least half-way from the ground to the
// strongest ink there. The ground is the area's top-left pixel.
int hauteurLettres(const juce::Image& shot, juce::Rectangle<int> area, bool tournee)
{
    // The area is clipped to the image, and the ground is its top-left pixel. plus is the largest
    // brightness difference from the ground anywhere in the area.
    area = area.getIntersection(shot.getBounds());
    const float fond = shot.getPixelAt(area.getX(), area.getY()).getPerceivedBrightness();
    float plus = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            plus = std::max(plus, std::abs(shot.getPixelAt(x, y).getPerceivedBrightness() - fond));
    int premier = -1, dernier = -1;
    // When the text is rotated, i walks columns and j walks the rows of each column. Otherwise the
    // roles swap.
    const int n = tournee ? area.getWidth() : area.getHeight();
    for (int i = 0; i < n; ++i)
    {
        bool encre = false;
        const int m = tournee ? area.getHeight() : area.getWidth();
        for (int j = 0; j < m && !encre; ++j)
        {
            const int x = area.getX() + (tournee ? i : j), y = area.getY() + (tournee ? j : i);
            // A line counts as ink once any pixel in it reaches half of plus. The search stops at
            // the first such pixel.
            encre = std::abs(shot.getPixelAt(x, y).getPerceivedBrightness() - fond) >= 0.5f * plus;
        }
        if (!encre) continue;
        if (premier < 0) premier = i;
        dernier = i;
    }
    return premier < 0 ? 0 : dernier - premier + 1;
}
} // namespace

// At the opening size, in both themes, the capitals of every kind of legend stand at least 7 px:
// the mute keys, MUTE MODE, SAMPLE, the page keys, the knob letters, a key's legend and the tagline.
TEST(Faceplate, EveryLegendReadsAtTheOpeningSize)
{
    for (const bool dark : {true, false})
    {
        test::Rig rig;
        PlaqueEditor editor(*rig.processor);
        editor.setDark(dark);
        editor.tick();
        const auto shot = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        // Maps a panel-unit rectangle to window pixels through its two corners, then widens it to
        // whole pixels.
        auto fenetre = [&](juce::Rectangle<float> panneau)
        {
            const auto a = editor.toWindow(panneau.getTopLeft()),
                       b = editor.toWindow(panneau.getBottomRight());
            return juce::Rectangle<float>(a, b).getSmallestIntegerContainer();
        };
        struct Cas
        {
            juce::String quoi;
            juce::Rectangle<float> ou; // panel units
            bool tournee;
        };
        std::vector<Cas> cas;
        for (const auto& c : kControlsNeuf)
        {
            const auto r = juce::Rectangle<float>((float)c.x, (float)c.y, (float)c.w, (float)c.h);
            // The legend sits on the key, 3 units in from each edge. A key narrower than it is
            // tall counts as reading bottom to top.
            if (c.kind == kFlatKey) // printed on the key, the narrow mute keys bottom to top
                cas.push_back({c.name, r.reduced(3.0f), c.w < c.h});
            else if (c.kind == kKnob && juce::String(c.label).length() == 1)
                cas.push_back(
                    {c.name, {r.getX(), r.getBottom() + 6.0f, r.getWidth(), kHauteurLegende + 2.0f}, false});
        }
        // The arp key's legend is looked for in the band just above the key, ending 2 units over
        // its top.
        const auto* arp = trouveControle("arp"); // a key's legend, above it
        cas.push_back(
            {"arp",
             {(float)arp->x, (float)arp->y - kHauteurLegende - 4.0f, (float)arp->w, kHauteurLegende + 2.0f},
             false});
        // The tagline is looked for at a fixed panel rectangle.
        cas.push_back({"tagline", {222.0f, 79.0f, 300.0f, kHauteurLegende + 2.0f}, false});
        for (const auto& c : cas)
            EXPECT_GE(hauteurLettres(shot, fenetre(c.ou), c.tournee), 7)
                << c.quoi << (dark ? " (dark)" : " (light)");
    }
}

// Painting only what a tick marked leaves the same picture as painting the whole window.
TEST(Faceplate, RepaintingTheChangedAreasDrawsWhatAFullFrameDraws)
{
    test::Rig rig;
    PlaqueEditor editor(*rig.processor);
    juce::Image partiel(juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    // The clip limits painting to the zone, so pixels outside it keep what earlier frames left.
    auto peins = [&](juce::Image& image, const juce::RectangleList<int>& zone)
    {
        juce::Graphics g(image);
        g.reduceClipRegion(zone);
        editor.paintEntireComponent(g, false);
    };
    peins(partiel, editor.getLocalBounds());
    // The first page parameter, whose knob is on the panel.
    auto* knob = rig.processor->parameters().getParameter(ParamIds::pageParamId(0, 0, 0));
    for (int frame = 0; frame < 4; ++frame)
    {
        // Each frame changes a knob (0.2, 0.35, 0.5, 0.65) and the held step (0, 5, 10, 15), so
        // every tick must mark a non-empty zone.
        knob->setValueNotifyingHost(0.2f + 0.15f * (float)frame);
        editor.modes.heldStep = frame * 5;
        editor.tick();
        ASSERT_FALSE(editor.derniereZone().isEmpty());
        peins(partiel, editor.derniereZone());
    }
    juce::Image complet(juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    peins(complet, editor.getLocalBounds());
    // The bar's buttons ask for their own repaints, which a window adds to these: the panel only.
    int differents = 0;
    // The comparison starts below the bar, because bar buttons repaint themselves outside the
    // ticked zones.
    for (int y = editor.barHeight(); y < complet.getHeight(); ++y)
        for (int x = 0; x < complet.getWidth(); ++x)
            differents += partiel.getPixelAt(x, y) != complet.getPixelAt(x, y);
    EXPECT_EQ(differents, 0);
}
