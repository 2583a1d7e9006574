#pragma once

#include "Controles.h"
#include "ModesEditeur.h"
#include "Vivant.h"

#include "ui/lcd/Ecran.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ulvex
{
class InterfacePlaque;
}

namespace ulvex::ui::plaque
{

// A button of the top bar: a text button with a name; a popup-menu click runs its right-click
// action instead of clicking it.
class BoutonBarre : public juce::TextButton
{
public:
    BoutonBarre(const juce::String& name, const juce::String& text);
    std::function<void()> clicDroit;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    bool menuClick = false;
};

// The instrument's face: a picture of the front panel with a top bar, drawing only what changes.
class PlaqueEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int kOpenW = 1412, kOpenH = 738;
    static constexpr int kMinW = 851, kMinH = 462, kMaxW = 1702, kMaxH = 881;

    explicit PlaqueEditor(InterfacePlaque& p);
    ~PlaqueEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    juce::Point<float> toPanel(juce::Point<float> window) const { return (window - origin) / scale; }
    juce::Point<float> toWindow(juce::Point<float> panel) const { return panel * scale + origin; }
    juce::Rectangle<int> versFenetre(juce::Rectangle<float> panel) const;
    static const Control* hit(juce::Point<float> panel);
    static const Control* hitTout(juce::Point<float> panel);

    void poseLed(const char* name, uint32_t colour);
    void marque(const Control* c, char kind);
    void flashMessage(const juce::String& text);
    void allumerBouton(BoutonBarre* b, bool on);
    BoutonBarre* boutonBarre(const juce::String& name);
    void setDark(bool dark);
    bool isDark() const { return dark; }
    void rafraichirBarre();
    void calculeVivant();
    juce::Rectangle<int> rectDuChangement(const EtatVivant& before, const EtatVivant& after) const;
    // One tick of the 30 Hz cycle (public so that tools and tests can drive frames).
    void tick() { timerCallback(); }

    ModesEditeur modes;
    const EtatVivant& vivant() const { return *current; }
    float panelScale() const { return scale; }
    juce::Point<float> panelOrigin() const { return origin; }
    int barHeight() const { return barH; }
    // The area the last tick asked to repaint (empty when nothing changed).
    juce::Rectangle<int> derniereZone() const { return lastDirty; }
    // How many times the background picture was scaled into the cache.
    int fondsConstruits() const { return backgroundBuilds; }
    bool clearMode = false, scopeTrack = false;

private:
    void timerCallback() override;
    void construitBarre();
    void placeBarre();
    void construitFond(float physical);
    void drawKnobs(juce::Graphics& g, juce::Rectangle<int> clip) const;
    void drawLedAt(juce::Graphics& g, juce::Rectangle<float> r, uint32_t colour) const;
    void drawOverlays(juce::Graphics& g) const;
    void drawHeld(juce::Graphics& g, juce::Rectangle<float> r) const;
    void drawScreen(juce::Graphics& g) const;
    juce::Rectangle<float> legendeRandom() const;
    float physicalScale() const;

    InterfacePlaque& proc;
    bool dark = true;
    float scale = 1.0f;
    juce::Point<float> origin;
    int barH = 44;
    float barScale = 1.0f;

    juce::Image panelDark, panelGrey, background;
    float backgroundPhysical = 0.0f;
    int backgroundBuilds = 0;
    lcd::Reglages reglages;

    std::unique_ptr<seq::Pattern> copie;
    std::unique_ptr<EtatVivant> current, previous;
    std::array<int, kNumTracks> lastTriggers{}, blink{};
    int flashIndex = -1, flashTicks = 0;
    uint32_t flashColour = 0;
    juce::String heldName;
    int heldTicks = 0;
    int hovered = -1;
    bool firstPaint = true;
    juce::Rectangle<int> lastDirty;

    std::unique_ptr<juce::LookAndFeel> lookBarre; // outlives the buttons that use it
    juce::OwnedArray<BoutonBarre> barButtons;
    juce::Label title, presetCaption, presetName, patternCaption, patternName, version;
    std::array<int, 3> separators{};
};

} // namespace ulvex::ui::plaque
