/*
 * Works out, once per tick, what the panel's LEDs, knob indicators and step-key marks show, and
 * writes it into an EtatVivant. It reads the processor's kit, sequencer, song and view state, plus
 * the caller's EntreesLeds. calculeLeds sets the track, page, record, tempo, bank and trig-select
 * LEDs. calculeStepLeds sets the scale and step keys for whichever view is active. calculeKnobs
 * and calculeMarques fill the knob array and the step marks. Blinking is done by testing which
 * half of a fixed window the caller's millisecond clock falls in, so no blink state is kept
 * between calls.
 */
#include "Vivant.h"

#include "Marques.h"

#include "processor/parametres/ParamLayout.h"
#include "processor/InterfacePlaque.h"

namespace ulvex::ui::plaque
{

// Clamps both the track index and the stored length, so a bad track or length still gives
// 1..kMaxSteps steps.
int longueurPiste(const seq::Pattern& m, int track)
{
    return juce::jlimit(1, seq::kMaxSteps,
                        (int)m.tracks[(size_t)juce::jlimit(0, kNumTracks - 1, track)].longueur);
}

namespace
{
void pose(EtatVivant& v, const char* name, uint32_t colour)
{
    // indexControle gives a negative index for an unknown name, and the colour is then dropped
    // without error.
    const int i = indexControle(name);
    if (i >= 0) v.leds[(size_t)i] = colour;
}

void poseIndex(EtatVivant& v, const char* prefix, int n, uint32_t colour)
{
    pose(v, (juce::String(prefix) + juce::String(n)).toRawUTF8(), colour);
}

// Whether a step triggers the destination that trig select shows.
bool declenche(const seq::Step& s, int mode)
{
    // Mode 0 and any value outside 1..3 count a step as triggering only when all three flags are
    // set.
    switch (mode)
    {
    case 1:
        return s.amp;
    case 2:
        return s.filtre;
    case 3:
        return s.lfo;
    default:
        return s.amp && s.filtre && s.lfo;
    }
}
} // namespace

double periodeTempo(float bpm)
{
    // Tempos below 20 BPM are treated as 20, so the period never exceeds 3000 ms. For example, 120
    // BPM gives 500 ms.
    return 60000.0 / std::max(bpm, 20.0f);
}

void calculeLeds(EtatVivant& v, InterfacePlaque& p, const EntreesLeds& in)
{
    auto& kit = p.getKit();
    const int t = in.track;
    const uint8_t solo = kit.soloMask.load();
    // A track counts as muted if its own flag is set, if its bit is set in the mute mask, or if
    // any solo bit is set and its own bit is clear.
    for (int i = 0; i < kNumTracks; ++i)
    {
        const bool muted = kit.muted[(size_t)i].load() != 0 || ((kit.muteMask.load() >> i) & 1) != 0 ||
                           (solo != 0 && ((solo >> i) & 1) == 0);
        uint32_t c = 0;
        // A muted track shows yellow only when it is the edited track, and is dark otherwise. An
        // unmuted track goes dark while its blink count is above zero, which produces the trigger
        // flash.
        if (muted)
            c = i == t ? kLedYellow : 0;
        else if (in.clignote[(size_t)i] <= 0)
            c = i == t ? kLedRed : kLedGreen;
        poseIndex(v, "ledTrack", i + 1, c);
    }
    static const char* const pages[7] = {"ledSynth", "ledAmp",  "ledFltr", "ledFx",
                                         "ledLfo1",  "ledLfo2", "ledLfo3"};
    // The page index is clamped to 0..6, so exactly one of the seven page LEDs lights.
    pose(v, pages[juce::jlimit(0, 6, p.vue.uiPage.load())], kLedRed);

    const bool armed = p.getSequencer().recArme.load() != 0;
    // Live recording blinks in 180 ms halves, which takes priority over the steady red shown when
    // recording is only armed.
    if (p.vue.liveRecording.load())
        pose(v, "ledRec", (in.ms / 180) % 2 == 0 ? kLedRed : 0);
    else if (armed)
        pose(v, "ledRec", kLedRed);

    const double period = periodeTempo(p.tempoAffiche());
    // The LED is lit for the first 35% of each beat. At 120 BPM it is lit from 0 to 175 ms of
    // every 500 ms.
    if (std::fmod((double)in.ms, period) < 0.35 * period) pose(v, "ledTempo", kLedRed);

    // Without an explicit bank view, the bank is the current pattern divided by 16. For example,
    // pattern 70 is bank 4, which lights ledBankH. Banks 0..3 light ledBankD.
    const int bank = in.modes.bankView >= 0 ? in.modes.bankView : p.vue.currentPattern.load() / 16;
    pose(v, bank < 4 ? "ledBankD" : "ledBankH", kLedRed);
    pose(v, p.vue.songMode.load() ? "ledSong" : "ledPattern", kLedRed);
    switch (in.modes.trigSelect)
    {
    case 1:
        pose(v, "ledTrigAmp", kLedRed);
        break;
    case 2:
        pose(v, "ledTrigFilter", kLedRed);
        break;
    case 3:
        pose(v, "ledTrigLfo", kLedRed);
        break;
    default:
        pose(v, "ledTrigAmp", kLedRed);
        pose(v, "ledTrigFilter", kLedRed);
        pose(v, "ledTrigLfo", kLedRed);
        break;
    }
}

namespace
{
// The bank's patterns on the step keys: the current one yellow, those with content red.
void ledsDeBanque(EtatVivant& v, InterfacePlaque& p, int bankView)
{
    // Four banks share each scale LED. For example, bank 5 lights ledScale2 and covers patterns
    // 80..95.
    poseIndex(v, "ledScale", bankView % 4 + 1, kLedRed);
    for (int i = 0; i < 16; ++i)
    {
        const int pattern = bankView * 16 + i;
        uint32_t c = 0;
        if (pattern == p.vue.currentPattern.load())
            c = kLedYellow;
        else if (p.patternHasContent(pattern))
            c = kLedRed;
        poseIndex(v, "ledStep", i + 1, c);
    }
}

// A step's LED on the grid: selected yellow, playing yellow, then the shown layer's flag or the
// trig; a step with locks or a transposition blinks.
uint32_t couleurDuPas(const EntreesLeds& in, const seq::Track& track, int step, bool isPlaying)
{
    const auto& m = in.modes;
    const auto& s = track.steps[(size_t)step];
    // The held step and any bit in the selection mask both count as selected, and selection wins
    // over every other colour.
    const bool selected = step == m.heldStep || ((m.selectedSteps >> step) & 1) != 0;
    uint32_t c = 0;
    if (selected)
        c = kLedYellow;
    else if (m.layerView >= 1 && m.layerView <= 4)
    {
        const bool flag = m.layerView == 1   ? s.mute
                          : m.layerView == 2 ? s.accent
                          : m.layerView == 3 ? s.slide
                                             : track.swingpas[(size_t)step];
        // In a flag layer, a step that is off and not playing but has its flag set is still lit.
        if (flag || s.on || isPlaying) c = isPlaying ? kLedYellow : flag ? kLedGreen : kLedRed;
    }
    else if (s.on || isPlaying)
    {
        c = isPlaying ? kLedYellow : declenche(s, m.trigSelect) ? kLedRed : kLedGreen;
        // Steps with locks or a transposition go dark in alternate 160 ms halves. The playing step
        // never blinks.
        if (!isPlaying && (s.lockCount > 0 || s.trnOn) && (in.ms / 160) % 2 == 0) c = 0;
    }
    return c;
}
} // namespace

void calculeStepLeds(EtatVivant& v, InterfacePlaque& p, const EntreesLeds& in)
{
    const auto& m = in.modes;
    const int t = in.track;
    const int page = juce::jlimit(0, 3, m.shownPage);
    const int len = longueurPiste(in.motif, t);
    const int playing = p.getSequencer().displayStep(t);

    // The bank view takes over all the keys, so it returns before the scale LEDs are set for the
    // track.
    if (m.bankView >= 0)
    {
        ledsDeBanque(v, p, m.bankView);
        return;
    }
    // Rounds up to whole 16-step pages. For example, a length of 40 gives 3 pages.
    const int pages = (len + 15) / 16;
    // Any playing step at or past 48 counts as page 3. A negative step means nothing is playing,
    // and no page blinks.
    const int playPage = playing < 0 ? -1 : (playing < 48 ? playing / 16 : 3);
    for (int k = 0; k < pages && k < 4; ++k)
    {
        uint32_t c = k == page ? kLedYellow : kLedRed;
        // The page holding the playhead goes dark in the odd 220 ms halves.
        if (k == playPage && (in.ms / 220) % 2 == 1) c = 0;
        poseIndex(v, "ledScale", k + 1, c);
    }

    if (m.songView)
    {
        const auto& row = p.getSong().rows[(size_t)juce::jlimit(0, seq::kSongRows - 1, m.songRow)];
        for (int i = 0; i < kNumTracks; ++i)
            poseIndex(v, "ledStep", i + 1, ((row.mutes >> i) & 1) ? kLedRed : kLedGreen);
        return;
    }
    const auto& track = in.motif.tracks[(size_t)t];
    if (p.vue.arpKnobs.load())
    {
        // The rhythm's notes green, its rests red, and where the figure plays yellow.
        const int joue = p.vue.arpRythme[(size_t)t].load(std::memory_order_relaxed) - 1;
        for (int i = 0; i < juce::jlimit(1, 16, (int)track.arp.rlen); ++i)
            poseIndex(v, "ledStep", i + 1,
                      i == joue                     ? kLedYellow
                      : track.arp.coupes[(size_t)i] ? kLedGreen
                                                    : kLedRed);
        return;
    }
    if (m.scalePage)
    {
        for (int i = 0; i < 16; ++i)
        {
            const int step = page * 16 + i;
            // Only keys inside the track length are lit, and the last step is marked red.
            if (step < len) poseIndex(v, "ledStep", i + 1, step == len - 1 ? kLedRed : kLedGreen);
        }
        return;
    }
    for (int i = 0; i < 16; ++i)
    {
        const int step = page * 16 + i;
        // Keys past the end of the track are not written here.
        if (step < len) poseIndex(v, "ledStep", i + 1, couleurDuPas(in, track, step, step == playing));
    }
}

void calculeKnobs(EtatVivant& v, InterfacePlaque& p, int track)
{
    // A value of -1 means no indicator. Slot 0 is the track level, slots 1..8 are the data knobs,
    // and slot 9 is the master.
    v.knobs.fill(-1.0f);
    for (int k = 0; k < 8; ++k)
    {
        float value = -1.0f;
        if (!p.knobEmpty(k))
        {
            // The transposition knobs take priority over the arp knobs, which take priority over
            // the parameter mapped to the knob.
            if (p.vue.transpKnobs.load())
                value = p.motifKnobValue(k);
            else if (p.vue.arpKnobs.load())
                value = p.arpKnobValue(k);
            else if (auto* param = p.parameters().getParameter(p.knobParamId(k)))
                value = param->getValue();
        }
        v.knobs[(size_t)(1 + k)] = value;
    }
    if (auto* lev = p.parameters().getParameter(ParamIds::lev(track))) v.knobs[0] = lev->getValue();
    if (auto* master = p.parameters().getParameter(ParamIds::kitLev)) v.knobs[9] = master->getValue();
}

void calculeMarques(EtatVivant& v, const ModesEditeur& m, const seq::Pattern& motif, int track, bool arpPage)
{
    v.marques.fill(marques::kVide);
    // Marks are only shown in the plain step view. Every other view leaves every mark empty.
    if (m.bankView >= 0 || m.songView || arpPage || m.scalePage) return;
    const auto& t = motif.tracks[(size_t)track];
    const int len = longueurPiste(motif, track);
    for (int i = 0; i < 16; ++i)
    {
        const int step = juce::jlimit(0, 3, m.shownPage) * 16 + i;
        if (step < len) v.marques[(size_t)i] = marques::pack(t.steps[(size_t)step]);
    }
}

} // namespace ulvex::ui::plaque
