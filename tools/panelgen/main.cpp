// Draws the two front-panel pictures (dark and grey) from the control table, at two pixels per
// panel unit, and writes them as PNG files plus a C++ source that embeds them.

#include "BinaryData.h"
#include "ui/plaque/Controles.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstring>

using namespace ulvex::ui::plaque;

namespace
{
// Everything one picture needs beyond the control table: the PNG file name, the array name used in
// the generated source, and the colours the drawing helpers pick from.
struct Theme
{
    const char* file;
    const char* symbol;
    juce::Colour plateTop, plateBottom, well, wellEdge, ink, caption, accent, keyTop, keyBottom, keyText,
        flatKey, knobBody, knobTop, ledSocket;
};

// Initialised by position, so the values follow Theme's field order: file, symbol, then plateTop
// through ledSocket.
const Theme kDark{
    "panel_neuf_noir.png",    "panelNeufNoirPng",       juce::Colour(0xFF2B2D31), juce::Colour(0xFF1E1F22),
    juce::Colour(0xFF18191B), juce::Colour(0xFF3A3C41), juce::Colour(0xFFD9D6CE), juce::Colour(0xFFEED28C),
    juce::Colour(0xFFE0402F), juce::Colour(0xFF46484D), juce::Colour(0xFF2F3034), juce::Colour(0xFFE6E3DC),
    juce::Colour(0xFF37393E), juce::Colour(0xFF1B1C1E), juce::Colour(0xFF8E9197), juce::Colour(0xFF0D0D0E)};
// Same field order as kDark; here caption and accent are given the same colour.
const Theme kGrey{
    "panel_neuf_gris.png",    "panelNeufGrisPng",       juce::Colour(0xFFC9CAC6), juce::Colour(0xFFB4B5B1),
    juce::Colour(0xFFA9AAA6), juce::Colour(0xFF8F908C), juce::Colour(0xFF26282A), juce::Colour(0xFFCE3026),
    juce::Colour(0xFFCE3026), juce::Colour(0xFFECECE8), juce::Colour(0xFFD3D4D0), juce::Colour(0xFF26282A),
    juce::Colour(0xFFDCDDD9), juce::Colour(0xFF2C2E31), juce::Colour(0xFFB9BCC0), juce::Colour(0xFF55575A)};

// The lettering's typeface, held by main so that it (and its glyph cache) goes before the
// framework's leak check at exit.
juce::Typeface::Ptr face;

// Creates the typeface from the embedded font bytes on the first call only and keeps it in face;
// every call then returns a new Font of the requested height with a small fixed extra kerning.
juce::Font lettering(float height)
{
    if (face == nullptr)
        face = juce::Typeface::createSystemTypefaceFor(BinaryData::jetbrainsmono700_ttf,
                                                       BinaryData::jetbrainsmono700_ttfSize);
    juce::Font f(face);
    f.setHeight(height);
    f.setExtraKerningFactor(0.06f);
    return f;
}

// Control positions are whole panel units; they become floats so they can be drawn under the 2x
// transform that draw sets.
juce::Rectangle<float> rectOf(const Control& c)
{
    return {(float)c.x, (float)c.y, (float)c.w, (float)c.h};
}

// A recessed area that groups a section, with its caption cut into the top edge.
void section(juce::Graphics& g, const Theme& t, juce::Rectangle<float> r, const juce::String& caption)
{
    // The fill is translucent, so the plate's grain, drawn earlier, still shows through the well.
    g.setColour(t.well.withAlpha(0.55f));
    g.fillRoundedRectangle(r, 10.0f);
    g.setColour(t.wellEdge);
    g.drawRoundedRectangle(r, 10.0f, 1.2f);
    // An empty caption gives a plain well, as the second section call in draw uses.
    if (caption.isEmpty()) return;
    const auto font = lettering(11.0f);
    // The text gets 8 units of padding on each side; the box is 14 tall and starts 7 above the
    // well's top, so it straddles the edge.
    const float w = font.getStringWidthFloat(caption) + 16.0f;
    const juce::Rectangle<float> box(r.getX() + 18.0f, r.getY() - 7.0f, w, 14.0f);
    // The box is filled with the plate gradient's colour at the well's top y, so the well's edge
    // line looks cut by the caption; a well with its top at 0 would take exactly plateTop, and one
    // at kPanelH would take plateBottom.
    g.setColour(t.plateTop.interpolatedWith(t.plateBottom, (r.getY() - 0.0f) / (float)kPanelH));
    g.fillRect(box);
    g.setColour(t.caption);
    g.setFont(font);
    g.drawText(caption, box, juce::Justification::centred, false);
}

void knob(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    const auto centre = r.getCentre();
    const float radius = r.getWidth() / 2.0f;
    // cast shadow, knurled skirt, machined cap with concentric turning marks
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    // The shadow is the knob's circle moved 3 units down and grown by 2 on each side.
    g.fillEllipse(r.translated(0.0f, 3.0f).expanded(2.0f));
    g.setColour(t.knobBody);
    g.fillEllipse(r);
    g.setColour(t.knobBody.brighter(0.35f));
    // 72 short radial lines, one every 5 degrees, run between 0.86 and 0.99 of the radius to form
    // the knurled ring.
    for (int k = 0; k < 72; ++k)
    {
        const float a = juce::MathConstants<float>::twoPi * (float)k / 72.0f;
        const juce::Point<float> dir(std::cos(a), std::sin(a));
        g.drawLine(juce::Line<float>(centre + dir * (radius * 0.86f), centre + dir * (radius * 0.99f)), 0.8f);
    }
    // Inset by a fifth of the radius on each side, the cap's diameter is 80% of the knob's, so it
    // sits inside the knurl ring, which starts at 86%.
    const auto cap = r.reduced(radius * 0.2f);
    juce::ColourGradient metal(t.knobTop.brighter(0.45f), cap.getX(), cap.getY(), t.knobTop.darker(0.55f),
                               cap.getRight(), cap.getBottom(), false);
    g.setGradientFill(metal);
    g.fillEllipse(cap);
    g.setColour(juce::Colours::white.withAlpha(0.06f));
    // Rings for f = 0.15, 0.27, and so on up to about 0.99; each ring's diameter is (1 - f) of the
    // cap's, which gives about eight rings.
    for (float f = 0.15f; f < 1.0f; f += 0.12f)
        g.drawEllipse(cap.reduced(cap.getWidth() * 0.5f * f), 0.6f);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawEllipse(cap, 1.0f);
    // the value arc printed around the knob: ticks from 7 to 5 o'clock
    g.setColour(t.ink.withAlpha(0.55f));
    for (int k = 0; k <= 10; ++k)
    {
        // Eleven ticks 27 degrees apart, from -225 to 45 degrees; with y pointing down, angles
        // grow clockwise from 3 o'clock, so k = 0 is lower left, k = 5 (-90) is straight up and k
        // = 10 is lower right.
        const float deg = -225.0f + 27.0f * (float)k;
        const float a = juce::degreesToRadians(deg);
        const juce::Point<float> dir(std::cos(a), std::sin(a));
        // Ticks start 4 units outside the knob; k = 0, 5 and 10 are longer (out to +9) and thicker
        // than the rest.
        g.drawLine(juce::Line<float>(centre + dir * (radius + 4.0f),
                                     centre + dir * (radius + (k % 5 == 0 ? 9.0f : 7.0f))),
                   k % 5 == 0 ? 1.4f : 0.9f);
    }
    g.setColour(t.ink);
    g.setFont(lettering(11.0f));
    // The label box is 60 units wider than the knob and sits 8 units below it, so a long label is
    // not clipped to the knob's width.
    g.drawText(c.label,
               juce::Rectangle<float>(r.getX() - 30.0f, r.getBottom() + 8.0f, r.getWidth() + 60.0f, 14.0f),
               juce::Justification::centred, false);
}

// Key legends: tall enough to read at the opening size (about 8 px of capital at 0.83).
constexpr float kLegendeH = 13.5f;

// The transport keys are REC, PLAY and STOP; with FUNCTION they copy, clear and paste.
const char* principaleLegende(const char* name)
{
    // Only these three names get a transport legend; any other key gets nullptr and falls back to
    // its own label.
    if (std::strcmp(name, "copy") == 0) return "REC";
    if (std::strcmp(name, "clear") == 0) return "PLAY";
    if (std::strcmp(name, "paste") == 0) return "STOP";
    return nullptr;
}

// Returns non-null for exactly the names principaleLegende knows, and key relies on that pairing.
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
    // The shadow is the key's shape moved 2.5 units down and grown by 1, with a slightly larger
    // corner radius.
    g.fillRoundedRectangle(r.translated(0.0f, 2.5f).expanded(1.0f), 7.0f);
    g.setGradientFill(
        juce::ColourGradient(t.keyTop, r.getX(), r.getY(), t.keyBottom, r.getX(), r.getBottom(), false));
    // A vertical gradient runs from keyTop at the top edge to keyBottom at the bottom.
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(juce::Colours::white.withAlpha(0.10f));
    g.drawRoundedRectangle(r.reduced(1.0f), 5.0f, 1.0f);
    g.setColour(t.keyText);
    // Keys named "step…" carry their label on the keycap at bottom left and get no plate legend.
    const bool step = std::strncmp(c.name, "step", 4) == 0;
    if (step)
    {
        g.setFont(lettering(15.0f));
        g.drawText(c.label, r.reduced(8.0f, 6.0f), juce::Justification::bottomLeft, false);
        return;
    }
    // the legend is printed on the plate above the key, or below it where another control sits above
    juce::Rectangle<float> legend(r.getX() - 20.0f, r.getY() - kLegendeH - 3.0f, r.getWidth() + 40.0f,
                                  kLegendeH);
    // The four random keys share one caption above them, drawn by the program (RANDOMIZE / CLEAR).
    const bool random = std::strncmp(c.name, "rnd", 3) == 0;
    // Every control is tested against the middle band of the legend box, which is the key's own
    // width. Any overlap, or a random key, moves the legend to 4 units below the key. The key
    // itself is skipped by address.
    for (const auto& other : kControlsNeuf)
        if (random || (&other != &c && rectOf(other).intersects(legend.reduced(20.0f, 0.0f))))
            legend.setY(r.getBottom() + 4.0f);
    g.setColour(t.ink);
    g.setFont(lettering(kLegendeH));
    const auto* second = secondeLegende(c.name);
    // principaleLegende is non-null whenever secondeLegende is, so this String is never built from
    // a null pointer.
    g.drawText(second != nullptr ? juce::String(principaleLegende(c.name)) : juce::String(c.label), legend,
               juce::Justification::centred, false);
    // A key with no FUNCTION meaning stops after its single legend.
    if (second == nullptr) return;
    // What the key does with FUNCTION, printed under it in the accent colour.
    g.setColour(t.accent);
    // The FUNCTION legend is 2 units smaller than the main one and is always placed 4 units below
    // the key.
    g.setFont(lettering(kLegendeH - 2.0f));
    g.drawText(
        second,
        juce::Rectangle<float>(r.getX() - 20.0f, r.getBottom() + 4.0f, r.getWidth() + 40.0f, kLegendeH),
        juce::Justification::centred, false);
}

void flatKey(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    g.setColour(t.flatKey);
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
    g.setColour(t.keyText);
    // A key taller than it is wide is one of the narrow vertical keys.
    if (c.w < c.h)
    {
        // the narrow mute keys read bottom to top
        juce::Graphics::ScopedSaveState s(g);
        // The text is turned a quarter-turn counter-clockwise about the key's centre;
        // ScopedSaveState undoes the turn when the block ends.
        g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi, r.getCentreX(),
                                                       r.getCentreY()));
        g.setFont(lettering(9.0f));
        // A box with its width and height swapped and centred on the key lies along the key's
        // length once rotated.
        g.drawText(c.label, juce::Rectangle<float>(r.getHeight(), r.getWidth()).withCentre(r.getCentre()),
                   juce::Justification::centred, false);
        return;
    }
    // Keys under 20 units tall get 9-unit text, centred, with 2 units of margin; taller keys get
    // 11-unit text, left-aligned, 30 units in.
    g.setFont(lettering(c.h < 20 ? 9.0f : 11.0f));
    g.drawText(c.label, r.reduced(c.h < 20 ? 2.0f : 30.0f, 0.0f),
               c.h < 20 ? juce::Justification::centred : juce::Justification::centredLeft, false);
}

void ledSocket(juce::Graphics& g, const Theme& t, const Control& c)
{
    const auto r = rectOf(c);
    g.setColour(t.ledSocket);
    // The socket ring extends 2.5 units beyond the LED's rectangle and has a faint light rim; the
    // dark lens sits 1.5 units inside the rectangle.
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
    // The bezel extends 10 units around the screen; the screen rectangle itself gets a fixed fill
    // that is the same in both themes.
    g.fillRoundedRectangle(r.expanded(10.0f), 8.0f);
    g.setColour(t.wellEdge.brighter(0.2f));
    g.drawRoundedRectangle(r.expanded(10.0f), 8.0f, 1.5f);
    g.setColour(juce::Colour(0xFF101010));
    g.fillRect(r);
}

// (x, y) is the top-left corner of a box size + 4 units tall, so a larger size grows the box
// downward from y.
void caption(juce::Graphics& g, const Theme& t, const juce::String& text, float x, float y, float w,
             juce::Justification j = juce::Justification::centredLeft, float size = 11.0f)
{
    g.setColour(t.caption);
    g.setFont(lettering(size));
    g.drawText(text, juce::Rectangle<float>(x, y, w, size + 4.0f), j, false);
}

juce::Image draw(const Theme& t)
{
    // The image is twice the panel's size in pixels; with the 2x scale below, every coordinate
    // here and in the helpers is in panel units, so the screw at (12, 12) lands at pixel (24, 24).
    juce::Image image(juce::Image::RGB, kPanelW * 2, kPanelH * 2, true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(2.0f));
    g.setGradientFill(
        juce::ColourGradient(t.plateTop, 0.0f, 0.0f, t.plateBottom, 0.0f, (float)kPanelH, false));
    // The plate background is a vertical gradient over the full panel height, the same one that
    // section samples for its caption boxes.
    g.fillAll();
    // brushed plate: faint horizontal grain
    for (int y = 0; y < kPanelH; y += 3)
    {
        g.setColour((y / 3) % 2 == 0 ? juce::Colours::white.withAlpha(0.012f)
                                     : juce::Colours::black.withAlpha(0.012f));
        g.fillRect(0, y, kPanelW, 1);
    }
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The border is inset by half a unit so its 1-unit stroke lies entirely inside the panel's
    // edge.
    g.drawRect(juce::Rectangle<float>(0.5f, 0.5f, kPanelW - 1.0f, kPanelH - 1.0f), 1.0f);
    // Four screw heads sit 12 units in from each corner; each is 9 units across with a diagonal
    // slot 6 units long.
    for (auto p :
         {juce::Point<float>(12, 12), juce::Point<float>(kPanelW - 12.0f, 12),
          juce::Point<float>(12, kPanelH - 12.0f), juce::Point<float>(kPanelW - 12.0f, kPanelH - 12.0f)})
    {
        g.setColour(t.knobTop.darker(0.3f));
        g.fillEllipse(juce::Rectangle<float>(9.0f, 9.0f).withCentre(p));
        g.setColour(juce::Colours::black.withAlpha(0.6f));
        g.drawLine(p.x - 3.0f, p.y - 3.0f, p.x + 3.0f, p.y + 3.0f, 1.2f);
    }

    // section wells, drawn under the controls
    section(g, t, {14.0f, 160.0f, 100.0f, 260.0f}, "TEMPO");
    section(g, t, {196.0f, 124.0f, 482.0f, 254.0f}, "");
    section(g, t, {790.0f, 66.0f, 490.0f, 346.0f}, "PARAMETERS");
    section(g, t, {1282.0f, 56.0f, 180.0f, 364.0f}, "EDIT");
    section(g, t, {1470.0f, 56.0f, 222.0f, 468.0f}, "TRACKS");
    section(g, t, {14.0f, 484.0f, 794.0f, 156.0f}, "PERFORM");
    section(g, t, {820.0f, 484.0f, 400.0f, 156.0f}, "NAVIGATE");
    section(g, t, {1232.0f, 484.0f, 230.0f, 156.0f}, "MODE");
    section(g, t, {1476.0f, 536.0f, 216.0f, 130.0f}, "TRIGGER");
    section(g, t, {14.0f, 668.0f, 1678.0f, 158.0f}, "STEP SEQUENCER");

    // brand and model
    g.setColour(t.accent);
    g.setFont(lettering(34.0f));
    g.drawText("ULVEX", juce::Rectangle<float>(220.0f, 40.0f, 300.0f, 40.0f),
               juce::Justification::centredLeft, false);
    g.setColour(t.ink.withAlpha(0.8f));
    g.setFont(lettering(11.5f));
    g.drawText("SIX-TRACK SYNTHESIZER GROOVEBOX", juce::Rectangle<float>(222.0f, 82.0f, 400.0f, 16.0f),
               juce::Justification::centredLeft, false);

    // Dispatch is by kind; LEDs and any other kind fall to default here and are either drawn later
    // or not drawn at all.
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
    // kReload is drawn as a key here, separately from the loop over kControlsNeuf.
    key(g, t, kReload);
    // LED sockets last: some sit on the keys they belong to.
    for (const auto& c : kControlsNeuf)
        if (c.kind == kLed) ledSocket(g, t, c);

    // legends that belong to groups rather than to one control
    caption(g, t, "PATTERN", 1367.0f, 506.0f, 80.0f);
    caption(g, t, "SONG", 1367.0f, 533.0f, 80.0f);
    caption(g, t, "A-D", 489.0f, 506.0f, 60.0f);
    caption(g, t, "E-H", 489.0f, 533.0f, 60.0f);
    caption(g, t, "REC", 584.0f, 544.0f, 60.0f);
    caption(g, t, "AMP", 1520.0f, 555.0f, 50.0f);
    caption(g, t, "FILTER", 1520.0f, 583.0f, 50.0f, juce::Justification::centredLeft, 9.5f);
    caption(g, t, "LFO", 1520.0f, 610.0f, 50.0f);
    caption(g, t, "PAGE", 1560.0f, 690.0f, 104.0f, juce::Justification::centred, 9.5f);
    return image;
}

// Builds one unsized unsigned char array and one size_t length per theme, in the order of pngs,
// writes the text over cpp and returns whether that write succeeded.
bool writeSource(const juce::File& cpp, const std::vector<std::pair<const Theme*, juce::MemoryBlock>>& pngs)
{
    juce::String out;
    out << "// Written by tools/panelgen during the build: the front-panel pictures as PNG bytes.\n"
           "#include \"PanelData.h\"\n\nnamespace ulvex::ressources\n{\n";
    for (const auto& [theme, data] : pngs)
    {
        out << "const unsigned char " << theme->symbol << "[] = {";
        const auto* bytes = static_cast<const unsigned char*>(data.getData());
        juce::MemoryOutputStream text;
        // Each byte is written in decimal followed by a comma, 24 to a line; a trailing comma
        // before the closing brace is valid in a C++ initialiser.
        for (size_t i = 0; i < data.getSize(); ++i)
        {
            if (i % 24 == 0) text << "\n";
            text << (int)bytes[i] << ",";
        }
        out << text.toString() << "};\n";
        // The size is cast to int64 so the String stream can print it.
        out << "const size_t " << theme->symbol << "Size = " << (juce::int64)data.getSize() << ";\n";
    }
    out << "} // namespace ulvex::ressources\n";
    return cpp.replaceWithText(out);
}
} // namespace

int main(int argc, char** argv)
{
    // The program takes exactly one argument, the output folder; anything else prints the usage
    // line and exits with 2.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ulvex_panelgen OUTPUT_DIR\n");
        return 2;
    }
    // Sets up the framework's GUI side, which the fonts and image drawing need for the rest of
    // main.
    juce::ScopedJuceInitialiser_GUI init;
    // A relative folder name is resolved from the current working directory.
    const juce::File dir(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    dir.createDirectory();
    std::vector<std::pair<const Theme*, juce::MemoryBlock>> pngs;
    // Dark is drawn first, then grey; pngs keeps that order for the generated source.
    for (const Theme* t : {&kDark, &kGrey})
    {
        const auto image = draw(*t);
        juce::MemoryOutputStream png;
        juce::PNGImageFormat format;
        // An encoding failure or a failed file write ends the program with status 1 before any
        // source is written.
        if (!format.writeImageToStream(image, png)) return 1;
        pngs.emplace_back(t, png.getMemoryBlock());
        if (!dir.getChildFile(t->file).replaceWithData(png.getData(), png.getDataSize())) return 1;
    }
    // The source is written only after both PNG files have been written.
    const bool written = writeSource(dir.getChildFile("PanelData.cpp"), pngs);
    // Drops the cached typeface while init is still alive, before main returns.
    face = nullptr;
    return written ? 0 : 1;
}
