/*
 * Checks the machine catalogue: the order, ids, names and families of all 27 entries, a sample of
 * knob slot descriptors, and naming rules that hold across every slot. It also covers how
 * out-of-range indices and ids are handled, selector choice lookup and the text shown for
 * frequency-law knobs. The tables hold the expected values. Each test looks entries up by index or
 * id and compares them field by field.
 */
#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

TEST(MachineRegistry, CatalogueRowsInOrder)
{
    struct Row
    {
        const char* id;
        const char* name;
        const char* family;
    } rows[] = {
        {"sw_saw", "SW-RAMP", "SW"},    {"sw_pulse", "SW-PWM", "SW"},     {"sw_ens", "SW-CHOIR", "SW"},
        {"dp_wave", "DP-TABLE", "DP"},  {"dp_ddrw", "DP-MORPH", "DP"},    {"dp_dens", "DP-CHOIR", "DP"},
        {"fm_stat", "FM-DUO", "FM"},    {"fm_par", "FM-TRIO", "FM"},      {"fm_dyn", "FM-SWEEP", "FM"},
        {"dp_bbox", "DP-DRUMS", "DP"},  {"fx_thru", "FX-PASS", "FX"},     {"fx_rev", "FX-VERB", "FX"},
        {"fx_cho", "FX-DOUBLE", "FX"},  {"fx_dyn", "FX-COMP", "FX"},      {"fx_ring", "FX-RING", "FX"},
        {"fx_pha", "FX-PHASE", "FX"},   {"fx_fla", "FX-FLANGE", "FX"},    {"gnd_gnd", "GND-NONE", "GND"},
        {"gnd_sin", "GND-SINE", "GND"}, {"gnd_nois", "GND-NOISE", "GND"}, {"sid_6581", "SID-6581", "SID"},
        {"vo_vo6", "VO-VOX", "VO"},     {"sid_2", "SID-2", "SID"},        {"dr_metal", "DR-METAL", "DR"},
        {"vo_rom", "VO-ROM", "VO"},     {"vo_robo", "VO-ROBO", "VO"},     {"vo_chord", "VO-CHORD", "VO"}};
    // The count is asserted first so the indexed loop below cannot read past the catalogue.
    ASSERT_EQ(MachineRegistry::count(), 27);
    for (int i = 0; i < 27; ++i)
    {
        const auto& r = MachineRegistry::get(i);
        EXPECT_EQ(r.id, rows[i].id);
        EXPECT_EQ(r.name, rows[i].name);
        EXPECT_EQ(MachineRegistry::familyName((int)r.family), rows[i].family);
        // Each id must map back to its own position, so no two listed ids share an index.
        EXPECT_EQ(MachineRegistry::indexOfId(rows[i].id), i);
        ASSERT_NE(r.factory, nullptr);
        // The factory must actually build a machine, not merely exist.
        EXPECT_NE(r.factory(), nullptr);
    }
}

TEST(MachineRegistry, SlotDescriptors)
{
    struct Row
    {
        const char* machine;
        int slot;
        const char* label;
        const char* code;
        // The kind, the default value, the number of selector choices, and the frequency law: 0
        // for ordinary knobs, 1 to 3 for the laws freqText formats.
        int kind, defaultValue, choices, law;
    } rows[] = {
        {"sw_saw", 3, "", "", kSlotEmpty, 0, 0, 0},
        {"sw_saw", 7, "TUNE", "tune", kSlotCentred, 64, 0, 0},
        {"sw_pulse", 4, "PW", "pw", kSlotCentred, 64, 0, 0},
        {"sw_pulse", 6, "PWRS", "pwrs", kSlotPlain, 0, 2, 0},
        {"dp_wave", 4, "SYNC", "sync", kSlotPlain, 0, 3, 0},
        {"dp_ddrw", 1, "MIX", "mix", kSlotPlain, 64, 0, 0},
        {"fm_stat", 0, "1FRQ", "1frq", kSlotPlain, 20, 0, 1},
        {"fm_stat", 1, "1FIN", "1fin", kSlotCentred, 64, 0, 0},
        {"fm_stat", 4, "2FRQ", "2frq", kSlotPlain, 61, 0, 1},
        {"fm_par", 3, "2ENV", "2env", kSlotPlain, 104, 0, 0},
        {"fm_dyn", 0, "1FRQ", "1frq", kSlotPlain, 8, 0, 2},
        {"fm_dyn", 4, "2FRQ", "2frq", kSlotPlain, 73, 0, 3},
        {"dp_bbox", 7, "DAMP", "damp", kSlotPlain, 40, 0, 0},
        {"fx_thru", 7, "INP", "inp", kSlotPlain, 64, 0, 0},
        {"fx_rev", 2, "GATE", "gate", kSlotPlain, 127, 0, 0},
        {"fx_rev", 6, "", "", kSlotEmpty, 0, 0, 0},
        {"fx_dyn", 6, "RMS", "rms", kSlotPlain, 0, 0, 0},
        {"fx_ring", 1, "EXT", "ext", kSlotPlain, 127, 0, 0},
        {"gnd_nois", 2, "STON", "ston", kSlotPlain, 0, 2, 0},
        {"sid_6581", 0, "PW", "pw", kSlotCentred, 40, 0, 0},
        {"sid_2", 3, "WAVE", "wave", kSlotPlain, 63, 5, 0},
        {"sid_2", 4, "MOD", "mod", kSlotPlain, 0, 4, 0},
        {"vo_vo6", 2, "V-SW", "vsw", kSlotPlain, 127, 2, 0},
        {"vo_vo6", 4, "CONS", "cons", kSlotPlain, 0, 21, 0},
        {"dr_metal", 0, "MODL", "modl", kSlotPlain, 0, 4, 0},
        {"dr_metal", 2, "SWEP", "swep", kSlotCentred, 64, 0, 0},
        {"vo_rom", 6, "VSEQ", "vseq", kSlotPlain, 0, 5, 0},
        {"vo_robo", 4, "RTYP", "rtyp", kSlotPlain, 0, 3, 0},
        {"vo_chord", 2, "CHRD", "chrd", kSlotPlain, 36, 16, 0},
        {"vo_chord", 3, "INVR", "invr", kSlotPlain, 0, 4, 0},
    };
    for (const auto& r : rows)
    {
        // Slot numbers run from 0 to 7 within each machine's slots array.
        const auto& s = MachineRegistry::get(MachineRegistry::indexOfId(r.machine)).slots[(size_t)r.slot];
        SCOPED_TRACE(juce::String(r.machine) + " slot " + juce::String(r.slot));
        EXPECT_EQ(s.label, r.label);
        EXPECT_EQ(s.code, r.code);
        EXPECT_EQ(s.kind, r.kind);
        EXPECT_EQ(s.defaultValue, r.defaultValue);
        // choices is empty for continuous knobs and holds one name per position for selectors, for
        // example 16 for CHRD and 21 for CONS.
        EXPECT_EQ(s.choices.size(), r.choices);
        EXPECT_EQ(s.freqLaw, r.law);
    }
}

TEST(MachineRegistry, TuneSlotsAndEmptySlotsFollowOneRule)
{
    for (int i = 0; i < MachineRegistry::count(); ++i)
        for (const auto& s : MachineRegistry::get(i).slots)
        {
            // Every TUNE knob is centred with default 64, the no-detune point the pitch tests rely
            // on.
            if (s.label == "TUNE")
            {
                EXPECT_EQ(s.kind, kSlotCentred);
                EXPECT_EQ(s.defaultValue, 64);
            }
            if (s.kind == kSlotEmpty)
                EXPECT_TRUE(s.label.isEmpty() && s.code.isEmpty());
            else if (s.label != "V-SW")
                EXPECT_EQ(s.code, s.label.toLowerCase());
        }
}

TEST(MachineRegistry, IndicesOutsideTheCatalogue)
{
    const auto labels = MachineRegistry::slotLabels();
    // There are 32 labels: the 27 machines, then five reserved positions named "(free N)" with
    // one-based numbers 28 to 32.
    ASSERT_EQ(labels.size(), 32);
    EXPECT_EQ(labels[0], "SW-RAMP");
    EXPECT_EQ(labels[26], "VO-CHORD");
    EXPECT_EQ(labels[27], "(free 28)");
    EXPECT_EQ(labels[31], "(free 32)");

    EXPECT_EQ(MachineRegistry::indexOfId("sw_saw"), 0);
    // Lookup is by id only, so a display name gives -1, as does the empty string.
    EXPECT_EQ(MachineRegistry::indexOfId("SW-RAMP"), -1);
    EXPECT_EQ(MachineRegistry::indexOfId(""), -1);
    for (int i : {-1, 27, 28, 31, 1000})
    {
        EXPECT_TRUE(MachineRegistry::isReserved(i));
        // Negative, reserved and far-out indices are all reserved and resolve to machine 0.
        EXPECT_EQ(MachineRegistry::effective(i), 0);
    }
    // The last real entry resolves to itself.
    EXPECT_EQ(MachineRegistry::effective(26), 26);
    EXPECT_EQ(MachineRegistry::slotId(29), "rsv_29");
    EXPECT_EQ(MachineRegistry::slotId(9), "dp_bbox");
    // get clamps an out-of-range index to the last entry instead of failing.
    EXPECT_EQ(MachineRegistry::get(99).id, "vo_chord"); // clamped
    EXPECT_EQ(MachineRegistry::familyName(8), "?");
    EXPECT_EQ(MachineRegistry::familyName(-1), "?");

    EXPECT_FLOAT_EQ(MachineRegistry::cellDefault(6, 0), 20.0f);
    // Index 30 is reserved, so it resolves to machine 0, SW-RAMP, whose TUNE slot 7 defaults to
    // 64.
    EXPECT_FLOAT_EQ(MachineRegistry::cellDefault(30, 7), 64.0f); // SW-RAMP's TUNE
    // Slot numbers outside 0 to 7 give a default of 0.
    EXPECT_FLOAT_EQ(MachineRegistry::cellDefault(6, 8), 0.0f);
    EXPECT_FLOAT_EQ(MachineRegistry::cellDefault(6, -1), 0.0f);
}

TEST(MachineRegistry, SelectorChoiceIndex)
{
    const auto& wave = MachineRegistry::get(MachineRegistry::indexOfId("sid_6581")).slots[3];
    struct Case
    {
        float value;
        int index;
    } cases[] = {{-10, 0}, {0, 0}, {25, 0}, {26, 1}, {63, 2}, {126, 4}, {127, 4}, {500, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(wave.choiceIndex(c.value), c.index) << c.value;
}

TEST(FreqText, Laws)
{
    struct Case
    {
        int law;
        float value;
        const char* text;
    } cases[] = {
        {1, 0, "1/4"},    {1, -5, "1/4"}, {1, 20, "1"},     {1, 61, "3"},    {1, 127, "22.6"},
        {1, 500, "22.6"}, {2, 4, "0.5"},  {2, 127, "15.9"}, {2, 0, "0.0"},   {2, 8, "1.0"},
        {2, 200, "15.9"}, {2, 36, "4.5"}, {3, 64, "1.0"},   {3, 0, "0.06"},  {3, 127, "15.3"},
        {3, 80, "2.0"},   {3, 48, "0.5"}, {3, 117, "9.93"}, {2, 80, "10.0"}, {2, 100, "12.5"},
        {0, 64, "1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(freqText(c.law, c.value), c.text) << "law " << c.law << " value " << c.value;
}

TEST(FreqText, SlotValueTexts)
{
    const auto& fm = MachineRegistry::get(6);
    // 1FIN is centred, so it shows the value less 64, rounded: 64.4 reads 0 and 10 reads -54.
    EXPECT_EQ(slotValueText(fm.slots[1], 64.4f), "0");
    EXPECT_EQ(slotValueText(fm.slots[1], 10.0f), "-54");
    // 1FRQ uses law 1, where 20 reads 1.
    EXPECT_EQ(slotValueText(fm.slots[0], 20.0f), "1");
    // 59.6 is shown rounded to the nearest whole number.
    EXPECT_EQ(slotValueText(fm.slots[2], 59.6f), "60");
}
