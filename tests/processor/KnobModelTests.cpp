/*
 * Checks what each of the eight knobs shows and drives for a given view of the processor: its
 * label, parameter id, emptiness, selector role and value text, plus a turn applied to every
 * track. show writes a View into the processor's vue fields, always for track 0; each query then
 * answers from that view. The case tables show that the arpeggiator flag overrides the page, and
 * that transposition overrides everything. Parameters are set through the Rig, and no audio block
 * runs unless a test calls one.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// Fields are in the order the case tables brace-initialise them; mode defaults to -1.
struct View
{
    int page = 0, mode = -1;
    bool arp = false, transp = false;
};

void show(UlvexAudioProcessor& p, const View& v)
{
    p.vue.uiTrack = 0;
    p.vue.uiPage = v.page;
    p.vue.uiMode = v.mode;
    p.vue.arpKnobs = v.arp;
    p.vue.transpKnobs = v.transp;
}
} // namespace

TEST(KnobModel, AnswersByView)
{
    test::Rig rig;
    auto& p = *rig.processor;
    struct Case
    {
        View view;
        int knob;
        const char* label;
        const char* paramSuffix; // "" for none
        // empty: the knob has no cell; selector: turning it picks from a list.
        bool empty, selector;
    } cases[] = {
        {{0, 1}, 3, "HPF", "asg_hpf", false, true},       // KEY tab
        {{0, 0}, 3, "", "", true, false},                 // VELOCITY tab: no fourth knob
        {{0, 0}, 2, "ADD", "asg_vel1_add", false, false}, // an amount is not a list
        {{0, 0}, 1, "DEST", "asg_vel1_dest", false, true},
        {{2}, 4, "ATK", "fatk", false, false}, // FLTR labels its envelope ATK
        {{1}, 1, "HOLD", "hold", false, false},
        {{4}, 1, "DEST", "l1_dest", false, true},
        {{4}, 5, "SPD", "l1_spd", false, false},
        {{0}, 1, "UNIW", "p2", false, false},        // SW-RAMP's second cell
        {{0}, 3, "\xe2\x80\x94", "p4", true, false}, // its empty cell
        {{0, 2}, 5, "T6", "t6_out", false, true},    // the output page
        {{0, 2}, 6, "", "", true, false},
        {{3, -1, true}, 7, "ARP", "", false, true},      // arpeggiator knobs win over the page
        {{3, 2, true, true}, 1, "PAT", "", false, true}, // transposition wins over everything
        {{3, 2, true, true}, 2, "", "", true, false},
    };
    for (const auto& c : cases)
    {
        // Every field of the view is rewritten for each case, so nothing carries over from the
        // previous one.
        show(p, c.view);
        const auto where = juce::String("page ") + juce::String(c.view.page) + " mode " +
                           juce::String(c.view.mode) + " knob " + juce::String(c.knob);
        // Compared as UTF-8, since one expected label is not ASCII.
        EXPECT_EQ(p.knobLabel(c.knob), juce::String(juce::CharPointer_UTF8(c.label))) << where;
        const auto id = p.knobParamId(c.knob);
        // An empty suffix means no parameter id at all; otherwise only the id's ending is checked.
        if (*c.paramSuffix == 0)
            EXPECT_TRUE(id.isEmpty()) << where << " " << id;
        else
            EXPECT_TRUE(id.endsWith(c.paramSuffix)) << where << " " << id;
        EXPECT_EQ(p.knobEmpty(c.knob), c.empty) << where;
        EXPECT_EQ(p.knobIsSelector(c.knob), c.selector) << where;
    }
}

// Without audio nothing installs a new machine: the cells still describe the machine the track's
// parameter names, as the machine line does.
TEST(KnobModel, CellsDescribeTheNamedMachineBeforeItIsInstalled)
{
    test::Rig rig;
    auto& p = *rig.processor;
    show(p, {0});
    const int fm = MachineRegistry::indexOf("FM-DUO");
    auto* machine = p.parameters().getParameter(ParamIds::machine(0));
    // convertTo0to1 maps the registry index into the parameter's normalised range, so the
    // parameter names FM-DUO itself.
    machine->setValueNotifyingHost(machine->convertTo0to1((float)fm));
    // Guards the premise: had a block installed the machine, the loop below would prove nothing.
    ASSERT_NE(p.getKit().tracks[0].machineIndex(), fm) << "not installed: no block ran";
    for (int k = 0; k < 8; ++k)
    {
        // Each cell must match the static page table for the named machine, not the one still
        // installed.
        EXPECT_EQ(p.knobLabel(k), ParamIds::pageLabel(0, k, fm)) << k;
        EXPECT_EQ(p.knobEmpty(k), ParamIds::pageCellEmpty(0, k, fm)) << k;
    }
}

TEST(KnobModel, ValueTexts)
{
    test::Rig rig;
    auto& p = *rig.processor;
    show(p, {1});
    struct Hold
    {
        float raw;
        const char* text;
    } holds[] = {{127, "INF"}, {0, "OFF"}, {10, "1"}, {60, "6"}};
    // HOLD shows INF at 127 and OFF at 0; in between, 10 shows 1 and 60 shows 6.
    for (const auto& h : holds)
    {
        rig.setParam(ParamIds::hold(0), h.raw);
        EXPECT_EQ(p.knobValueText(1), h.text) << h.raw;
    }

    // Knob 1 of page 4 is the first LFO's DEST; its text depends on both the LFO's page value and
    // its destination value.
    show(p, {4});
    struct Dest
    {
        float page, dest;
        const char* text;
    } dests[] = {{127, 127, "16OCT"}, {110, 0, "MIDI"}, {0, 30, "UNIW"}, {40, 0, "BASE"}};
    for (const auto& d : dests)
    {
        rig.setParam(ParamIds::lfoParam(0, 0, kLfoPage), d.page);
        rig.setParam(ParamIds::lfoParam(0, 0, kLfoDest), d.dest);
        EXPECT_EQ(p.knobValueText(1), d.text) << d.page << " " << d.dest;
    }

    // Knob 0 of the output page reads MAIN until track 0 is sent to output 1, then OUT1.
    show(p, {0, 2});
    EXPECT_EQ(p.knobValueText(0), "MAIN");
    p.setTrackOutput(0, 1);
    EXPECT_EQ(p.knobValueText(0), "OUT1");

    show(p, {0, -1, false, true});
    EXPECT_EQ(p.knobValueText(0), "0");
    // In the transposition view, 40/72 of the knob's range reads +4.
    p.setMotifKnob(0, 40.0f / 72.0f);
    EXPECT_EQ(p.knobValueText(0), "+4");

    show(p, {0, -1, true});
    EXPECT_EQ(p.knobValueText(7), "OFF");
    p.setArpKnob(7, 1.0f);
    EXPECT_EQ(p.knobValueText(7), "ON");
    p.setArpKnob(3, 1.0f);
    EXPECT_EQ(p.knobValueText(3), "4OCT");
}

TEST(KnobModel, TurningAKnobOnEveryTrack)
{
    test::Rig rig;
    auto& p = *rig.processor;
    rig.setParam(ParamIds::machine(2), 1.0f); // SW-PWM among SW-RAMPs
    // Applies the machine change without audio, so track 2 now runs a different machine from the
    // others.
    p.serviceMachineChanges();
    show(p, {0});
    auto values = [&]
    {
        std::vector<float> v;
        for (int t = 0; t < kNumTracks; ++t)
            v.push_back(p.parameters().getParameter(ParamIds::pageParamId(t, 0, 2))->getValue());
        return v;
    };
    const auto before = values();
    // regleToutesPistes(knob, amount): an amount of zero must leave every track as it was.
    p.regleToutesPistes(2, 0.0f);
    EXPECT_EQ(values(), before) << "a zero turn changes nothing";
    // Adds 0.25 on the other tracks running the same machine and clamps at 1, so a track at 0.9
    // ends at 1.0.
    p.regleToutesPistes(2, 0.25f);
    const auto after = values();
    EXPECT_EQ(after[0], before[0]) << "the view track is turned by the knob itself";
    EXPECT_EQ(after[2], before[2]) << "page 0 skips a track running another machine";
    for (int t : {1, 3, 4, 5})
        EXPECT_NEAR(after[(size_t)t], std::min(1.0f, before[(size_t)t] + 0.25f), 0.01f) << t;
    // There is no knob 9, so every value stays as it was.
    p.regleToutesPistes(9, 0.25f);
    EXPECT_EQ(values(), after) << "no ninth knob";
}
