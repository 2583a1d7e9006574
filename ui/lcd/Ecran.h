#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ulvex::lcd
{

constexpr int kLargeur = 128;
constexpr int kHauteur = 64;
constexpr int kCellules = kLargeur * kHauteur;
constexpr int kMaxPotards = 8;

// Ink of a cell: background, dim, full.
constexpr uint8_t kFond = 0, kPale = 1, kPlein = 2;

enum Ancre : uint8_t
{
    kGauche = 0,
    kCentre = 1,
    kDroite = 2
};

// One recorded vector command, repeating a primitive with smooth shapes and real type.
struct Trace
{
    enum Type : uint8_t
    {
        kRect = 0,
        kCadre,
        kTraitH,
        kTraitV,
        kAnneau,
        kAiguille,
        kTexte
    };
    uint8_t type = kRect;
    float x = 0, y = 0, w = 0, h = 0; // w is the angle of a needle
    uint8_t ink = kPlein;
    int step = 1;
    juce::String text;
    int size = 1;
    Ancre anchor = kGauche;
};

struct Potard
{
    int x = 0, y = 0;
    float angle = 0.0f;
    bool small = false;
};

// The screen's three colours for a theme.
struct Couleurs
{
    juce::Colour fond, plein, pale;
};
extern const Couleurs kEcranNeufNoir;
extern const Couleurs kEcranNeufGris;

// The 128 x 64 LCD: a raster of ink cells plus, while recording, the vector traces that repeat
// each primitive. Rebuilt from nothing for every frame.
class Ecran
{
public:
    std::array<uint8_t, kCellules> pixels{};
    std::array<uint8_t, kCellules> couverture{};
    std::array<Potard, kMaxPotards> potards{};
    int nbPotards = 0;
    float gras = 1.0f;
    float txt = 1.0f;
    bool enregistre = false;
    std::vector<Trace> traces;
    int profondeur = 0;

    // Clears both planes, the knobs and the traces, and switches recording on.
    void efface();

    int texte(int x, int y, const juce::String& text, uint8_t ink, int size = 1);
    void glyphe(int x, int y, juce::juce_wchar code, uint8_t ink, int size = 1);
    void texteDans(int x, int y, const juce::String& text, uint8_t ink, int boxX, int boxW, Ancre anchor,
                   int size = 1);
    void traitH(int x, int y, int length, uint8_t ink, int step = 1);
    void traitV(int x, int y, int length, uint8_t ink, int step = 1);
    void rect(int x, int y, int w, int h, uint8_t ink);
    void cadre(int x, int y, int w, int h, uint8_t ink);
    void anneau(int cx, int cy, uint8_t ink);
    void aiguille(int cx, int cy, float angle, uint8_t ink);
    void potard(int cx, int cy, float angle, uint8_t ink, bool small);
    // One cell set directly (clipped); covered only inside a recorded primitive.
    void pose(int x, int y, uint8_t ink);

    uint8_t at(int x, int y) const { return pixels[(size_t)(x + kLargeur * y)]; }
    bool couverte(int x, int y) const { return couverture[(size_t)(x + kLargeur * y)] != 0; }

    // Width of a raster text of n characters, and of its vector form.
    static int largeurRaster(int n, int size) { return n <= 0 ? 0 : size * (4 * n - 1); }
    // The vector width follows the text size factor once it outgrows the typeface's own
    // line height (1.32 em), the size at which the plain formula is exact.
    int largeurVecteur(int n, int size) const;

    void blit(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour full, juce::Colour dim, float snap,
              juce::Colour background, float hairline) const;
    void dessineTraces(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour full, juce::Colour dim,
                       juce::Colour background, juce::Typeface::Ptr typeface) const;

private:
    bool enregistrable() const { return enregistre && profondeur == 0; }
    void ajoute(Trace t);

    // Depth of nested drawing while recording: cells drawn inside are covered by a trace.
    struct Dedans
    {
        Ecran& e;
        explicit Dedans(Ecran& ecran) : e(ecran)
        {
            if (e.enregistre) ++e.profondeur;
        }
        ~Dedans()
        {
            if (e.enregistre) --e.profondeur;
        }
    };
};

// The level column at the left of a knob page.
void colonneNiveau(Ecran& e, bool highlighted, float level);

// Glyph rows (5 bytes, bit 4 left column) of a character, or nullptr when it has none.
const uint8_t* glypheDe(juce::juce_wchar code);

// The painter's settings, read once from ULVEX_GRAS, ULVEX_PIX and ULVEX_TXT.
struct Reglages
{
    float gras = 2.5f;
    float pix = 0.0f;
    float txt = 1.5f;
    static Reglages depuisEnvironnement();
    // The same rules over given texts (empty or absent: the default).
    static Reglages depuis(const juce::String& gras, const juce::String& pix, const juce::String& txt);
};

// The screen's typeface, created once from the embedded font and shared.
juce::Typeface::Ptr typefaceEcran();

// Where the 128 x 64 cells lie inside the panel's display rectangle.
juce::Rectangle<float> zoneDesCellules(juce::Rectangle<float> display);
// The part of the display rectangle showing the cells that differ between two frames, with a
// margin for the smooth shapes and type drawn over them; empty when none differ.
juce::Rectangle<float> zoneChangee(const Ecran& avant, const Ecran& apres, juce::Rectangle<float> display);

// Paints the screen into the panel's display rectangle: background, vignette, raster and traces,
// directly or through a pixelated image. `scale` is the editor's scale (for snapping cell edges),
// `physicalScale` the display's pixels per unit.
void peintEcran(juce::Graphics& g, juce::Rectangle<float> display, Ecran& e, const Couleurs& c,
                const Reglages& r, float scale, float physicalScale);

} // namespace ulvex::lcd
