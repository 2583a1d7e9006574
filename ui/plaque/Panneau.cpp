// The printed front panel: drawn from the control table, in panel units.

#include "Panneau.h"

#include "BinaryData.h"
#include "Controles.h"

#include <cstring>

namespace ulvex::ui::plaque
{

namespace
{
// The colours of one printing of the panel. dessinePanneau picks kDark or kGrey, and every drawing
// helper reads its colours from here.
struct Theme
{
    juce::Colour plateTop, plateBottom, well, wellEdge, ink, caption, accent, keyTop, keyBottom, keyText,
        flatKey, knobBody, knobTop, ledSocket;
};

const Theme kDark{juce::Colour(0xFF2B2D31), juce::Colour(0xFF1E1F22), juce::Colour(0xFF18191B),
                  juce::Colour(0xFF3A3C41), juce::Colour(0xFFD9D6CE), juce::Colour(0xFFEED28C),
                  juce::Colour(0xFFE0402F), juce::Colour(0xFF46484D), juce::Colour(0xFF2F3034),
                  juce::Colour(0xFFE6E3DC), juce::Colour(0xFF37393E), juce::Colour(0xFF1B1C1E),
                  juce::Colour(0xFF8E9197), juce::Colour(0xFF0D0D0E)};
const Theme kGrey{juce::Colour(0xFFC9CAC6), juce::Colour(0xFFB4B5B1), juce::Colour(0xFFA9AAA6),
                  juce::Colour(0xFF8F908C), juce::Colour(0xFF26282A), juce::Colour(0xFFCE3026),
                  juce::Colour(0xFFCE3026), juce::Colour(0xFFECECE8), juce::Colour(0xFFD3D4D0),
                  juce::Colour(0xFF26282A), juce::Colour(0xFFDCDDD9), juce::Colour(0xFF2C2E31),
                  juce::Colour(0xFFB9BCC0), juce::Colour(0xFF55575A)};

juce::Font lettering(float height)
{
    // The typeface is built once from the embedded font data and shared by every later call. Each
    // call returns a fresh Font at the requested height with slightly widened letter spacing.
    static juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor(
        BinaryData::jetbrainsmono700_ttf, BinaryData::jetbrainsmono700_ttfSize);
    juce::Font f(face);
    f.setHeight(height);
    f.setExtraKerningFactor(0.06f);
    return f;
}

// A legend at the legends' height, narrowed (not shrunk) when it is wider than its place.
void legende(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r,
             juce::Justification j = juce::Justification::centred, float height = kHauteurLegende)
{
    auto font = lettering(height);
    const float naturelle = font.getStringWidthFloat(text);
    // Text that fits keeps its natural width. Wider text is squeezed horizontally, but never below
    // 60 percent, so a legend twice as wide as its box is drawn at 0.6 and still overflows the
    // box. The zero check guards the division.
    if (naturelle > r.getWidth() && naturelle > 0.0f)
        font.setHorizontalScale(std::max(0.6f, r.getWidth() / naturelle));
    g.setFont(font);
    g.drawText(text, r, j, false);
}

juce::Rectangle<float> rectOf(const Control& c)
{
    return {(float)c.x, (float)c.y, (float)c.w, (float)c.h};
}

// A recessed area that groups a section, with its caption cut into the top edge.
// A recessed area that groups a section, with its caption cut into the top edge: at the left,
// or at the right where a key's legend stands under the left end.
struct Section
{
    juce::Rectangle<float> r;
    const char* caption;
    // True places the caption at the right end of the well's top edge instead of the left.
    bool droite;
};

// Positions are in panel units. The second well has an empty caption, so it is drawn without a
// caption box.
const Section kSections[] = {
    {{14.0f, 160.0f, 100.0f, 260.0f}, "TEMPO", false},
    {{196.0f, 124.0f, 482.0f, 254.0f}, "", false},
    {{790.0f, 66.0f, 490.0f, 346.0f}, "PARAMETERS", false},
    {{1282.0f, 56.0f, 180.0f, 364.0f}, "EDIT", false},
    {{1470.0f, 56.0f, 222.0f, 468.0f}, "TRACKS", false},
    {{14.0f, 484.0f, 794.0f, 156.0f}, "PERFORM", true},
    {{820.0f, 484.0f, 400.0f, 156.0f}, "NAVIGATE", true},
    {{1232.0f, 484.0f, 230.0f, 156.0f}, "MODE", true},
    {{1476.0f, 536.0f, 216.0f, 130.0f}, "TRIGGER", false},
    {{14.0f, 668.0f, 1678.0f, 158.0f}, "STEP SEQUENCER", false},
};

juce::Rectangle<float> boiteTitre(const Section& s)
{
    // An empty caption gives an empty rectangle, which section uses to skip the caption box.
    if (*s.caption == 0) return {};
    // The box is the caption's width plus 8 units on each side, 20 units tall and centred on the
    // well's top edge. It stands 18 units in from the chosen corner.
    const float w = lettering(kHauteurLegende).getStringWidthFloat(s.caption) + 16.0f;
    const float x = s.droite ? s.r.getRight() - 18.0f - w : s.r.getX() + 18.0f;
    return {x, s.r.getY() - 10.0f, w, 20.0f};
}

void section(juce::Graphics& g, const Theme& t, const Section& s)
{
    g.setColour(t.well.withAlpha(0.55f));
    g.fillRoundedRectangle(s.r, 10.0f);
    g.setColour(t.wellEdge);
    g.drawRoundedRectangle(s.r, 10.0f, 1.2f);
    const auto box = boiteTitre(s);
    if (box.isEmpty()) return;
    // The box takes the plate's gradient colour at the well's height, so it looks cut from the
    // plate and hides the well's border under the caption. A well at y 484 gets the colour
    // 484/kPanelH of the way from plateTop to plateBottom.
    g.setColour(t.plateTop.interpolatedWith(t.plateBottom, s.r.getY() / (float)kPanelH));
    g.fillRect(box);
    g.setColour(t.caption);
    legende(g, s.caption, box);
}

void knob(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    const auto centre = r.getCentre();
    const float radius = r.getWidth() / 2.0f;
    // cast shadow, knurled skirt, machined cap with concentric turning marks
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillEllipse(r.translated(0.0f, 3.0f).expanded(2.0f));
    g.setColour(t.knobBody);
    g.fillEllipse(r);
    g.setColour(t.knobBody.brighter(0.35f));
    // 72 radial strokes, one every 5 degrees, between 86 and 99 percent of the radius make the
    // knurled skirt.
    for (int k = 0; k < 72; ++k)
    {
        const float a = juce::MathConstants<float>::twoPi * (float)k / 72.0f;
        const juce::Point<float> dir(std::cos(a), std::sin(a));
        g.drawLine(juce::Line<float>(centre + dir * (radius * 0.86f), centre + dir * (radius * 0.99f)), 0.8f);
    }
    const auto cap = r.reduced(radius * 0.2f);
    juce::ColourGradient metal(t.knobTop.brighter(0.45f), cap.getX(), cap.getY(), t.knobTop.darker(0.55f),
                               cap.getRight(), cap.getBottom(), false);
    g.setGradientFill(metal);
    g.fillEllipse(cap);
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    // Rings start 15 percent in and step by 12 percent of the half-width until the step reaches 1,
    // giving the turning marks on the cap.
    for (float f = 0.15f; f < 1.0f; f += 0.12f)
        g.drawEllipse(cap.reduced(cap.getWidth() * 0.5f * f), 0.6f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawEllipse(cap, 1.0f);
    // the value arc printed around the knob: ticks from 7 to 5 o'clock
    g.setColour(t.ink.withAlpha(0.55f));
    for (int k = 0; k <= 10; ++k)
    {
        // The ticks are 27 degrees apart and span 270 degrees, from -225 to 45. Because y points
        // down, this runs from lower left over the top to lower right. Ticks 0, 5 and 10 are
        // longer and thicker.
        const float deg = -225.0f + 27.0f * (float)k;
        const float a = juce::degreesToRadians(deg);
        const juce::Point<float> dir(std::cos(a), std::sin(a));
        g.drawLine(juce::Line<float>(centre + dir * (radius + 4.0f),
                                     centre + dir * (radius + (k % 5 == 0 ? 9.0f : 7.0f))),
                   k % 5 == 0 ? 1.4f : 0.9f);
    }
    g.setColour(t.ink);
    // The legend sits 7 units below the knob, in a box 30 units wider on each side, so long labels
    // need less squeezing.
    legende(g, c.label,
            juce::Rectangle<float>(r.getX() - 30.0f, r.getBottom() + 7.0f, r.getWidth() + 60.0f,
                                   kHauteurLegende));
}

// The transport keys are REC, PLAY and STOP; with FUNCTION they copy, clear and paste.
const char* principaleLegende(const char* name)
{
    // Only these three keys carry two legends. Any other name gives null, and key then prints the
    // control's own label.
    if (std::strcmp(name, "copy") == 0) return "REC";
    if (std::strcmp(name, "clear") == 0) return "PLAY";
    if (std::strcmp(name, "paste") == 0) return "STOP";
    return nullptr;
}

const char* secondeLegende(const char* name)
{
    if (std::strcmp(name, "copy") == 0) return "COPY";
    if (std::strcmp(name, "clear") == 0) return "CLEAR";
    if (std::strcmp(name, "paste") == 0) return "PASTE";
    return nullptr;
}

void key(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.fillRoundedRectangle(r.translated(0.0f, 2.5f).expanded(1.0f), 7.0f);
    g.setGradientFill(
        juce::ColourGradient(t.keyTop, r.getX(), r.getY(), t.keyBottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(juce::Colours::white.withAlpha(0.10f));
    g.drawRoundedRectangle(r.reduced(1.0f), 5.0f, 1.0f);
    g.setColour(t.keyText);
    // Step keys print their label inside the key at its bottom left and skip the above-or-below
    // placement.
    const bool step = std::strncmp(c.name, "step", 4) == 0;
    if (step)
    {
        legende(g, c.label, r.reduced(8.0f, 6.0f), juce::Justification::bottomLeft);
        return;
    }
    // The legend is printed on the plate above the key, or below it where another control or a
    // section's caption sits above. The four random keys share one caption above them, drawn by the
    // program (RANDOMIZE / CLEAR).
    juce::Rectangle<float> legend(r.getX() - 20.0f, r.getY() - kHauteurLegende - 3.0f, r.getWidth() + 40.0f,
                                  kHauteurLegende);
    // The rnd keys always take the lower position, leaving the space above for their shared
    // caption.
    bool dessous = std::strncmp(c.name, "rnd", 3) == 0;
    for (const auto& other : kControlsNeuf)
        dessous = dessous || (&other != &c && rectOf(other).intersects(legend.reduced(20.0f, 0.0f)));
    for (const auto& s : kSections)
        dessous = dessous || boiteTitre(s).intersects(legend.reduced(20.0f, 2.0f));
    if (dessous) legend.setY(r.getBottom() + 4.0f);
    g.setColour(t.ink);
    const auto* second = secondeLegende(c.name);
    // For the transport keys, the main legend is REC, PLAY or STOP rather than the table label.
    legende(g, second != nullptr ? juce::String(principaleLegende(c.name)) : juce::String(c.label), legend);
    if (second == nullptr) return;
    // What the key does with FUNCTION, printed under it in the accent colour.
    g.setColour(t.accent);
    legende(g, second,
            juce::Rectangle<float>(r.getX() - 20.0f, r.getBottom() + 4.0f, r.getWidth() + 40.0f,
                                   kHauteurLegende));
}

void flatKey(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    g.setColour(t.flatKey);
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
    g.setColour(t.keyText);
    // A key taller than it is wide is drawn as a mute key, with its legend turned a quarter turn
    // counter-clockwise.
    if (c.w < c.h)
    {
        // the narrow mute keys read bottom to top
        juce::Graphics::ScopedSaveState s(g);
        g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, r.getCentreX(),
                                                       r.getCentreY()));
        legende(g, c.label,
                juce::Rectangle<float>(r.getHeight() - 2.0f, r.getWidth()).withCentre(r.getCentre()));
        return;
    }
    // Keys under 20 units tall centre the label with a 2-unit margin. Taller keys set it
    // left-aligned, 30 units in from each side.
    legende(g, c.label, r.reduced(c.h < 20 ? 2.0f : 30.0f, 0.0f),
            c.h < 20 ? juce::Justification::centred : juce::Justification::centredLeft);
}

void ledSocket(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    g.setColour(t.ledSocket);
    // The socket is a light-edged ring 2.5 units wider than the LED, with a dark hole 1.5 units
    // inside the LED's outline.
    g.fillEllipse(r.expanded(2.5f));
    g.setColour(juce::Colours::white.withAlpha(0.12f));
    g.drawEllipse(r.expanded(2.5f), 0.8f);
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillEllipse(r.reduced(1.5f));
}

void screenBezel(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    // Only the bezel and a near-black face are drawn here, not any screen contents.
    g.fillRoundedRectangle(r.expanded(10.0f), 8.0f);
    g.setColour(t.wellEdge.brighter(0.2f));
    g.drawRoundedRectangle(r.expanded(10.0f), 8.0f, 1.5f);
    g.setColour(juce::Colour(0xFF101010));
    g.fillRect(r);
}

void caption(juce::Graphics& g, const Theme& t, const juce::String& text, float x, float y, float w,
             juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour(t.caption);
    // The text is nudged up one unit, in a box one legend height tall and w wide.
    legende(g, text, juce::Rectangle<float>(x, y - 1.0f, w, kHauteurLegende), j);
}

void plaque(juce::Graphics& g, const Theme& t)
{
    g.setGradientFill(
        juce::ColourGradient(t.plateTop, 0.0f, 0.0f, t.plateBottom, 0.0f, (float)kPanelH, false));
    g.fillAll();
    // brushed plate: faint horizontal grain
    for (int y = 0; y < kPanelH; y += 3)
    {
        // Every third row gets a one-unit line, alternating faint white and faint black, for the
        // brushed grain.
        g.setColour((y / 3) % 2 == 0 ? juce::Colours::white.withAlpha(0.012f)
                                     : juce::Colours::black.withAlpha(0.012f));
        g.fillRect(0, y, kPanelW, 1);
    }
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawRect(juce::Rectangle<float>(0.5f, 0.5f, kPanelW - 1.0f, kPanelH - 1.0f), 1.0f);
    // Four screw heads, each 12 units in from a corner, each with a diagonal slot.
    for (auto p :
         {juce::Point<float>(12, 12), juce::Point<float>(kPanelW - 12.0f, 12),
          juce::Point<float>(12, kPanelH - 12.0f), juce::Point<float>(kPanelW - 12.0f, kPanelH - 12.0f)})
    {
        g.setColour(t.knobTop.darker(0.3f));
        g.fillEllipse(juce::Rectangle<float>(9.0f, 9.0f).withCentre(p));
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.drawLine(p.x - 3.0f, p.y - 3.0f, p.x + 3.0f, p.y + 3.0f, 1.2f);
    }
}

// The section wells, drawn under the controls, then the brand and model.
void sectionsEtMarque(juce::Graphics& g, const Theme& t)
{
    for (const auto& section_ : kSections)
        section(g, t, section_);

    // brand and model
    g.setColour(t.accent);
    // The brand is drawn with drawText at 34 units, so it is not narrowed the way legende narrows
    // text.
    g.setFont(lettering(34.0f));
    g.drawText("ULVEX", juce::Rectangle<float>(220.0f, 40.0f, 300.0f, 40.0f),
               juce::Justification::centredLeft, false);
    g.setColour(t.ink.withAlpha(0.8f));
    legende(g, "SIX-TRACK SYNTHESIZER GROOVEBOX",
            juce::Rectangle<float>(222.0f, 80.0f, 400.0f, kHauteurLegende), juce::Justification::centredLeft);
}

void controles(juce::Graphics& g, const Theme& t)
{
    // Controls are drawn in the table's order, so where two overlap, the later one paints over the
    // earlier.
    for (const auto& c : kControlsNeuf)
    {
        switch (c.kind)
        {
        case kKnob:
            knob(g, t, c);
            break;
        case kKey:
            key(g, t, c);
            break;
        case kFlatKey:
            flatKey(g, t, c);
            break;
        case kScreen:
            screenBezel(g, t, c);
            break;
        default:
            break;
        }
    }
    // kReload is drawn as a key on its own, after the table's controls.
    key(g, t, kReload);
    // LED sockets last: some sit on the keys they belong to.
    for (const auto& c : kControlsNeuf)
        if (c.kind == kLed) ledSocket(g, t, c);
}

// Legends that belong to groups rather than to one control.
void legendesDeGroupes(juce::Graphics& g, const Theme& t)
{
    // Fixed positions in panel units. Each caption is drawn in the caption colour and left-aligned
    // unless told otherwise.
    caption(g, t, "PATTERN", 1367.0f, 506.0f, 80.0f);
    caption(g, t, "SONG", 1367.0f, 533.0f, 80.0f);
    caption(g, t, "A-D", 489.0f, 506.0f, 60.0f);
    caption(g, t, "E-H", 489.0f, 533.0f, 60.0f);
    caption(g, t, "REC", 584.0f, 544.0f, 60.0f);
    caption(g, t, "AMP", 1520.0f, 555.0f, 50.0f);
    caption(g, t, "FILTER", 1520.0f, 583.0f, 50.0f);
    caption(g, t, "LFO", 1520.0f, 610.0f, 50.0f);
    caption(g, t, "PAGE", 1560.0f, 690.0f, 104.0f, juce::Justification::centred);
}

} // namespace

void dessinePanneau(juce::Graphics& g, bool sombre)
{
    // sombre selects the dark theme and false the grey one. The layers go plate, wells and brand,
    // controls, then group legends, each painting over the one before.
    const auto& t = sombre ? kDark : kGrey;
    plaque(g, t);
    sectionsEtMarque(g, t);
    controles(g, t);
    legendesDeGroupes(g, t);
}

juce::Image imagePanneau(bool sombre, float pixelsParUnite)
{
    // Both sides are rounded and kept at least one pixel, so a zero or tiny scale still makes a
    // valid image. At 0.5 pixels per unit, the image is half the panel's size each way.
    juce::Image image(juce::Image::RGB, std::max(1, (int)std::lround(kPanelW * pixelsParUnite)),
                      std::max(1, (int)std::lround(kPanelH * pixelsParUnite)), true);
    juce::Graphics g(image);
    // Scaling the context lets all the drawing code keep working in panel units at any pixel
    // density.
    g.addTransform(juce::AffineTransform::scale(pixelsParUnite));
    dessinePanneau(g, sombre);
    return image;
}

} // namespace ulvex::ui::plaque
