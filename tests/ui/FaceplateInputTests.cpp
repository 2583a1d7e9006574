/*
 * Tests the faceplate editor's input handling by driving a `Face` (its processor `p`, its `editor`
 * and its `rig`) with clicks, presses, drags, typed notes, MIDI blocks and menu actions. Each test
 * then checks the status text from `message()` and the processor's published, stored or parameter
 * state. Every test and every table row builds a fresh `Face`, so modes never carry over. Order
 * matters throughout: keys are clicked in sequence, a long press is faked by moving `pressionMs`
 * back 400 between press and release, and MIDI must pass through `rig.block` before the editor or
 * processor service call that reads it.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"
#include "ui/plaque/PlaqueEditor.h"
#include "FaceTest.h"
#include "MaisonTemporaire.h"

#include <gtest/gtest.h>

#include <map>

using namespace ulvex;
using namespace ulvex::ui::plaque;
using namespace ulvex::test;

namespace
{
// In the key tables `kShift` stands for FUNCTION held during that one click. `kCmd` builds step
// selections and Command shortcuts, and `kAlt` makes a knob drag four times finer (1000 units
// instead of 250 for the whole range).
const juce::ModifierKeys kShift(juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kCmd(juce::ModifierKeys::commandModifier);
const juce::ModifierKeys kAlt(juce::ModifierKeys::altModifier);

// One panel interaction: a control name as the `Face` helpers take it, plus the modifiers held for
// that click.
struct Clic
{
    const char* key;
    // Default-constructed means no modifier, so `{"clear"}` is a plain click.
    juce::ModifierKeys mods{};
};
} // namespace

// Each row: the keys clicked in turn (Shift = FUNCTION held for that click), the message of the
// last one, and what the processor must then hold.
TEST(FaceplateKeys, KeyActionsInEveryMode)
{
    // A row is run on its own `Face`. Its clicks go in order, the last click's message is
    // compared, and then `check` must hold. Worked reading: `"track3"` leaves `uiTrack` at 2, so
    // keys are 1-based and tracks 0-based. `"mute4"` sets `mutes` to 8, bit 3. `"tempo"` then
    // FUNCTION+`"down"` goes from 120 to 110, while a plain `"up"` gives 121.
    struct Case
    {
        std::vector<Clic> clics;
        // An empty string means the message is not compared (see the loop), for rows whose only
        // effect is on state.
        const char* message;
        // Receives the whole `Face`, so a check can read the sequencer, the kit, the published
        // view `vue`, the editor modes or the current pattern `motif()`.
        std::function<bool(Face&)> check;
    } cases[] = {
        {{{"clear"}}, "PLAY", [](Face& f) { return f.p.getSequencer().localPlay.load(); }},
        {{{"clear"}, {"paste"}}, "STOP", [](Face& f) { return !f.p.getSequencer().localPlay.load(); }},
        {{{"copy"}}, "REC ON", [](Face& f) { return f.p.getSequencer().recArme.load() == 1; }},
        {{{"copy"}, {"copy"}}, "REC OFF", [](Face& f) { return f.p.getSequencer().recArme.load() == 0; }},
        {{{"copy"}, {"clear"}}, "LIVE REC", [](Face& f) { return f.p.vue.liveRecording.load(); }},
        {{{"track3"}}, "", [](Face& f) { return f.p.vue.uiTrack.load() == 2; }},
        {{{"track3", kShift}}, "TRK 3 MUTE", [](Face& f) { return f.p.getKit().muted[2].load() != 0; }},
        {{{"muteMode"}, {"track2"}}, "TRK 2 MUTE", [](Face& f) { return f.p.getKit().muted[1].load() != 0; }},
        {{{"mute4"}}, "MUTE 4 ON", [](Face& f) { return f.motif().mutes == 8; }},
        {{{"mute4", kShift}}, "SOLO 4 ON", [](Face& f) { return f.p.getKit().soloMask.load() == 8; }},
        {{{"pageFltr"}, {"pageNext"}}, "", [](Face& f) { return f.p.vue.uiPage.load() == 3; }},
        {{{"pageSynth"}, {"pagePrev"}}, "", [](Face& f) { return f.p.vue.uiPage.load() == 6; }},
        {{{"tempo"}}, "BPM 120", [](Face& f) { return f.editor.modes.tempoPage; }},
        {{{"tempo"}, {"up"}}, "BPM 121", [](Face& f) { return std::lround(f.p.tempoAffiche()) == 121; }},
        {{{"tempo"}, {"down", kShift}},
         "BPM 110",
         [](Face& f) { return std::lround(f.p.tempoAffiche()) == 110; }},
        {{{"arp", kShift}},
         "ARP ON",
         [](Face& f) { return f.p.vue.arpKnobs.load() && f.motif().tracks[0].arp.mode != 0; }},
        {{{"arp", kShift}, {"enter"}}, "ARP OFF", [](Face& f) { return f.motif().tracks[0].arp.mode == 0; }},
        {{{"arp", kShift}, {"arp", kShift}}, "ARP CLOSED", [](Face& f) { return !f.p.vue.arpKnobs.load(); }},
        {{{"transp", kShift}}, "TRANSPOSE", [](Face& f) { return f.p.vue.transpKnobs.load(); }},
        {{{"poly"}}, "SONG MODE", [](Face& f) { return f.p.vue.songMode.load(); }},
        {{{"poly"}, {"global"}}, "EDIT SONG", [](Face& f) { return f.editor.modes.songView; }},
        {{{"global"}, {"enter"}, {"up"}, {"enter"}}, "", [](Face& f) { return f.p.machineChoice(0) == 1; }},
        {{{"global"}, {"enter"}, {"down"}},
         "",
         [](Face& f) { return f.editor.modes.machineUnderSelection == 26; }},
        {{{"global"}, {"down"}, {"enter"}}, "", [](Face& f) { return f.p.vue.uiMode.load() == 0; }},
        {{{"global"}, {"down"}, {"enter"}, {"global"}},
         "ASSIGN OFF",
         [](Face& f) { return f.p.vue.uiMode.load() == -1; }},
        {{{"global"}, {"global"}}, "KIT OFF", [](Face& f) { return !f.editor.modes.globalMenu; }},
        {{{"bank"}}, "BANK E-H", [](Face& f) { return f.editor.modes.bankHalf == 1; }},
        {{{"swing"}}, "BANK C ?", [](Face& f) { return f.editor.modes.bankView == 2; }},
        {{{"swing"}, {"swing"}}, "BANK OFF", [](Face& f) { return f.editor.modes.bankView == -1; }},
        {{{"swing", kShift}, {"up"}}, "SWING 51%", [](Face& f) { return f.motif().swing == 51; }},
        {{{"slide", kShift}}, "SLIDE ON", [](Face& f) { return f.editor.modes.layerView == 3; }},
        {{{"muteMode", kShift}}, "MUTE STEPS", [](Face& f) { return f.editor.modes.layerView == 1; }},
        {{{"trigSelect"}, {"trigSelect"}},
         "TRIG FILTER",
         [](Face& f) { return f.editor.modes.trigSelect == 2; }},
        {{{"scaleSetup", kShift}}, "SCALE", [](Face& f) { return f.editor.modes.scalePage; }},
        {{{"scaleSetup", kShift}, {"up"}},
         "SCALE",
         [](Face& f) { return f.motif().tracks[0].longueur == 17; }},
        {{{"scaleSetup"}}, "PAGE 1/1", [](Face& f) { return f.editor.modes.shownPage == 0; }},
        {{{"scaleSetup", kShift}, {"up"}, {"scaleSetup", kShift}, {"scaleSetup"}},
         "PAGE 2/2",
         [](Face& f) { return f.editor.modes.shownPage == 1; }},
        {{{"poly", kShift}},
         "POLY V2",
         [](Face& f) { return !f.editor.fonction() && !f.p.vue.songMode.load(); }},
        {{{"global"}, {"exit"}}, "STEPS T1", [](Face& f) { return !f.editor.modes.globalMenu; }},
        // Keys without a use in this mode only say so.
        {{{"enter"}}, "ENTER M4", [](Face& f) { return f.motif().empty() && f.p.vue.uiMode.load() == -1; }},
        {{{"up"}}, "UP M4", [](Face& f) { return f.motif().empty() && f.p.vue.uiMode.load() == -1; }},
        {{{"function"}}, "", [](Face& f) { return f.editor.fonction(); }},
        {{{"function"}, {"track2"}}, "TRK 2 MUTE", [](Face& f) { return !f.editor.fonction(); }},
        {{{"rndSteps"}},
         "RND PAGE T1",
         [](Face& f)
         {
             // Only track 0 is inspected. A step counts as touched when it is on or its note is
             // not 60, the note every other row expects untouched steps to hold.
             const auto& steps = f.motif().tracks[0].steps;
             bool page = false, ailleurs = false;
             // Indices below 16 are the first page and the rest are elsewhere. Random steps must
             // land on the first page and leave every later page untouched.
             for (int i = 0; i < seq::kMaxSteps; ++i)
                 (i < 16 ? page : ailleurs) |= steps[(size_t)i].on || steps[(size_t)i].note != 60;
             return page && !ailleurs;
         }},
        {{{"rndNotes"}, {"rndNotes", kShift}},
         "CLEAR NOTES T1",
         [](Face& f)
         {
             // `rndNotes` first moves notes, then FUNCTION+`rndNotes` must put every step of track
             // 0 back to 60.
             for (const auto& s : f.motif().tracks[0].steps)
                 if (s.note != 60) return false;
             return true;
         }},
        {{{"rndSynth", kCmd}}, "RND PLK SYN T1", [](Face& f) { return f.p.nbVerrousMotif(0) > 0; }},
        {{{"fill"}}, "FILL", [](Face& f) { return !f.p.getSequencer().fill.load(); }},
    };
    // Each case gets a new `Face` so modes such as the global menu or an open page from one row
    // cannot change the next.
    for (const auto& c : cases)
    {
        Face f;
        // Built only for failure output, for example `"scaleSetup+F up scaleSetup+F scaleSetup "`,
        // with `+F` marking a FUNCTION (Shift) click.
        juce::String path;
        for (const auto& clic : c.clics)
        {
            f.click(clic.key, clic.mods);
            path << clic.key << (clic.mods.isShiftDown() ? "+F " : " ");
        }
        // Rows with an empty message skip this comparison and rely on `check` alone.
        if (juce::String(c.message).isNotEmpty()) EXPECT_EQ(f.message(), c.message) << path;
        EXPECT_TRUE(c.check(f)) << path;
    }
}

// `click` is a press then a release, which is why the table's `"fill"` row expects fill to be off
// again. Here the two halves are split to see the momentary state.
TEST(FaceplateKeys, FillLastsWhileTheKeyIsDown)
{
    Face f;
    f.press("fill");
    EXPECT_TRUE(f.p.getSequencer().fill.load());
    f.release("fill");
    EXPECT_FALSE(f.p.getSequencer().fill.load());
}

TEST(FaceplateKeys, TheCurrentTrackKeyAuditionsUntilReleased)
{
    Face f;
    f.press("track1");
    // The current track is index 0, so `track1` auditions note 60 on audition slot 0 while held.
    // -1 after release means no note.
    EXPECT_EQ(f.p.vue.auditionNote[0].load(), 60);
    f.release("track1");
    EXPECT_EQ(f.p.vue.auditionNote[0].load(), -1);
}

TEST(FaceplateSteps, ShortLongAndCommandPresses)
{
    Face f;
    f.click("step3");
    // A short press toggles the trig on and also sets its `amp` flag; a second short press turns
    // it off.
    EXPECT_TRUE(f.motif().tracks[0].steps[2].on) << "a short press toggles the trig";
    EXPECT_TRUE(f.motif().tracks[0].steps[2].amp);
    f.click("step3");
    EXPECT_FALSE(f.motif().tracks[0].steps[2].on);

    // A long press opens the step alone, and publishes it.
    f.press("step5");
    // Moves the recorded press time back 400 ms, so the release is judged a long press without
    // waiting.
    f.editor.modes.pressionMs -= 400;
    f.release("step5");
    // Step keys are 1-based and `heldStep` is 0-based: `"step5"` gives 4. The same index is
    // published as `selectedStep` with track 0.
    EXPECT_EQ(f.editor.modes.heldStep, 4);
    EXPECT_EQ(f.p.vue.selectedStep.load(), 4);
    EXPECT_EQ(f.p.vue.selectedStepTrack.load(), 0);
    EXPECT_FALSE(f.motif().tracks[0].steps[4].on) << "opening a step leaves its trig alone";
    f.click("step5");
    EXPECT_EQ(f.editor.modes.heldStep, -1) << "a short press on the held step closes it";
    EXPECT_EQ(f.p.vue.selectedStep.load(), -1);

    // Command-clicks build a selection; the held step is the highest.
    f.click("step2", kCmd);
    f.click("step7", kCmd);
    EXPECT_EQ(f.message(), "2 STEPS");
    EXPECT_EQ(f.editor.modes.heldStep, 6);
    EXPECT_EQ(f.p.vue.selection.load(), (uint64_t{1} << 1) | (uint64_t{1} << 6));
    // Command-clicking a selected step removes it and the held step falls back to the highest
    // remaining one, step2 (1). Removing the last one closes the selection with "STEP OFF".
    f.click("step7", kCmd);
    EXPECT_EQ(f.editor.modes.heldStep, 1);
    f.click("step2", kCmd);
    EXPECT_EQ(f.message(), "STEP OFF");
    EXPECT_EQ(f.editor.modes.heldStep, -1);

    // FUNCTION clears a step.
    f.click("step9");
    // FUNCTION clicked alone latches for the next key only, as the `"function"`, `"track2"` table
    // row shows. So the second `step9` click clears the step instead of toggling it.
    f.click("function");
    f.click("step9");
    EXPECT_EQ(f.message(), "STEP 9 CLEARED");
    EXPECT_FALSE(f.motif().tracks[0].steps[8].on);
}

TEST(FaceplateSteps, ModesGiveTheStepKeysOtherJobs)
{
    // Same shape as the key table, except `before` sets up a mode and a single step key is then
    // clicked. Its message is always compared.
    struct Case
    {
        std::vector<Clic> before;
        const char* step;
        const char* message;
        std::function<bool(Face&)> check;
    } cases[] = {
        {{{"slide", kShift}},
         "step4",
         "SLIDE 4 ON",
         [](Face& f) { return f.motif().tracks[0].steps[3].slide; }},
        {{{"muteMode", kShift}},
         "step2",
         "MUTE 2 ON",
         [](Face& f) { return f.motif().tracks[0].steps[1].mute; }},
        {{{"trigSelect"}},
         "step6",
         "AMP 6 ON",
         [](Face& f)
         {
             // One `trigSelect` click puts the step keys on the amp layer: the key turns the step
             // on with `amp` set and `filtre` clear. Two clicks reach the filter layer (see "TRIG
             // FILTER" in the key table).
             const auto& s = f.motif().tracks[0].steps[5];
             return s.on && s.amp && !s.filtre;
         }},
        {{{"scaleSetup", kShift}},
         "step12",
         "LEN 12",
         [](Face& f) { return f.motif().tracks[0].longueur == 12; }},
        {{{"arp", kShift}},
         "step3",
         "ARP S3 OFF",
         [](Face& f) { return !f.motif().tracks[0].arp.coupes[2]; }},
        {{{"arp"}},
         "step2",
         "A2",
         [](Face& f)
         {
             // `patternSelect` is stored normalised. Converting back must give index 1, which the
             // plain ARP key reached through `step2` and which the faceplate shows as "A2".
             auto* select = f.p.parameters().getParameter(ParamIds::patternSelect);
             return std::lround(select->convertFrom0to1(select->getValue())) == 1;
         }},
    };
    for (const auto& c : cases)
    {
        Face f;
        for (const auto& clic : c.before)
            f.click(clic.key, clic.mods);
        f.click(c.step);
        EXPECT_EQ(f.message(), c.message) << c.step;
        EXPECT_TRUE(c.check(f)) << c.step;
    }
}

TEST(FaceplateSteps, NoteDragAndPainting)
{
    Face f;
    const auto from = f.at("step1");
    // A point 40 panel units above the centre of `step1`. Negative y is upward on the panel.
    const auto up = f.at("step1", {0.0f, -40.0f});
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    f.editor.mouseDown(f.event(from, from, left));
    // Each event carries both the current point and the mouse-down point `from`, so the editor
    // measures the drag from the press: 40 units at 8 per semitone is 5, and 60 + 5 = 65. The drag
    // also turns the step on.
    f.editor.mouseDrag(f.event(up, from, left, true));
    f.editor.mouseUp(f.event(up, from, {}, true));
    EXPECT_TRUE(f.motif().tracks[0].steps[0].on);
    EXPECT_EQ(f.motif().tracks[0].steps[0].note, 65) << "a semitone per 8 panel units";

    // Painting across keys 2..4: the pressed step toggles once and the others follow it.
    const auto a = f.at("step2"), b = f.at("step3"), c = f.at("step4");
    // The press lands on `step2` and the drag crosses `step3` and `step4`. Every step reached
    // takes the state the first one toggled to, so all three end on.
    f.editor.mouseDown(f.event(a, a, left));
    f.editor.mouseDrag(f.event(b, a, left, true));
    f.editor.mouseDrag(f.event(c, a, left, true));
    f.editor.mouseUp(f.event(c, a, {}, true));
    for (int s : {1, 2, 3})
        EXPECT_TRUE(f.motif().tracks[0].steps[(size_t)s].on) << s;
}

TEST(FaceplateKnobs, DragsMoveTheParameterFineAndCoarse)
{
    Face f;
    const auto id = f.p.knobParamId(0);
    auto* param = f.p.parameters().getParameter(id);
    // Starts the first knob's parameter mid-range, so both directions have room before clamping.
    param->setValueNotifyingHost(0.5f);
    // Upward 50 units at 250 units per full range is +0.2, so 0.5 becomes 0.7.
    f.drag("data1", -50.0f);
    EXPECT_NEAR(f.param(id), 0.7f, 0.01f) << "250 panel units for the whole range";
    // With Alt, downward 100 units at 1000 per range is -0.1, so 0.7 becomes 0.6.
    f.drag("data1", 100.0f, kAlt);
    EXPECT_NEAR(f.param(id), 0.6f, 0.01f) << "Alt: 1000 units for the whole range";
    // 2000 units up would be +8 whole ranges; the value stops at exactly 1.0.
    f.drag("data1", -2000.0f);
    EXPECT_EQ(f.param(id), 1.0f) << "clamped";
}

TEST(FaceplateKnobs, AHeldStepTakesALockInsteadOfTheKnob)
{
    Face f;
    // The AMP page is opened first so that `data3` maps to lock slot 8 + 2, the third knob on this
    // page, just as `data1` maps to slot 8 in the all-track lock test.
    f.click("pageAmp");
    const auto id = f.p.knobParamId(2);
    const float before = f.param(id);
    // Same long-press trick as above: `step1` becomes the held step, and knob drags then write
    // locks into it.
    f.press("step1");
    f.editor.modes.pressionMs -= 400;
    f.release("step1");
    f.drag("data3", -25.0f);
    EXPECT_EQ(f.param(id), before) << "the knob itself stays";
    const auto* lock = f.motif().tracks[0].steps[0].lockFor(8 + 2);
    ASSERT_NE(lock, nullptr);
    // 25 units up at 250 per range adds 0.1 to the knob's own value, and the lock is stored as
    // relative rather than as an absolute value.
    EXPECT_NEAR(lock->valeur, before + 0.1f, 0.01f);
    EXPECT_TRUE(lock->isRelative());

    // A click without a move toggles the lock off again.
    f.click("data3");
    EXPECT_EQ(f.motif().tracks[0].steps[0].lockFor(8 + 2), nullptr);
    EXPECT_EQ(f.message(), "LOCK 3 OFF");
}

TEST(FaceplateKnobs, AllTrackDragsMoveEveryTrackFromItsOwnValue)
{
    Face f;
    f.click("pageAmp");
    // Each track t gets a different starting value, 0.1 × t, on page 1 knob 0, so the check can
    // tell whether each track moved from its own value.
    for (int t = 0; t < kNumTracks; ++t)
        f.p.parameters().getParameter(ParamIds::pageParamId(t, 1, 0))->setValueNotifyingHost(0.1f * (float)t);
    // Shift held on a knob drag applies the move to all tracks: 25 units up is +0.1 on each, for
    // example track 3 goes from 0.3 to 0.4.
    f.drag("data1", -25.0f, kShift);
    EXPECT_EQ(f.message(), "ALL TRACKS");
    for (int t = 0; t < kNumTracks; ++t)
        EXPECT_NEAR(f.param(ParamIds::pageParamId(t, 1, 0)), 0.1f * (float)t + 0.1f, 0.01f) << t;
}

TEST(FaceplateKnobs, AnAllTrackDragMovesStepLocksFromTheirValuesAtThePress)
{
    Face f;
    f.click("pageAmp");
    seq::Pattern p;
    auto& step = p.tracks[2].steps[0];
    step.on = true;
    // An absolute lock 0.95 on slot 8 (AMP page, first knob) of track 2's first step, on a track
    // other than the current one.
    step.setLock(8, 0.95f); // absolute
    // Replaces the stored pattern in slot 0, the one `motif()` shows here.
    f.p.setPatternAt(0, p);
    f.p.parameters().getParameter(ParamIds::pageParamId(0, 1, 0))->setValueNotifyingHost(0.5f);
    const auto from = f.at("data1");
    // Left button plus Shift is the all-track drag, so the lock on track 2 moves with the knob.
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                          .withFlags(juce::ModifierKeys::shiftModifier);
    f.editor.mouseDown(f.event(from, from, left));
    // +0.2 from 0.95 would be 1.15, so the lock stops at 1.0.
    f.editor.mouseDrag(f.event(f.at("data1", {0.0f, -50.0f}), from, left, true)); // +0.2: against the top
    EXPECT_EQ(f.motif().tracks[2].steps[0].lockFor(8)->valeur, 1.0f);
    // The second drag is measured from the press, not from the clamped 1.0: 25 units down is -0.1,
    // so 0.95 - 0.1 = 0.85. This shows the values were captured at mouse-down.
    f.editor.mouseDrag(f.event(f.at("data1", {0.0f, 25.0f}), from, left, true)); // -0.1 from the press
    f.editor.mouseUp(f.event(f.at("data1", {0.0f, 25.0f}), from, {}, true));
    EXPECT_NEAR(f.motif().tracks[2].steps[0].lockFor(8)->valeur, 0.85f, 0.005f);
}

TEST(FaceplateKnobs, ArpeggiatorPageKnobsEditThePattern)
{
    Face f;
    f.click("arp", kShift);
    // -125 units is half of the 250-unit range, which moves the direction knob across two of its
    // choices, ending at `sens` 3.
    f.drag("data3", -250.0f * 2.0f / 4.0f); // the direction knob from UP to CYCL
    EXPECT_EQ(f.motif().tracks[0].arp.sens, 3);
    // On the arpeggiator page a click on the eighth knob switches the arpeggio off.
    f.click("data8");
    EXPECT_EQ(f.message(), "ARP OFF");
}

TEST(FaceplateKeyboard, NoteKeysOctavesAndTransposition)
{
    Face f;
    auto& keys = f.p.getKeyboardState();
    // `clavierNotes` takes the whole set of letters now held. "a" sounds 60 on channel 1, adding
    // "w" adds 61, and an empty string releases both.
    f.editor.clavierNotes("a");
    EXPECT_TRUE(keys.isNoteOn(1, 60));
    f.editor.clavierNotes("aw");
    EXPECT_TRUE(keys.isNoteOn(1, 61)) << "w is the second layout's C#";
    f.editor.clavierNotes("");
    EXPECT_FALSE(keys.isNoteOn(1, 60));
    EXPECT_FALSE(keys.isNoteOn(1, 61));

    // Six octave-ups stop at +4.
    for (int i = 0; i < 6; ++i)
        f.editor.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(f.message(), "OCTAVE +4") << "clamped";
    f.editor.clavierNotes("k");
    // At octave +4, "k" gives 120, so "k" is 72 at octave 0: 72 + 4 × 12 = 120.
    EXPECT_TRUE(keys.isNoteOn(1, 120));
    f.editor.clavierNotes("");

    // On the transposition page the keys transpose the pattern.
    for (int i = 0; i < 5; ++i)
        f.editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    f.click("transp", kShift);
    f.editor.clavierNotes("s"); // D, one octave down: 50
    EXPECT_EQ(f.message(), "PAT -10");
    EXPECT_EQ(f.motif().transp, -10);
    EXPECT_FALSE(keys.isNoteOn(1, 50)) << "a transposition key sounds nothing";
}

TEST(FaceplateKeyboard, LosingFocusEndsTheNotesHeld)
{
    Face f;
    // "ad" holds 60 and 64. Losing focus must send note-offs for both, or the notes would hang.
    f.editor.clavierNotes("ad");
    ASSERT_TRUE(f.p.getKeyboardState().isNoteOn(1, 64));
    f.editor.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(f.p.getKeyboardState().isNoteOn(1, 60));
    EXPECT_FALSE(f.p.getKeyboardState().isNoteOn(1, 64));
}

TEST(FaceplateKeyboard, AHeldStepTakesTheNotePlayed)
{
    Face f;
    f.press("step2");
    f.editor.modes.pressionMs -= 400;
    f.release("step2");
    // With a held step, the note typed (64 for "d") is written into that step and turns it on,
    // instead of only sounding.
    f.editor.clavierNotes("d"); // E above middle C
    f.editor.clavierNotes("");
    EXPECT_TRUE(f.motif().tracks[0].steps[1].on);
    EXPECT_EQ(f.motif().tracks[0].steps[1].note, 64);
}

TEST(FaceplateKeyboard, DigitsMuteAndPageKeysChangePattern)
{
    Face f;
    // A typed digit gives the same mute message as FUNCTION+`track3`. PageUp moves to the next
    // pattern, A1 to A2.
    f.editor.keyPressed(juce::KeyPress('3', {}, '3'));
    EXPECT_EQ(f.message(), "TRK 3 MUTE");
    f.editor.keyPressed(juce::KeyPress(juce::KeyPress::pageUpKey));
    EXPECT_EQ(f.message(), "A2");
}

TEST(FaceplateCommands, OneCommandPerPanelKey)
{
    const auto& list = PlaqueEditor::commandes();
    // One command for each panel key, 50 in all.
    EXPECT_EQ(list.size(), 50u);
    auto find = [&](const char* name)
    {
        for (const auto& c : list)
            if (c.controle == name) return c;
        // An unmatched name returns a default `Commande`, so a misspelt control fails the field
        // comparisons instead of crashing.
        return PlaqueEditor::Commande{};
    };
    struct Case
    {
        const char* control;
        const char* learn;
        const char* label;
        const char* group;
    } cases[] = {
        {"track1", "TRK1", "Track 1", "Tracks"},
        {"step16", "16", "Step 16", "Steps"},
        {"copy", "REC", "REC", "Transport"},
        {"tempo", "TEMPO", "TEMPO", "Transport"},
        {"pageNext", "EDIT+", "EDIT +", "Navigation"},
        {"rndSynth", "SYNTH", "Random SYNTH", "Random"},
        {"global", "KIT", "GLOBAL (machine / song)", "Kit & song"},
        {"trigSelect", "TRIG", "TRIG SELECT", "Bank & modes"},
    };
    for (const auto& c : cases)
    {
        const auto got = find(c.control);
        EXPECT_EQ(got.nomLearn, c.learn) << c.control;
        EXPECT_EQ(got.label, c.label) << c.control;
        EXPECT_EQ(got.groupe, c.group) << c.control;
    }
}

TEST(FaceplateCommands, MidiLinkedControlsPressAndRelease)
{
    Face f;
    const int slot = 20;
    // `learnControlNames` is indexed from `kFirstSwitchSlot`, while `learnControllers` uses the
    // absolute slot. Both must name slot 20 for CC 64 to reach the `fill` switch.
    f.p.vue.learnControlNames[(size_t)(slot - EtatPublie::kFirstSwitchSlot)] = "fill";
    f.p.vue.learnControllers[(size_t)slot] = 64;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 0);
    // The MIDI goes through a processor block first, and only then does `serviceCcControles` read
    // it on the editor side. Value 127 presses and value 0 releases.
    f.rig.block(midi);
    f.editor.serviceCcControles();
    EXPECT_TRUE(f.p.getSequencer().fill.load());
    midi.clear();
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 0);
    f.rig.block(midi);
    f.editor.serviceCcControles();
    EXPECT_FALSE(f.p.getSequencer().fill.load());
}

TEST(FaceplateInput, KeysInAnyOrderNeverBreakThePattern)
{
    // Every key, step key and knob in a fixed pseudo-random order, with and without FUNCTION.
    Face f;
    // A fixed seed makes the 600 moves the same on every run, so a failure can be replayed.
    juce::Random random(7);
    for (int i = 0; i < 600; ++i)
    {
        const auto& c = kControlsNeuf[random.nextInt(kNumControls)];
        // LEDs and the screen take no input, so their draws are skipped rather than clicked.
        if (c.kind == kLed || c.kind == kScreen) continue;
        const auto mods = random.nextBool() ? kShift : juce::ModifierKeys{};
        if (c.kind == kKnob)
            f.drag(c.name, (float)random.nextInt({-300, 300}), mods);
        else
            f.click(c.name, mods);
        // About one move in ten changes the held typed notes. Each move is followed by a `tick`,
        // as the editor's timer would do.
        if (random.nextInt(10) == 0) f.editor.clavierNotes(random.nextBool() ? "ak" : "");
        f.editor.tick();
    }
    const auto& m = f.motif();
    for (const auto& t : m.tracks)
    {
        // The invariant checked after everything: every track length stays within 1..64 and no
        // step note exceeds 127.
        EXPECT_GE(t.longueur, 1);
        EXPECT_LE(t.longueur, 64);
        for (const auto& s : t.steps)
            EXPECT_LE(s.note, 127);
    }
}

TEST(FaceplateSong, FieldsAreEditedByDragWheelAndLevel)
{
    Face f;
    auto& song = f.p.getSong();
    // Three song rows. Row 0 repeats twice, row 1 uses pattern 5, and row 2 holds a negative
    // pattern value.
    song.count = 3;
    song.rows[0].motif = 0;
    song.rows[0].tours = 2;
    song.rows[1].motif = 5;
    song.rows[2].motif = -2;
    // SONG MODE, then GLOBAL, opens the song editor on the LCD.
    f.click("poly");
    f.click("global");
    ASSERT_TRUE(f.editor.modes.songView);
    f.editor.tick();
    // An LCD cell in window coordinates.
    auto cellule = [&](float x, float y)
    {
        // Maps a cell of the 128 × 64 LCD grid to window coordinates. The display control's
        // rectangle is shrunk by 4 on each side, cell (x, y) is taken at its centre (+0.5), and
        // the result goes through `toWindow`.
        const auto* d = trouveControle("display");
        const auto area =
            juce::Rectangle<float>((float)d->x, (float)d->y, (float)d->w, (float)d->h).reduced(4.0f);
        return f.editor.toWindow({area.getX() + (x + 0.5f) * area.getWidth() / 128.0f,
                                  area.getY() + (y + 0.5f) * area.getHeight() / 64.0f});
    };
    // Width of one character in LCD cells: the width that `ecran.largeurVecteur` gives for 40 at
    // size 1, divided by 40.
    const float advance = (float)f.editor.vivant().ecran.largeurVecteur(40, 1) / 40.0f;
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);

    // Row 1, its repeats (characters 7..9): a drag up of 9 cells is three steps.
    const auto start = cellule(6.0f + 8.0f * advance, 20.0f + 3.0f);
    const auto end = cellule(6.0f + 8.0f * advance, 20.0f + 3.0f - 9.0f);
    f.editor.mouseDown(f.event(start, start, left));
    EXPECT_EQ(f.editor.modes.songRow, 1);
    EXPECT_EQ(f.editor.modes.songColumn, 1);
    f.editor.mouseDrag(f.event(end, start, left, true));
    f.editor.mouseUp(f.event(end, start, {}, true));
    // 9 cells up at three cells per step is three steps on row 1's repeats.
    EXPECT_EQ(song.rows[1].tours, 4);

    // The wheel over row 0's transposition selects it and steps it.
    const auto over = cellule(6.0f + 12.0f * advance, 16.0f);
    juce::MouseWheelDetails notch{};
    // A `deltaY` of 0.5 is taken as one notch, which adds 5 to row 0's transposition from the
    // field the wheel is over.
    notch.deltaY = 0.5f;
    f.editor.mouseWheelMove(f.event(over, over, {}), notch);
    EXPECT_EQ(f.editor.modes.songRow, 0);
    EXPECT_EQ(f.editor.modes.songColumn, 2);
    EXPECT_EQ(song.rows[0].transp, 5) << "five units a notch";

    // The level knob sets the selected field from its value: transposition -36..36.
    f.drag("level", 2000.0f);
    EXPECT_EQ(song.rows[0].transp, -36);
}

TEST(FaceplateSounds, TheSoundPageAuditionsKeepsOrGoesBack)
{
    Face f;
    const int before = f.p.machineChoice(0);
    // Opens the sound page on the "MY SOUNDS" source.
    f.click("kit");
    ASSERT_TRUE(f.editor.modes.soundPage);
    EXPECT_EQ(f.editor.modes.soundSource, "MY SOUNDS");
    // FUNCTION+down moves to the next source; two moves reach "FACTORY", whose entries are one per
    // registered machine.
    f.click("down", kShift); // FUNCTION: the next source
    f.click("down", kShift);
    EXPECT_EQ(f.editor.modes.soundSource, "FACTORY");
    EXPECT_EQ(f.editor.modes.soundEntries.size(), MachineRegistry::count());
    f.click("down");
    // With nothing chosen, the first down selects entry 0 and the second entry 1. Each selection
    // is applied to track 0 at once so it can be heard.
    f.click("down"); // the second factory sound is heard on the track
    EXPECT_EQ(f.editor.modes.soundSelected, 1);
    EXPECT_EQ(f.p.machineChoice(0), 1);
    // EXIT closes the page and puts back the machine the track had before auditioning.
    f.click("exit");
    EXPECT_FALSE(f.editor.modes.soundPage);
    EXPECT_EQ(f.p.machineChoice(0), before) << "EXIT brings the old sound back";

    f.click("kit");
    EXPECT_EQ(f.editor.modes.soundSource, "FACTORY") << "the page reopens on its last source";
    // UP with nothing chosen wraps to the last entry. ENTER then keeps it.
    f.click("up"); // nothing chosen yet: up goes to the last entry
    const int last = MachineRegistry::count() - 1;
    EXPECT_EQ(f.editor.modes.soundSelected, last);
    f.click("enter");
    EXPECT_FALSE(f.editor.modes.soundPage);
    EXPECT_EQ(f.message(), "SOUND KEPT");
    EXPECT_EQ(f.p.machineChoice(0), last);
}

TEST(FaceplateKeyboard, LinkedKeysPressTheirControlsAndKeyLearnBindsThem)
{
    Face f;
    auto& seq = f.p.getSequencer();
    // Key learn: the next key is bound to the waiting control.
    f.editor.apprendTouche("fill");
    f.editor.apprendTouche("fill");
    EXPECT_EQ(f.message(), "KEY OFF");
    f.editor.apprendTouche("fill");
    f.editor.keyPressed(juce::KeyPress('z', {}, 'z'));
    EXPECT_EQ(f.p.controleDeTouche('z'), "fill");
    EXPECT_TRUE(f.message().startsWith("KEY ")) << f.message();
    // The key press that gets bound is consumed by learning and does not also press FILL.
    EXPECT_FALSE(seq.fill.load()) << "the learning press presses nothing";

    // The bound key presses its control while it is down (released keys are seen as up here).
    f.editor.keyPressed(juce::KeyPress('z', {}, 'z'));
    EXPECT_TRUE(seq.fill.load());
    // `keyStateChanged` checks which keys are still down. Here every key is seen as up, so the
    // bound control is released.
    f.editor.keyStateChanged(false);
    EXPECT_FALSE(seq.fill.load());

    // Binds a key directly without learning. `"clear"` is the PLAY key, as the first table row
    // shows.
    ASSERT_TRUE(f.p.poseLienClavier("clear", 'p')); // PLAY
    f.editor.keyPressed(juce::KeyPress('p', {}, 'p'));
    EXPECT_TRUE(seq.localPlay.load());
    f.editor.oublieTouche("clear");
    EXPECT_EQ(f.message(), "KEY CLEARED");
    // After forgetting, the control reports key 0, meaning no key.
    EXPECT_EQ(f.p.toucheDuControle("clear"), 0);
}

TEST(FaceplateKeyboard, MidiLearnActionsAndPickupMessages)
{
    Face f;
    // Arming a knob sets `learnArm` to the knob's slot, 2 for `data3`. Arming the same control
    // again disarms it to -1.
    f.editor.apprendMidi("data3");
    EXPECT_EQ(f.p.vue.learnArm.load(), 2);
    f.editor.apprendMidi("data3");
    EXPECT_EQ(f.message(), "LEARN OFF");
    EXPECT_EQ(f.p.vue.learnArm.load(), -1);
    f.editor.apprendMidi("mute2");
    // A mute key arms its own slot, 11 for `mute2`; switches such as `fill` get the slot
    // `learnSlotDe` reports.
    EXPECT_EQ(f.p.vue.learnArm.load(), 11);
    f.editor.apprendMidi("fill");
    EXPECT_EQ(f.p.vue.learnArm.load(), f.p.learnSlotDe("fill"));
    f.editor.oublieMidi("fill");
    EXPECT_EQ(f.message(), "UNLINKED");
    EXPECT_EQ(f.p.learnSlotDe("fill"), -1);

    // A refused knob move says where the knob is.
    f.p.vue.learnControllers[0] = 70;
    f.p.parameters().getParameter(f.p.knobParamId(0))->setValueNotifyingHost(0.0f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 70, 127), 0);
    f.rig.block(midi);
    // The block carries the CC, `serviceMidiLearn` refuses the far-off value, and
    // `montreStatutProcesseur` shows the knob letter, the incoming value and the knob's position:
    // "A 127>0".
    f.p.serviceMidiLearn();
    f.editor.montreStatutProcesseur();
    EXPECT_EQ(f.message(), "A 127>0");
}

TEST(FaceplateCommands, CommandZUndoesAndRedoesAGesture)
{
    Face f;
    // The history is serviced at 1000 ms and a gesture is marked there, so the step click belongs
    // to that gesture.
    f.p.serviceHistorique(1000.0);
    f.p.marqueGeste(1000.0);
    f.click("step3");
    ASSERT_TRUE(f.motif().tracks[0].steps[2].on);
    // Servicing at 1400 ms closes the gesture, so an undo becomes available. In the later test, at
    // 1100 ms the gesture is still pending.
    f.p.serviceHistorique(1400.0);
    ASSERT_TRUE(f.p.peutAnnuler());
    f.editor.keyPressed(juce::KeyPress('z', kCmd, 'z'));
    EXPECT_EQ(f.message(), "UNDO");
    EXPECT_FALSE(f.motif().tracks[0].steps[2].on);
    // Command+Shift+Z redoes. A second redo with nothing left reports "NO REDO".
    f.editor.keyPressed(juce::KeyPress('z', kCmd.withFlags(juce::ModifierKeys::shiftModifier), 'Z'));
    EXPECT_EQ(f.message(), "REDO");
    EXPECT_TRUE(f.motif().tracks[0].steps[2].on);
    f.editor.keyPressed(juce::KeyPress('z', kCmd.withFlags(juce::ModifierKeys::shiftModifier), 'Z'));
    EXPECT_EQ(f.message(), "NO REDO");
    // As X11 delivers Control+Z: the letter in the key code, a control code as the text.
    f.editor.keyPressed(juce::KeyPress('z', kCmd, 0x1a));
    EXPECT_EQ(f.message(), "UNDO");
    EXPECT_FALSE(f.motif().tracks[0].steps[2].on);
}

TEST(FaceplateMenus, TheKnobMenuLearnsAndClearsLocks)
{
    Face f;
    // `articles` turns the knob menu into a map keyed by item id, so each item is looked up by id.
    auto m = articles(f.editor.construitMenuPotard(2));
    struct Attendu
    {
        int id;
        const char* texte;
        bool actif, coche;
    };
    // Fresh state for knob 2: MIDI Learn and "Lock to this pattern" are enabled. Forget, clear
    // lock and the pattern-lock clears are disabled because there is nothing to forget or clear;
    // the count shows 0.
    for (const auto& a :
         {Attendu{400, "MIDI Learn", true, false}, Attendu{401, "Forget MIDI", false, false},
          Attendu{402, "Clear lock", false, false}, Attendu{710, "Lock to this pattern", true, false},
          Attendu{711, "Clear pattern lock", false, false},
          Attendu{700, "Clear pattern locks (0)", false, false}})
    {
        ASSERT_EQ(m.count(a.id), 1u) << a.id;
        EXPECT_EQ(m[a.id].texte, a.texte) << a.id;
        EXPECT_EQ(m[a.id].actif, a.actif) << a.id;
        EXPECT_EQ(m[a.id].coche, a.coche) << a.id;
    }

    // Knob letters run A, B, C from index 0, so knob 2 reports "LEARN C", and the same item then
    // offers to cancel.
    f.editor.actionPotard(400, 2);
    EXPECT_EQ(f.message(), "LEARN C");
    EXPECT_EQ(articles(f.editor.construitMenuPotard(2))[400].texte, "Cancel MIDI Learn");
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 33, 0), 0);
    // The CC 33 message goes through a processor block while learning is armed. The menu then
    // shows the linked CC and enables Forget.
    f.rig.block(midi);
    m = articles(f.editor.construitMenuPotard(2));
    EXPECT_EQ(m[401].texte, "Forget MIDI (CC 33)");
    EXPECT_TRUE(m[401].actif);
    f.editor.actionPotard(401, 2);
    EXPECT_EQ(f.message(), "MIDI C OFF");
    EXPECT_EQ(f.p.vue.learnControllers[2].load(), -1);

    // Locking the knob to this pattern checks item 710, disables it, enables 711 and counts one
    // pattern lock. Item 700 then clears all of A1's pattern locks.
    f.editor.actionPotard(710, 2);
    EXPECT_EQ(f.message(), "+PLK");
    m = articles(f.editor.construitMenuPotard(2));
    EXPECT_TRUE(m[710].coche);
    EXPECT_FALSE(m[710].actif);
    EXPECT_TRUE(m[711].actif);
    EXPECT_EQ(m[700].texte, "Clear pattern locks (1)");
    f.editor.actionPotard(700, 2);
    EXPECT_EQ(f.message(), "CLR PLK A1");
    EXPECT_EQ(f.p.nbVerrousMotif(0), 0);
}

TEST(FaceplateMenus, AControlsMidiAndKeySection)
{
    Face f;
    // The menu for a switch has four items: 900 MIDI Learn, 901 Forget MIDI, 902 Key Learn and 903
    // Forget key. Both forgets are disabled while nothing is linked.
    auto m = articles(f.editor.construitMenuMidiSeul("fill"));
    EXPECT_EQ(m[900].texte, "MIDI Learn");
    EXPECT_FALSE(m[901].actif);
    EXPECT_EQ(m[902].texte, "Key Learn");
    EXPECT_FALSE(m[903].actif);

    f.editor.actionMidi(900, "fill");
    EXPECT_TRUE(f.message().startsWith("LRN ")) << f.message();
    EXPECT_TRUE(articles(f.editor.construitMenuMidiSeul("fill"))[900].coche);
    // Item 902 arms key learning, so the next key press, 'z', is bound, and the Forget item names
    // it as "Z".
    f.editor.actionMidi(902, "fill");
    f.editor.keyPressed(juce::KeyPress('z', {}, 'z'));
    m = articles(f.editor.construitMenuMidiSeul("fill"));
    EXPECT_EQ(m[903].texte, "Forget key (Z)");
    EXPECT_TRUE(m[903].actif);
    f.editor.actionMidi(903, "fill");
    EXPECT_EQ(f.message(), "KEY CLEARED");
    f.editor.actionMidi(901, "fill");
    EXPECT_EQ(f.message(), "UNLINKED");
}

TEST(FaceplateEdit, CopyPasteDuplicateAndClearByScope)
{
    Face f;
    auto& e = f.editor;
    // The mask selects steps on track 0; bit 2 is step index 2, which gets note 67 and a lock in
    // slot 3.
    f.p.editeSteps(0, uint64_t{1} << 2,
                   [](seq::Step& s)
                   {
                       s.on = true;
                       s.note = 67;
                       s.setLock(3, 0.25f);
                   });

    // NOTE: a step copied onto another; clearing where the paste went clears it, and clearing
    // again brings back what was there before the paste. A clear, and the same clear again, brings
    // the locks back.
    EXPECT_TRUE(e.copier(kNote, 2));
    EXPECT_EQ(f.message(), "COPY NOTE");
    // The clipboard holds a note, so pasting it as a page is refused with "PASTE PAGE ?".
    EXPECT_FALSE(e.coller(kPage, 1));
    EXPECT_EQ(f.message(), "PASTE PAGE ?");
    EXPECT_TRUE(e.coller(kNote, 5));
    EXPECT_EQ(f.motif().tracks[0].steps[5].note, 67);
    // Each clear is undone by clearing the same target again. The first clear on the pasted step
    // only removes its locks and hints "AGAIN: UNDO"; the second clear undoes the paste, so the
    // step is off.
    EXPECT_TRUE(e.effacer(kNote, 5));
    EXPECT_EQ(f.message(), "CLR NOTE LK\nAGAIN: UNDO");
    EXPECT_TRUE(f.motif().tracks[0].steps[5].on);
    EXPECT_EQ(f.motif().tracks[0].steps[5].lockFor(3), nullptr) << "the pasted step's locks cleared";
    EXPECT_TRUE(e.effacer(kNote, 5));
    EXPECT_EQ(f.message(), "UNDO NOTE");
    EXPECT_FALSE(f.motif().tracks[0].steps[5].on);
    // On the source step the first clear removes the locks, and the same clear again brings them
    // back.
    EXPECT_TRUE(e.effacer(kNote, 2));
    EXPECT_EQ(f.message(), "CLEAR NOTE LK");
    EXPECT_EQ(f.motif().tracks[0].steps[2].lockFor(3), nullptr);
    EXPECT_TRUE(e.effacer(kNote, 2));
    EXPECT_EQ(f.message(), "UNDO NOTE");
    EXPECT_NE(f.motif().tracks[0].steps[2].lockFor(3), nullptr);

    // PAGE: page 1 onto page 3; the last page has no next one to duplicate into.
    EXPECT_TRUE(e.copier(kPage, 0));
    // Page 0 onto page 2 moves step 2 by 2 × 16 to step 34.
    EXPECT_TRUE(e.coller(kPage, 2));
    EXPECT_TRUE(f.motif().tracks[0].steps[34].on);
    // Page index 3 is the last, with no next page to duplicate into.
    EXPECT_FALSE(e.dupliquer(kPage, 3));
    EXPECT_EQ(f.message(), "DUP ?");

    // TRACK: the sound of track 1 onto track 4, then track 4's steps cleared and brought back.
    const float avant = f.param(ParamIds::pageParamId(3, 1, 2));
    f.p.parameters().getParameter(ParamIds::pageParamId(0, 1, 2))->setValueNotifyingHost(0.75f);
    EXPECT_TRUE(e.copier(kPiste, 0));
    EXPECT_TRUE(e.coller(kPiste, 3));
    EXPECT_FLOAT_EQ(f.param(ParamIds::pageParamId(3, 1, 2)), f.param(ParamIds::pageParamId(0, 1, 2)));
    // The first clear on track 3 keeps the pasted sound; the second undoes the paste and restores
    // `avant`.
    EXPECT_TRUE(e.effacer(kPiste, 3));
    EXPECT_EQ(f.message(), "CLR TRACK\nAGAIN: UNDO");
    EXPECT_FLOAT_EQ(f.param(ParamIds::pageParamId(3, 1, 2)), f.param(ParamIds::pageParamId(0, 1, 2)))
        << "the clear keeps the pasted sound";
    EXPECT_TRUE(e.effacer(kPiste, 3));
    EXPECT_EQ(f.message(), "UNDO TRACK");
    EXPECT_FLOAT_EQ(f.param(ParamIds::pageParamId(3, 1, 2)), avant) << "the paste undone";
    // A step of its own on track 3, so a clear with no paste behind it clears the steps, and
    // clearing again restores them.
    f.p.editeSteps(3, 1, [](seq::Step& s) { s.on = true; });
    EXPECT_TRUE(e.effacer(kPiste, 3));
    EXPECT_EQ(f.message(), "CLEAR TRACK");
    EXPECT_FALSE(f.motif().tracks[3].steps[0].on);
    EXPECT_TRUE(e.effacer(kPiste, 3));
    EXPECT_EQ(f.message(), "UNDO TRACK");
    EXPECT_TRUE(f.motif().tracks[3].steps[0].on);

    // PATTERN: A1 into A6, A1 cleared and restored; H16 cannot be duplicated.
    EXPECT_TRUE(e.copier(kMotif, 0));
    // A1 (index 0) is pasted into A6 (index 5).
    EXPECT_TRUE(e.coller(kMotif, 5));
    EXPECT_TRUE(f.p.storedPattern(5).tracks[0].steps[2].on);
    EXPECT_TRUE(e.effacer(kMotif, 0));
    EXPECT_FALSE(f.motif().tracks[0].steps[2].on);
    EXPECT_TRUE(e.effacer(kMotif, 0));
    EXPECT_EQ(f.message(), "UNDO PATTERN");
    EXPECT_TRUE(f.motif().tracks[0].steps[2].on);
    // Index 127 is H16, the last slot, so duplicating it fails. Duplicating A1 writes into the
    // next slot, index 1.
    EXPECT_FALSE(e.dupliquer(kMotif, 127));
    EXPECT_TRUE(e.dupliquer(kMotif, 0));
    EXPECT_TRUE(f.p.storedPattern(1).tracks[0].steps[2].on);

    // From the keyboard with nothing under the pointer.
    e.keyPressed(juce::KeyPress('c', kCmd, 'c'));
    EXPECT_EQ(f.message(), "NO TARGET");
}

TEST(FaceplateEdit, LocksUnderThePointerAreCleared)
{
    Face f;
    auto& e = f.editor;
    // Steps 0..3 of track 0 get lock 1. Track 2 step 0 gets lock 4.
    f.p.editeSteps(0, 0b1111, [](seq::Step& s) { s.setLock(1, 0.5f); });
    f.p.editeSteps(2, 1, [](seq::Step& s) { s.setLock(4, 0.5f); });
    // A knob is not a step or track key, so it gives "NO STEP". A null control gives "NO TARGET".
    EXPECT_FALSE(e.effaceVerrousSous(trouveControle("data2")));
    EXPECT_EQ(f.message(), "NO STEP");
    EXPECT_FALSE(e.effaceVerrousSous(nullptr));
    EXPECT_EQ(f.message(), "NO TARGET");
    // `step2` clears the locks of step index 1 on the current track only; step 0 keeps its single
    // lock.
    EXPECT_TRUE(e.effaceVerrousSous(trouveControle("step2")));
    EXPECT_EQ(f.message(), "CLR LK S2");
    EXPECT_EQ(f.motif().tracks[0].steps[1].lockCount, 0);
    EXPECT_EQ(f.motif().tracks[0].steps[0].lockCount, 1);
    // A track key clears every step lock on that track, here track index 2.
    EXPECT_TRUE(e.effaceVerrousSous(trouveControle("track3")));
    EXPECT_EQ(f.message(), "CLR LK T3");
    EXPECT_EQ(f.motif().tracks[2].steps[0].lockCount, 0);
    f.editor.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey, kShift, 0));
    EXPECT_EQ(f.message(), "NO TARGET") << "Shift+Delete with nothing under the pointer";
}

TEST(FaceplateMenus, ThePatternMenuLinksPreviousAndNext)
{
    Face f;
    // The pattern menu offers learning for previous (item 1) and next (item 2). Item 700 is
    // disabled with no pattern locks.
    auto m = articles(f.editor.construitMenuMotif());
    EXPECT_EQ(m[1].texte, "MIDI Learn: previous (free)");
    EXPECT_EQ(m[2].texte, "MIDI Learn: next (free)");
    EXPECT_FALSE(m[700].actif);
    // Learning "next" arms slot 9. After CC 21 passes through a block, item 2 shows the CC, and
    // item 3 clears both links.
    f.editor.actionMotif(2);
    EXPECT_EQ(f.message(), "LEARN NEXT ?");
    EXPECT_EQ(f.p.vue.learnArm.load(), 9);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 21, 0), 0);
    f.rig.block(midi);
    EXPECT_EQ(articles(f.editor.construitMenuMotif())[2].texte, "MIDI Learn: next (CC 21)");
    f.editor.actionMotif(3);
    EXPECT_EQ(f.message(), "LINKS CLEARED");
    EXPECT_EQ(f.p.vue.learnControllers[9].load(), -1);
}

TEST(FaceplateCommands, UndoIsOfferedInsideAGestureAndNamesAnotherPattern)
{
    Face f;
    f.p.serviceHistorique(1000.0);
    // The gesture starts at 1000 ms and the edit on A1 lands inside it. At 1100 ms it is still
    // pending, so `peutAnnuler` is false.
    f.p.marqueGeste(1000.0);
    f.p.editeSteps(0, 1u << 3, [](seq::Step& s) { s.on = true; }); // on A1
    f.p.serviceHistorique(1100.0);
    ASSERT_TRUE(f.p.gesteEnAttente());
    ASSERT_FALSE(f.p.peutAnnuler());
    f.editor.tick();
    // The bar's undo button is enabled even while the change is inside its unfinished gesture.
    EXPECT_TRUE(f.editor.boutonBarre("barUndo")->isEnabled()) << "the change inside its gesture";
    f.p.serviceHistorique(1500.0);

    // A2 plays; undoing A1's edit names A1.
    auto* change = f.p.parameters().getParameter(ParamIds::patternChange);
    // A pattern change to index 1 is requested through the parameters.
    change->setValueNotifyingHost(1.0f);
    auto* select = f.p.parameters().getParameter(ParamIds::patternSelect);
    select->setValueNotifyingHost(select->convertTo0to1(1.0f));
    // Up to ten blocks with timer calls, until the processor reports pattern 1 as current.
    for (int i = 0; i < 10 && f.p.vue.currentPattern.load() != 1; ++i)
    {
        f.rig.block();
        f.p.timerCallback();
    }
    ASSERT_EQ(f.p.vue.currentPattern.load(), 1);
    // The undo acts on A1's stored pattern although A2 plays, and its message names A1.
    f.editor.keyPressed(juce::KeyPress('z', kCmd, 'z'));
    EXPECT_EQ(f.message(), "UNDO A1");
    EXPECT_FALSE(f.p.storedPattern(0).tracks[0].steps[3].on);
}

TEST(FaceplateBar, TheLinkKeySwitchesTheLocalLink)
{
    test::MaisonTemporaire maison;
    Face f;
    auto* lien = f.editor.boutonBarre("barLink");
    // The click's result is delivered through the message loop, so the loop runs for 20 ms before
    // anything is checked.
    lien->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(f.message(), "LINK ON");
    EXPECT_TRUE(f.p.lienActif());
    // The toggle state only follows the processor after `rafraichirBarre`.
    f.editor.rafraichirBarre();
    EXPECT_TRUE(lien->getToggleState());
    lien->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(f.message(), "LINK OFF");
    EXPECT_FALSE(f.p.lienActif());

    // The link folder cannot be made: a file stands where it should be.
    const auto dossier = lien::PatternLink::dossierParDefaut();
    // A plain file is written where the default link folder goes, so the folder cannot be created.
    // The link then reports "LINK ERROR" and stays off.
    dossier.getParentDirectory().createDirectory();
    ASSERT_TRUE(dossier.replaceWithText("in the way"));
    lien->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(f.message(), "LINK ERROR");
    EXPECT_FALSE(f.p.lienActif());
    f.editor.rafraichirBarre();
    EXPECT_FALSE(lien->getToggleState());
}
