/*
 * Draws the instrument's front panel and keeps it live. A background picture of the panel is
 * cached at the size it is shown. On top of it go the hover and flash highlights, the held keys,
 * the LCD, the knob pointers and the LEDs, all read from the `current` EtatVivant. `resized`
 * derives the panel scale and a whole-pixel origin under the top bar. `paint` rebuilds the cache
 * only when the displayed or device size changes, and draws only the controls that meet the clip
 * region. Mouse positions go back to panel coordinates through `toPanel`, and controls are
 * hit-tested against the `kControlsNeuf` table by their position in it.
 */
#include "PlaqueEditor.h"

#include "pelmar/autonome/HoteStandalone.h"

#include "Marques.h"
#include "Panneau.h"

#include "processor/InterfacePlaque.h"
#include "ui/look/LookReglages.h"
#include "ui/look/Palette.h"
#include "ui/projet/ProjetUlvex.h"

namespace ulvex::ui::plaque
{

PlaqueEditor::PlaqueEditor(InterfacePlaque& p) : juce::AudioProcessorEditor(p.processeur()), proc(p)
{
    copie = std::make_unique<seq::Pattern>();
    current = std::make_unique<EtatVivant>();
    previous = std::make_unique<EtatVivant>();
    reglages = lcd::Reglages::depuisEnvironnement();
    p.vue.facadeCreee = true;
    for (int t = 0; t < kNumTracks; ++t)
        lastTriggers[(size_t)t] = p.getKit().tracks[(size_t)t].triggerCount.load();
    // The editor's own widgets take the bar's look; in the standalone application every other
    // window (the settings) takes the dialogs' look.
    setLookAndFeel(&lookBarre);
    if (juce::JUCEApplicationBase::isStandaloneApp())
        juce::LookAndFeel::setDefaultLookAndFeel(&lookReglages());
    // The bar and the standalone's window controls both exist before `setSize` below. The
    // `resized` that it triggers places the bar buttons and chooses the bar's reference width from
    // `controlesFenetre`.
    construitBarre();
    // An installed close callback is the sign of the standalone window, which has no title bar.
    if (pelmar::hoteStandalone().fermerFenetre)
    {
        controlesFenetre = std::make_unique<pelmar::ControlesFenetre>();
        addAndMakeVisible(*controlesFenetre);
        avisSansSon = std::make_unique<AvisSansSon>();
        // Added hidden; it only becomes visible when shown later.
        addChildComponent(*avisSansSon);
    }
    // With `true` the listener also hears every nested child, so presses on bar buttons and the
    // project window mark a gesture too.
    addMouseListener(&marqueurGestes, true);
    setResizable(true, true);
    setResizeLimits(kMinW, kMinH, kMaxW, kMaxH);
    // Keeps the opening proportions, 1412 by 738, while resizing within the limits.
    if (auto* c = getConstrainer()) c->setFixedAspectRatio((double)kOpenW / (double)kOpenH);
    setSize(kOpenW, kOpenH);
    setWantsKeyboardFocus(true);
    // The timer starts last, once every member it may touch exists.
    startTimerHz(30);
}

void PlaqueEditor::MarqueurGestes::mouseDown(const juce::MouseEvent&)
{
    // Each of the three listener callbacks only marks a gesture; the event itself is left to the
    // component that receives it.
    proc.marqueGeste();
}

void PlaqueEditor::MarqueurGestes::mouseDrag(const juce::MouseEvent&)
{
    proc.marqueGeste();
}

void PlaqueEditor::MarqueurGestes::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    proc.marqueGeste();
}

PlaqueEditor::~PlaqueEditor()
{
    // Stopped first so no tick runs on a half-destroyed editor.
    stopTimer();
    projetFenetre.reset(); // it gives an auditioned sound back while the processor still listens
    // Open menus use this editor's look: they close with it (their choice goes nowhere anyway).
    juce::PopupMenu::dismissAllActiveMenus();
    // Cleared while `lookBarre` is still alive, since members are destroyed after this body.
    setLookAndFeel(nullptr);
    removeMouseListener(&marqueurGestes);
    relacheTout();
    proc.vue.transpKnobs = false;
    // An audition note of -1 means none. MIDI channels count from 1, so track t plays on channel t
    // + 1.
    for (int t = 0; t < kNumTracks; ++t)
    {
        const int note = proc.vue.auditionNote[(size_t)t].load();
        if (note >= 0) proc.getKeyboardState().noteOff(t + 1, note, 0.0f);
    }
}

BoutonBarre::BoutonBarre(const juce::String& name, const juce::String& text) : juce::TextButton(text)
{
    setName(name);
    // The keyboard belongs to the faceplate: Return must not click the last button clicked.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

void BoutonBarre::mouseDown(const juce::MouseEvent& e)
{
    // Remembered so that the matching mouseUp also bypasses the button; otherwise a right-click
    // could complete a click.
    menuClick = e.mods.isPopupMenu();
    if (menuClick)
    {
        if (clicDroit) clicDroit();
        return;
    }
    juce::TextButton::mouseDown(e);
}

void BoutonBarre::mouseUp(const juce::MouseEvent& e)
{
    if (menuClick)
    {
        menuClick = false;
        setState(juce::Button::buttonNormal); // the right-click never pressed it
        return;
    }
    juce::TextButton::mouseUp(e);
}

void PlaqueEditor::resized()
{
    // Example: a standalone window opening at 1412 wide gives barScale = 1412 / 1538 ≈ 0.918 and
    // barH = lround(40.4) = 40. In a plug-in the bar is measured against kOpenW, so it keeps 44.
    const int w = getWidth(), h = getHeight();
    // The standalone's bar also holds the window controls: it is measured against a wider window.
    barScale = std::min(1.0f, (float)w / (controlesFenetre != nullptr ? 1538.0f : (float)kOpenW));
    barH = std::min(h, (int)std::lround(44.0f * barScale));
    // The panel fits the area under the bar without distortion, limited by whichever of height or
    // width is tighter.
    scale = std::min((float)(h - barH) / (float)kPanelH, (float)w / (float)kPanelW);
    const float pw = std::round((float)kPanelW * scale), ph = std::round((float)kPanelH * scale);
    // Whole pixels, so the cached panel is copied rather than resampled every frame.
    origin = {std::round(((float)w - pw) / 2.0f), std::round((float)barH + ((float)(h - barH) - ph) / 2.0f)};
    placeBarre();
    if (avisSansSon != nullptr)
    {
        // The notice is at most 640 bar units wide and keeps 8 pixels of margin on each side; with
        // barScale 0.918 it is 588 wide.
        const int largeur = std::min(w - 16, (int)std::lround(640.0f * barScale));
        avisSansSon->setBounds((w - largeur) / 2, barH + 4, largeur, (int)std::lround(30.0f * barScale));
    }
    // The project window sits over the panel, inset by 6 % of its width and height.
    if (projetFenetre != nullptr)
        projetFenetre->setBounds(juce::Rectangle<float>(origin.x, origin.y, pw, ph)
                                     .reduced(0.06f * pw, 0.06f * ph)
                                     .toNearestInt());
    repaint();
}

juce::Rectangle<int> PlaqueEditor::versFenetre(juce::Rectangle<float> panel) const
{
    // Maps both corners, adds 6 window pixels and rounds outward so a clip test never misses a
    // partly covered pixel.
    const auto tl = toWindow(panel.getTopLeft()), br = toWindow(panel.getBottomRight());
    return juce::Rectangle<float>::leftTopRightBottom(tl.x, tl.y, br.x, br.y)
        .expanded(6.0f)
        .getSmallestIntegerContainer();
}

const Control* PlaqueEditor::hit(juce::Point<float> pt)
{
    // Only kinds ordered up to `kFlatKey` are clickable. The first match in table order wins, and
    // right and bottom edges are excluded.
    for (const auto& c : kControlsNeuf)
        if (c.kind <= kFlatKey && pt.x >= (float)c.x && pt.y >= (float)c.y && pt.x < (float)(c.x + c.w) &&
            pt.y < (float)(c.y + c.h))
            return &c;
    return nullptr;
}

const Control* PlaqueEditor::hitTout(juce::Point<float> pt)
{
    if (const auto* c = hit(pt)) return c;
    // LEDs are small, so they are found within 6 panel units of their box, but only after no
    // clickable control matched.
    for (const auto& c : kControlsNeuf)
        if (c.kind == kLed && juce::Rectangle<float>((float)c.x, (float)c.y, (float)c.w, (float)c.h)
                                  .expanded(6.0f)
                                  .contains(pt))
            return &c;
    return nullptr;
}

void PlaqueEditor::mouseMove(const juce::MouseEvent& e)
{
    const auto panel = toPanel(e.position);
    const auto* c = hit(panel);
    // The index is the control's position in `kControlsNeuf`, found by pointer difference.
    const int now = c != nullptr ? (int)(c - kControlsNeuf) : -1;
    const bool reload =
        juce::Rectangle<float>((float)kReload.x, (float)kReload.y, (float)kReload.w, (float)kReload.h)
            .contains(panel);
    // Moving inside the same control, or inside or outside the reload area, refreshes nothing.
    if (now == hovered && reload == reloadSurvol) return;
    hovered = now;
    reloadSurvol = reload;
    rafraichir();
}

void PlaqueEditor::mouseExit(const juce::MouseEvent&)
{
    if (hovered < 0 && !reloadSurvol) return;
    hovered = -1;
    reloadSurvol = false;
    rafraichir();
}

void PlaqueEditor::poseLed(const char* name, uint32_t colour)
{
    const int i = indexControle(name);
    // An unknown name gives a negative index and is ignored.
    if (i >= 0) current->leds[(size_t)i] = colour;
}

void PlaqueEditor::marque(const Control* c, char kind)
{
    if (c == nullptr) return;
    flashIndex = (int)(c - kControlsNeuf);
    // 'c' flashes red, 'v' green, anything else white. Only the index, colour and tick count are
    // set here.
    flashColour = kind == 'c' ? 0xFFFD4633 : kind == 'v' ? 0xFF4FD46A : 0xFFFFFFFF;
    flashTicks = 12;
}

void PlaqueEditor::flashMessage(const juce::String& text)
{
    modes.message = text;
    modes.messageTicks = 45;
}

void PlaqueEditor::setDark(bool d)
{
    dark = d;
    if (auto* b = boutonBarre("barTheme")) b->setButtonText(dark ? "LIGHT" : "DARK");
    // Emptying the cache makes the next paint rebuild it in the other palette.
    background = {};
    current->dark = dark;
    repaint();
}

float PlaqueEditor::physicalScale() const
{
    // Never below 1; a component not yet on screen has no peer and counts as 1.
    if (auto* peer = getPeer()) return (float)std::max(1.0, peer->getPlatformScaleFactor());
    return 1.0f;
}

void PlaqueEditor::construitFond(float physical)
{
    // Rounded to the displayed size first, then multiplied, the same arithmetic `paint` uses to
    // decide whether the cache still fits. At least 1 pixel each way.
    const int w = std::max(1, (int)std::lround(std::round((float)kPanelW * scale) * physical));
    const int h = std::max(1, (int)std::lround(std::round((float)kPanelH * scale) * physical));
    background = juce::Image(juce::Image::RGB, w, h, false);
    juce::Graphics g(background);
    // Drawn at the size it is shown, so its legends stay sharp at the smallest window.
    const float k = (float)w / (float)kPanelW;
    g.addTransform(juce::AffineTransform::scale(k, (float)h / (float)kPanelH));
    dessinePanneau(g, dark);
    g.setColour(dark ? juce::Colour(238, 210, 140) : juce::Colour(206, 48, 38));
    // Dividing by k undoes the transform and physical scales to device pixels, so the bracket is
    // max(1, 2·scale) window pixels thick.
    const float thick = std::max(1.0f, 2.0f * scale) / k * physical;
    // Four groups of four step keys. Each gets a bracket 33 units below its first key, inset 3
    // units at each end, with 6-unit ticks up at both ends.
    for (int group = 0; group < 4; ++group)
    {
        const auto* first = trouveControle(("step" + juce::String(group * 4 + 1)).toRawUTF8());
        const auto* last = trouveControle(("step" + juce::String(group * 4 + 4)).toRawUTF8());
        const float y = (float)(first->y + first->h + 33);
        const float x0 = (float)first->x + 3.0f, x1 = (float)(last->x + last->w) - 3.0f;
        g.drawLine(x0, y, x1, y, thick);
        g.drawLine(x0, y, x0, y - 6.0f, thick);
        g.drawLine(x1, y, x1, y - 6.0f, thick);
    }
    // Stored so `paint` can tell when the device scale changed; the build count is read through
    // `fondsConstruits`.
    backgroundPhysical = physical;
    ++backgroundBuilds;
}

void PlaqueEditor::drawLedAt(juce::Graphics& g, juce::Rectangle<float> rect, uint32_t colour) const
{
    const juce::Colour c(colour);
    // Four layers: a 35 % halo 3 units wider, the body, a brighter core and a white highlight
    // toward the top-left. All are inset by 8 % of the width.
    const float i = 0.08f * rect.getWidth();
    const auto r = rect.reduced(i);
    g.setColour(c.withAlpha(0.35f));
    g.fillEllipse(r.expanded(3.0f));
    g.setColour(c);
    g.fillEllipse(r);
    g.setColour(c.brighter(0.7f));
    g.fillEllipse(r.reduced(0.28f * r.getWidth()));
    g.setColour(juce::Colours::white.withAlpha(0.45f));
    g.fillEllipse(r.getX() + 0.26f * r.getWidth(), rect.getY() + i + 0.17f * r.getHeight(),
                  0.3f * r.getWidth(), 0.26f * r.getHeight());
}

void PlaqueEditor::drawKnobs(juce::Graphics& g, const std::vector<bool>& aPeindre) const
{
    for (int i = 0; i < kNumControls; ++i)
    {
        const auto& c = kControlsNeuf[i];
        const float v = current->knobs[(size_t)i];
        // A negative value means the knob shows no pointer.
        if (c.kind != kKnob || v < 0.0f || !aPeindre[(size_t)i]) continue;
        const juce::Rectangle<float> r((float)c.x, (float)c.y, (float)c.w, (float)c.h);
        // Sweeps 270°: 0 → −225° (lower left), 0.5 → −90° (straight up with y downward), 1 → 45°
        // (lower right). Values above 1 are clamped.
        const float theta = juce::degreesToRadians((std::min(v, 1.0f) - 0.5f) * 270.0f - 90.0f);
        const juce::Point<float> dir(std::cos(theta), std::sin(theta));
        const auto centre = r.getCentre();
        // The dot radius is 3 units on a 56-unit knob and scales with the knob's width.
        const float d = 3.0f * r.getWidth() / 56.0f;
        if (std::strcmp(c.name, "master") == 0)
        {
            // The master knob gets a line from 52 % to 84 % of its radius instead of a dot. Each
            // knob's shadow is the same shape offset 1 unit down.
            const juce::Line<float> line(centre + dir * (0.52f * r.getWidth() / 2.0f),
                                         centre + dir * (0.84f * r.getWidth() / 2.0f));
            g.setColour(juce::Colours::black.withAlpha(0.5f));
            g.drawLine(juce::Line<float>(line.getStart().translated(0.0f, 1.0f),
                                         line.getEnd().translated(0.0f, 1.0f)),
                       d);
            g.setColour(juce::Colour(kDot));
            g.drawLine(line, d);
            continue;
        }
        const auto dot = centre + dir * (17.0f * r.getWidth() / 56.0f);
        g.setColour(juce::Colours::black.withAlpha(0.5f));
        g.fillEllipse(juce::Rectangle<float>(2 * d, 2 * d).withCentre(dot.translated(0.0f, 1.0f)));
        g.setColour(juce::Colour(kDot));
        g.fillEllipse(juce::Rectangle<float>(2 * d, 2 * d).withCentre(dot));
    }
}

void PlaqueEditor::drawHeld(juce::Graphics& g, juce::Rectangle<float> r) const
{
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillRoundedRectangle(r.reduced(2.0f), 6.0f);
    g.setColour(juce::Colour(0xFFE0402F).withAlpha(0.95f));
    g.drawRoundedRectangle(r.reduced(1.5f), 6.0f, 2.2f);
}

juce::Rectangle<float> PlaqueEditor::legendeRandom() const
{
    const auto* a = trouveControle("rndSteps");
    const auto* b = trouveControle("rndSynth");
    // Spans from the left of `rndSteps` to the right of `rndSynth`, from 22 to 2 units above the
    // top of `rndSteps`.
    return juce::Rectangle<float>::leftTopRightBottom((float)a->x, (float)(a->y - 22), (float)(b->x + b->w),
                                                      (float)(a->y - 2));
}

void PlaqueEditor::drawOverlays(juce::Graphics& g) const
{
    const auto& v = *current;
    auto rectOf = [](int i)
    {
        const auto& c = kControlsNeuf[i];
        return juce::Rectangle<float>((float)c.x, (float)c.y, (float)c.w, (float)c.h);
    };
    // `survol` and `flash` hold control indices, or -1 for none.
    if (v.survol >= 0)
    {
        g.setColour(juce::Colours::white.withAlpha(0.13f));
        g.fillRoundedRectangle(rectOf(v.survol).reduced(2.0f), 6.0f);
    }
    if (v.flash >= 0)
    {
        g.setColour(juce::Colour(v.flashColour).withAlpha(0.55f));
        g.fillRoundedRectangle(rectOf(v.flash).reduced(2.0f), 5.0f);
    }
    // the caption above the four random keys
    const auto box = legendeRandom();
    const juce::String text = v.legendeClear ? "CLEAR" : "RANDOMIZE";
    juce::Colour colour = dark ? (v.legendeClear ? juce::Colour(222, 58, 46) : juce::Colour(176, 156, 108))
                               : (v.legendeClear ? juce::Colour(206, 48, 38) : juce::Colour(66, 68, 72));
    const auto font = fonteTitreBaie();
    g.setFont(font);
    g.setColour(colour);
    g.drawText(text, box, juce::Justification::centredLeft, false);
    // The rule starts 10 units after the caption's measured width and runs to the box's right
    // edge, 2 units tall.
    const float after = box.getX() + font.getStringWidthFloat(text) + 10.0f;
    g.setColour(dark ? juce::Colour(238, 210, 140) : juce::Colour(206, 48, 38));
    g.fillRect(juce::Rectangle<float>::leftTopRightBottom(after, box.getY() + 10.0f, box.getRight(),
                                                          box.getY() + 12.0f));

    const juce::Rectangle<float> reload((float)kReload.x, (float)kReload.y, (float)kReload.w,
                                        (float)kReload.h);
    // Pressed takes precedence over hovered for the reload area.
    if (v.reloadPresse)
        drawHeld(g, reload);
    else if (v.reloadSurvol)
    {
        g.setColour(juce::Colours::white.withAlpha(0.13f));
        g.fillRoundedRectangle(reload.reduced(2.0f), 6.0f);
    }
    if (v.tenu.isNotEmpty())
        if (const auto* c = trouveControle(v.tenu.toRawUTF8())) drawHeld(g, rectOf((int)(c - kControlsNeuf)));
    if (v.fonction) drawHeld(g, rectOf(indexControle("function")));
    if (v.fill) drawHeld(g, rectOf(indexControle("fill")));
    // `pasTenu` counts from 0, while the step keys are named from "step1".
    if (v.pasTenu >= 0)
        drawHeld(g, rectOf(indexControle(("step" + juce::String(v.pasTenu + 1)).toRawUTF8())));

    // One mark per step key of the sixteen; `kVide` leaves a key unmarked.
    for (int i = 0; i < 16; ++i)
    {
        if (v.marques[(size_t)i] == marques::kVide) continue;
        const auto r = rectOf(indexControle(("step" + juce::String(i + 1)).toRawUTF8())).reduced(2.0f);
        marques::dessiner(g, r, marques::unpack(v.marques[(size_t)i]), juce::Colour(0xFFFD4633),
                          marques::encre(dark));
    }
}

void PlaqueEditor::drawScreen(juce::Graphics& g) const
{
    const auto* d = trouveControle("display");
    const auto& colours = dark ? lcd::kEcranNeufNoir : lcd::kEcranNeufGris;
    // Given both the panel scale and the device scale, so the LCD can be drawn at the screen's
    // real resolution.
    lcd::peintEcran(g, juce::Rectangle<float>((float)d->x, (float)d->y, (float)d->w, (float)d->h),
                    current->ecran, colours, reglages, scale, scale * physicalScale());
}

void PlaqueEditor::paint(juce::Graphics& g)
{
    // The live state is computed before the very first drawing, so nothing paints from an empty
    // state.
    if (firstPaint)
    {
        firstPaint = false;
        calculeVivant();
    }
    const float physical = std::max(1.0f, physicalScale());
    const int pw = (int)std::lround((float)kPanelW * scale), ph = (int)std::lround((float)kPanelH * scale);
    // Rebuilt when the cache is missing, the device scale moved, or its pixel size no longer
    // matches the displayed panel.
    if (!background.isValid() || std::abs(physical - backgroundPhysical) > 0.001f ||
        background.getWidth() != (int)std::lround((float)pw * physical) ||
        background.getHeight() != (int)std::lround((float)ph * physical))
        construitFond(physical);

    g.fillAll(juce::Colour(0xFF101012));
    // At device scale 1 the cache is exactly the displayed size and is copied; otherwise its
    // higher resolution is drawn into the logical rectangle.
    if (physical == 1.0f)
        g.drawImageAt(background, (int)origin.x, (int)origin.y);
    else
        g.drawImage(background, juce::Rectangle<float>(origin.x, origin.y, (float)pw, (float)ph));

    // the bar's band and its separators (a gradient: only when the bar is being painted)
    if (g.clipRegionIntersects({0, 0, getWidth(), barH}))
    {
        LookUlvex::bandeau(g, juce::Rectangle<float>(0.0f, 0.0f, (float)getWidth(), (float)barH));
        g.setColour(juce::Colour(0xFFD8D4CB).withAlpha(0.14f));
        for (int x : separators)
            if (x > 0) g.fillRect((float)x, 4.0f * barScale + 5.0f, 1.0f, 36.0f * barScale - 10.0f);
    }

    // Which controls meet the areas being painted, asked of the clip region itself (once scaled,
    // the context only knows the rectangle around them all).
    std::vector<bool> aPeindre((size_t)kNumControls);
    for (int i = 0; i < kNumControls; ++i)
    {
        const auto& c = kControlsNeuf[i];
        // With the margin a knob's ring and a LED's glow may reach past their control.
        aPeindre[(size_t)i] = g.clipRegionIntersects(versFenetre(
            juce::Rectangle<float>((float)c.x, (float)c.y, (float)c.w, (float)c.h).expanded(6.0f)));
    }
    // Restores the graphics context's transform when `paint` returns.
    juce::Graphics::ScopedSaveState save(g);
    g.addTransform(juce::AffineTransform::scale(scale).translated(origin));
    drawOverlays(g);
    if (aPeindre[(size_t)indexControle("display")]) drawScreen(g);
    drawKnobs(g, aPeindre);
    // LEDs are drawn last, over the knobs and overlays; colour 0 means the LED is off.
    for (int i = 0; i < kNumControls; ++i)
    {
        const auto& c = kControlsNeuf[i];
        const uint32_t colour = current->leds[(size_t)i];
        if (colour == 0 || !aPeindre[(size_t)i]) continue;
        drawLedAt(g, {(float)c.x, (float)c.y, (float)c.w, (float)c.h}, colour);
    }
}

} // namespace ulvex::ui::plaque
