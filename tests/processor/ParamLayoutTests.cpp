/*
 * Checks the processor's host-facing parameters: the order and IDs of the flat host list, display
 * names and default texts, value ranges, the text each kind of parameter prints, the ParamIds
 * string builders, the slot table that maps slot numbers to parameters and back, and the per-track
 * raw-value binding. Each test builds its own test::Rig and reads either the processor's flat
 * parameter array or its parameter tree by ID, so the tests share no state.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// Expected text where a cell shows no number: t1_p4 at its default and at 100, and the knobs of
// gnd_gnd.
const juce::String kDash = juce::CharPointer_UTF8("\xe2\x80\x94");

// One expected entry of the flat host list: its position, ID, display name and the text its
// default value prints.
struct ParamRow
{
    int index;
    const char* id;
    const char* name;
    juce::String defaultText;
};

// Gives null for a parameter that is not a RangedAudioParameter, and the loop below stops on it
// with ASSERT_NE before dereferencing.
juce::RangedAudioParameter* ranged(juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::RangedAudioParameter*>(p);
}
} // namespace

TEST(ParamLayout, HostSeesTheParametersInOrderWithNamesAndDefaults)
{
    test::Rig rig;
    const auto& params = rig.processor->getParameters();
    ASSERT_EQ(params.size(), kNumParameters);

    // The rows sample the layout rather than list all of it. Each track holds 72 entries
    // (t2_machine follows t1_asg_lpf at 71), so track 6 ends at 5 * 72 + 71 = 431. Five global
    // entries follow (432 to 436), then six track outputs (437 to 442) and six FX inputs (443 to
    // 448).
    const ParamRow rows[] = {
        {0, "t1_machine", "T1 Machine", "SW-RAMP"},
        {1, "t1_p1", "T1 P1", "0"},
        {4, "t1_p4", "T1 P4", kDash},
        {8, "t1_p8", "T1 P8", "0"},
        {9, "t1_atk", "T1 ATK", "0"},
        {11, "t1_dec", "T1 DEC", "100"},
        {12, "t1_rel", "T1 REL", "64"},
        {13, "t1_dist", "T1 DIST", "0"},
        {17, "t1_lev", "T1 LEV", "100"},
        {19, "t1_wdth", "T1 WDTH", "127"},
        {23, "t1_fdec", "T1 FDEC", "64"},
        {26, "t1_eqf", "T1 EQF", "64"},
        {29, "t1_dtim", "T1 DTIM", "64"},
        {31, "t1_dfb", "T1 DFB", "40"},
        {33, "t1_dwid", "T1 DWID", "127"},
        {34, "t1_l1_page", "T1 LFO1 PAGE", "SYNTH"},
        {36, "t1_l1_trig", "T1 LFO1 TRIG", "FREE"},
        {45, "t1_l2_wave", "T1 LFO2 WAVE", "TRI"},
        {54, "t1_l3_mult", "T1 LFO3 MULT", "1X"},
        {57, "t1_l3_dpth", "T1 LFO3 DPTH", "0"},
        {58, "t1_asg_vel1_page", "T1 VEL1 PAGE", "SYNTH"},
        {60, "t1_asg_vel1_add", "T1 VEL1 ADD", "0"},
        {64, "t1_asg_key1_page", "T1 KEY1 PAGE", "SYNTH"},
        {68, "t1_asg_key2_dest", "T1 KEY2 DEST", "0"},
        {70, "t1_asg_hpf", "T1 KEY HPF", "ON"},
        {71, "t1_asg_lpf", "T1 KEY LPF", "ON"},
        {72, "t2_machine", "T2 Machine", "SW-RAMP"},
        {431, "t6_asg_lpf", "T6 KEY LPF", "ON"},
        {432, "kit_lev", "Kit LEV", "56"},
        {433, "seq_on", "Seq On", "On"},
        {434, "seq_bpm", "Seq BPM", "120"},
        {435, "pattern_select", "Pattern", "A1"},
        {436, "pattern_change", "Pattern change", "SEQ"},
        {437, "t1_out", "T1 Output", "Main"},
        {442, "t6_out", "T6 Output", "Main"},
        {443, "t1_src", "T1 FX input", "Prev"},
        {448, "t6_src", "T6 FX input", "Prev"},
    };
    for (const auto& row : rows)
    {
        auto* p = ranged(params[row.index]);
        ASSERT_NE(p, nullptr) << row.index;
        EXPECT_EQ(p->paramID, row.id) << row.index;
        EXPECT_EQ(p->getName(64), row.name) << row.index;
        // The text is read at the default value, so a wrong default shows here even when the range
        // is right; the failure message names the ID.
        EXPECT_EQ(p->getText(p->getDefaultValue(), 64), row.defaultText) << row.id;
    }
    // Every parameter, not only the sampled rows, must carry version hint 1.
    for (auto* p : params)
        EXPECT_EQ(p->getVersionHint(), 1);
}

TEST(ParamLayout, RangesOfEachKind)
{
    test::Rig rig;
    auto& tree = rig.processor->parameters();
    // Mapping 0 and 1 through convertFrom0to1 gives the plain ends of each range, e.g. 20 and 300
    // for seq_bpm.
    struct Range
    {
        const char* id;
        float lo, hi;
    } ranges[] = {{"t3_pan", -64, 63},   {"t3_eqg", -64, 63},       {"t3_dsnd", -64, 63},
                  {"t3_dist", -64, 63},  {"t3_atk", 0, 127},        {"t3_asg_key2_add", -64, 63},
                  {"t3_asg_hpf", 0, 1},  {"t3_p5", 0, 127},         {"seq_bpm", 20, 300},
                  {"t3_machine", 0, 31}, {"pattern_select", 0, 127}};
    for (const auto& r : ranges)
    {
        auto* p = tree.getParameter(r.id);
        ASSERT_NE(p, nullptr) << r.id;
        EXPECT_FLOAT_EQ(p->convertFrom0to1(0.0f), r.lo) << r.id;
        EXPECT_FLOAT_EQ(p->convertFrom0to1(1.0f), r.hi) << r.id;
    }
}

TEST(ParamLayout, ValueTexts)
{
    test::Rig rig;
    auto& tree = rig.processor->parameters();
    // Each case turns a plain value into normalised form with convertTo0to1 and reads the text
    // back, so range and formatting are checked together. For example, t1_p8 prints value minus 64
    // (0 gives -64, 127 gives 63).
    struct Case
    {
        const char* id;
        float value;
        juce::String text;
    } cases[] = {{"t1_l1_wave", 127, "RND"},
                 {"t1_l1_wave", 0, "TRI"},
                 {"t1_l2_wave", 12, "iTRI"},
                 {"t1_l1_page", 127, "PTCH"},
                 {"t1_l1_page", 100, "MIDI"},
                 {"t1_l1_trig", 127, "HALF"},
                 {"t1_l3_mult", 127, "2048X"},
                 {"t1_l3_mult", 63, "32X"},
                 {"t1_asg_key2_page", 127, "PTCH"},
                 {"t1_asg_lpf", 0, "OFF"},
                 {"t1_p8", 64, "0"},
                 {"t1_p8", 0, "-64"},
                 {"t1_p8", 127, "63"},
                 {"t1_p4", 100, kDash},
                 {"t1_p1", 37, "37"},
                 {"seq_bpm", 99.5f, "99.5"},
                 {"t2_machine", 27, "(free 28)"},
                 {"pattern_select", 16, "B1"},
                 {"pattern_select", 127, "H16"},
                 {"pattern_change", 1, "JUMP"},
                 {"t4_out", 1, "Out 4"},
                 {"t4_src", 6, "T6"},
                 {"seq_on", 0, "Off"}};
    for (const auto& c : cases)
    {
        auto* p = tree.getParameter(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->getText(p->convertTo0to1(c.value), 64), c.text) << c.id << " at " << c.value;
    }
}

TEST(ParamLayout, MachineKnobTextsFollowTheMachineOnTheTrack)
{
    test::Rig rig;
    auto& tree = rig.processor->parameters();
    auto* p1 = tree.getParameter("t2_p1");
    // The same knob is read under different machines: the text follows trackMachines[1], so
    // changing the machine changes the printed text while the stored value stays put.
    auto text = [&](float v) { return p1->getText(p1->convertTo0to1(v), 64); };

    rig.processor->trackMachines[1] = MachineRegistry::indexOfId("fm_stat"); // ratio law
    EXPECT_EQ(text(20), "1");
    // Under fm_stat the knob prints a ratio of 1 at 20 and 22.6 at 127.
    EXPECT_EQ(text(127), "22.6");
    rig.processor->trackMachines[1] = MachineRegistry::indexOfId("fm_dyn"); // value / 8
    // 4 / 8 = 0.5.
    EXPECT_EQ(text(4), "0.5");
    rig.processor->trackMachines[1] = MachineRegistry::indexOfId("gnd_gnd");
    EXPECT_EQ(text(4), kDash);
    rig.processor->trackMachines[1] = 30; // a free slot reads as SW-RAMP
    EXPECT_EQ(text(4), "4");
}

// The ParamIds helpers are plain functions, so no rig is needed. Out-of-range input is handled two
// ways: labels and names clamp (patternLabel(-5) gives A1, pitchRangeName(99) gives 16OCT), while
// ID builders return an empty string (assign index 14 or -1, LFO 3, page 7, knob 8).
TEST(ParamIds, Builders)
{
    struct Case
    {
        juce::String got, expected;
    } cases[] = {
        {ParamIds::patternLabel(-5), "A1"},
        {ParamIds::patternLabel(127), "H16"},
        {ParamIds::patternLabel(200), "H16"},
        {ParamIds::patternLabel(16), "B1"},
        {ParamIds::assignParam(2, 4), "t3_asg_vel2_dest"},
        {ParamIds::assignParam(0, 12), "t1_asg_hpf"},
        {ParamIds::assignParam(5, 13), "t6_asg_lpf"},
        {ParamIds::assignParam(0, 9), "t1_asg_key2_page"},
        {ParamIds::assignParam(0, 14), ""},
        {ParamIds::assignParam(0, -1), ""},
        {ParamIds::lfoParam(0, 3, 0), ""},
        {ParamIds::lfoParam(0, 0, 8), ""},
        {ParamIds::lfoParam(3, 2, 5), "t4_l3_spd"},
        {ParamIds::pageParamId(5, 6, 7), "t6_l3_dpth"},
        {ParamIds::pageParamId(0, 3, 4), "t1_dsnd"},
        {ParamIds::pageParamId(0, 7, 0), ""},
        {ParamIds::pageParamId(0, 0, 8), ""},
        {ParamIds::machineParam(1, 7), "t2_p8"},
        {ParamIds::trackOut(2), "t3_out"},
        {ParamIds::trackSrc(2), "t3_src"},
        {ParamIds::pageName(3), "FX"},
        {ParamIds::pageName(7), "?"},
        {ParamIds::lfoPageName(-3), "SYNTH"},
        {ParamIds::lfoPageName(20), "PTCH"},
        {ParamIds::pitchRangeName(3), "1OCT"},
        {ParamIds::pitchRangeName(99), "16OCT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
    // The span doubles per step from 0.125: 0.125 * 2^3 = 1 and 0.125 * 2^7 = 16.
    EXPECT_FLOAT_EQ(ParamIds::pitchRangeOctaves(0), 0.125f);
    EXPECT_FLOAT_EQ(ParamIds::pitchRangeOctaves(3), 1.0f);
    EXPECT_FLOAT_EQ(ParamIds::pitchRangeOctaves(7), 16.0f);
}

TEST(ParamSlots, EverySlotAddressesItsParameterAndBack)
{
    test::Rig rig;
    auto& proc = *rig.processor;
    // For every slot the entry's parameter ID must equal slotParamId, and slotDeParam must map
    // that ID back to the same slot, so the two lookups stay inverse.
    for (int s = 0; s < kNumParamSlots; ++s)
    {
        const auto& e = proc.slotEntry(s);
        ASSERT_NE(e.param, nullptr) << s;
        ASSERT_NE(e.raw, nullptr) << s;
        EXPECT_EQ(e.param->paramID, slotParamId(s)) << s;
        EXPECT_EQ(proc.slotDeParam(e.param->paramID), s);
    }
    // These anchors pin the slot layout. The page cells take 56 slots per track (t2_p1 at 56,
    // track 6 ending at 6 * 56 - 1 = 335). Six track levels follow, then the kit level at 342,
    // then 14 assign slots per track from 343 to 426.
    const std::pair<int, const char*> fixed[] = {
        {0, "t1_p1"},        {55, "t1_l3_dpth"},        {56, "t2_p1"},
        {335, "t6_l3_dpth"}, {336, "t1_lev"},           {341, "t6_lev"},
        {342, "kit_lev"},    {343, "t1_asg_vel1_page"}, {426, "t6_asg_lpf"}};
    for (const auto& [slot, id] : fixed)
        EXPECT_EQ(slotParamId(slot), id);
    // Parameters outside the slot table, such as a machine or the tempo, map to -1.
    EXPECT_EQ(proc.slotDeParam("t1_machine"), -1);
    EXPECT_EQ(proc.slotDeParam("seq_bpm"), -1);
}

TEST(ParamBinding, TrackParamsPointAtTheTrackOwnValues)
{
    test::Rig rig;
    auto& tree = rig.processor->parameters();
    // Index 2 is the third track, hence the t3_ IDs. Each pointer must be the very atomic the tree
    // holds, so code reading the binding sees live values.
    const auto p = bindTrack(tree, 2);
    EXPECT_EQ(p.machine[0], tree.getRawParameterValue("t3_p1"));
    EXPECT_EQ(p.atk, tree.getRawParameterValue("t3_atk"));
    EXPECT_EQ(p.lev, tree.getRawParameterValue("t3_lev"));
    EXPECT_EQ(p.dwid, tree.getRawParameterValue("t3_dwid"));
    // cells aliases the named fields: the first eight entries are the machine knobs, and the named
    // and LFO cells sit at fixed offsets such as kCellLfo2 + kLfoWave.
    EXPECT_EQ(p.cells[kCellAtk], p.atk);
    EXPECT_EQ(p.cells[kCellDwid], p.dwid);
    EXPECT_EQ(p.cells[7], p.machine[7]);
    EXPECT_EQ(p.cells[kCellLfo2 + kLfoWave], tree.getRawParameterValue("t3_l2_wave"));
    EXPECT_EQ(p.assigns[13], tree.getRawParameterValue("t3_asg_lpf"));
    for (auto* raw : p.cells)
        EXPECT_NE(raw, nullptr);
}
