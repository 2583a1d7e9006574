/*
 * Defines the plugin's parameter set and the string IDs that name it. Every per-track ID is a
 * 't<n>_' prefix plus a suffix. The same suffix tables drive createParameterLayout, which
 * registers the parameters, and bindTrack and slotParamId, which look them up again, so IDs built
 * in each place must match exactly. The layout takes the per-track machine atomics so that value
 * text can follow the machine loaded at display time. Further helpers turn pattern indices, page
 * numbers and pitch ranges into labels.
 */
#include "processor/parametres/ParamLayout.h"

#include "engine/machines/MachineRegistry.h"

#include <cmath>

namespace ulvex
{

namespace
{

// Tracks are zero-based in code and one-based in IDs: track 0 gives 't1_'.
juce::String prefix(int track)
{
    return "t" + juce::String(track + 1) + "_";
}

// One integer voice-chain parameter: its ID suffix, display label, inclusive range and default.
struct ChainParam
{
    const char* suffix;
    const char* label;
    int minimum, maximum, defaultValue;
};

// The voice-chain parameters in creation order; lev sits between port and base.
constexpr ChainParam kChainParams[] = {
    {"atk", "ATK", 0, 127, 0},    {"hold", "HOLD", 0, 127, 0},   {"dec", "DEC", 0, 127, 100},
    {"rel", "REL", 0, 127, 64},   {"dist", "DIST", -64, 63, 0},  {"vol", "VOL", 0, 127, 100},
    {"pan", "PAN", -64, 63, 0},   {"port", "PORT", 0, 127, 0},   {"lev", "LEV", 0, 127, 100},
    {"base", "BASE", 0, 127, 0},  {"wdth", "WDTH", 0, 127, 127}, {"hpq", "HPQ", 0, 127, 0},
    {"lpq", "LPQ", 0, 127, 0},    {"fatk", "FATK", 0, 127, 0},   {"fdec", "FDEC", 0, 127, 64},
    {"bofs", "BOFS", 0, 127, 0},  {"wofs", "WOFS", 0, 127, 0},   {"eqf", "EQF", 0, 127, 64},
    {"eqg", "EQG", -64, 63, 0},   {"srr", "SRR", 0, 127, 0},     {"dtim", "DTIM", 0, 127, 64},
    {"dsnd", "DSND", -64, 63, 0}, {"dfb", "DFB", 0, 127, 40},    {"dbas", "DBAS", 0, 127, 0},
    {"dwid", "DWID", 0, 127, 127}};

// Indexed by lfoParam's field argument, 0..7; kLfoFieldLabels must keep the same order for the
// layout's names.
constexpr const char* kLfoFields[] = {"page", "dest", "trig", "wave", "mult", "spd", "intl", "dpth"};
constexpr const char* kLfoFieldLabels[] = {"PAGE", "DEST", "TRIG", "WAVE", "MULT", "SPD", "INTL", "DPTH"};

// The page-by-page suffixes of the 56 knob cells.
constexpr const char* kCellSuffixes[4][8] = {{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"},
                                             {"atk", "hold", "dec", "rel", "dist", "vol", "pan", "port"},
                                             {"base", "wdth", "hpq", "lpq", "fatk", "fdec", "bofs", "wofs"},
                                             {"eqf", "eqg", "srr", "dtim", "dsnd", "dfb", "dbas", "dwid"}};

// Turns a raw integer parameter value into one of the N words, choosing the index with
// choiceIndexOf.
template <size_t N> juce::String wordAt(const std::array<const char*, N>& words, int value)
{
    return words[(size_t)choiceIndexOf((float)value, (int)N)];
}

juce::String numberText(float v)
{
    // Formats with two decimals, then cuts trailing zeros and a bare point: 120.00 shows as 120
    // and 96.50 as 96.5.
    juce::String text(v, 2);
    return text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

} // namespace

namespace ParamIds
{
juce::String machine(int t)
{
    return prefix(t) + "machine";
}
juce::String machineParam(int t, int k)
{
    // k is zero-based: k=0 on track 0 gives 't1_p1'.
    return prefix(t) + "p" + juce::String(k + 1);
}
juce::String atk(int t)
{
    return prefix(t) + "atk";
}
juce::String hold(int t)
{
    return prefix(t) + "hold";
}
juce::String dec(int t)
{
    return prefix(t) + "dec";
}
juce::String rel(int t)
{
    return prefix(t) + "rel";
}
juce::String dist(int t)
{
    return prefix(t) + "dist";
}
juce::String vol(int t)
{
    return prefix(t) + "vol";
}
juce::String pan(int t)
{
    return prefix(t) + "pan";
}
juce::String port(int t)
{
    return prefix(t) + "port";
}
juce::String lev(int t)
{
    return prefix(t) + "lev";
}
juce::String trackOut(int t)
{
    // The output and FX-input IDs are not in kChainParams. The layout registers them separately,
    // after every track's other parameters.
    return prefix(t) + "out";
}
juce::String trackSrc(int t)
{
    return prefix(t) + "src";
}
juce::String base(int t)
{
    return prefix(t) + "base";
}
juce::String wdth(int t)
{
    return prefix(t) + "wdth";
}
juce::String hpq(int t)
{
    return prefix(t) + "hpq";
}
juce::String lpq(int t)
{
    return prefix(t) + "lpq";
}
juce::String fatk(int t)
{
    return prefix(t) + "fatk";
}
juce::String fdec(int t)
{
    return prefix(t) + "fdec";
}
juce::String bofs(int t)
{
    return prefix(t) + "bofs";
}
juce::String wofs(int t)
{
    return prefix(t) + "wofs";
}
juce::String eqf(int t)
{
    return prefix(t) + "eqf";
}
juce::String eqg(int t)
{
    return prefix(t) + "eqg";
}
juce::String srr(int t)
{
    return prefix(t) + "srr";
}
juce::String dtim(int t)
{
    return prefix(t) + "dtim";
}
juce::String dsnd(int t)
{
    return prefix(t) + "dsnd";
}
juce::String dfb(int t)
{
    return prefix(t) + "dfb";
}
juce::String dbas(int t)
{
    return prefix(t) + "dbas";
}
juce::String dwid(int t)
{
    return prefix(t) + "dwid";
}

juce::String lfoParam(int t, int lfo, int field)
{
    // An out-of-range lfo or field gives an empty ID. Track 0, lfo 0, field 5 gives 't1_l1_spd'.
    if (lfo < 0 || lfo > 2 || field < 0 || field > 7) return {};
    return prefix(t) + "l" + juce::String(lfo + 1) + "_" + kLfoFields[field];
}

juce::String assignParam(int t, int index)
{
    // 12 and 13 are the key filter switches, tested before the range check.
    if (index == 12) return prefix(t) + "asg_hpf";
    if (index == 13) return prefix(t) + "asg_lpf";
    if (index < 0 || index > 13) return {};
    static const char* const roles[] = {"page", "dest", "add"};
    const juce::String source = index < 6 ? "vel" : "key";
    // Indices 0..11 decode as source vel below 6 and key from 6, slot 1 or 2 alternating every
    // three indices, and role index % 3. So 4 gives 'vel2_dest' and 7 gives 'key1_dest'.
    const int slot = (index / 3) % 2 == 0 ? 1 : 2;
    return prefix(t) + "asg_" + source + juce::String(slot) + "_" + roles[index % 3];
}

juce::String pageParamId(int t, int page, int cell)
{
    // Anything outside seven pages of eight cells gives an empty ID.
    if (page < 0 || page > 6 || cell < 0 || cell > 7) return {};
    if (page >= 4) return lfoParam(t, page - 4, cell);
    return prefix(t) + kCellSuffixes[page][cell];
}

juce::String patternLabel(int index)
{
    // Sixteen patterns per letter: 0 is A1, 17 is B2 and 127 is H16.
    index = juce::jlimit(0, 127, index);
    return juce::String::charToString((juce::juce_wchar)('A' + index / 16)) + juce::String(index % 16 + 1);
}

juce::String pageName(int page)
{
    static const char* const names[] = {"SYNTH", "AMP", "FLTR", "FX", "LFO1", "LFO2", "LFO3"};
    // An out-of-range page gives '?' instead of reading past the table.
    return page >= 0 && page < 7 ? juce::String(names[page]) : juce::String("?");
}

juce::String lfoPageName(int index)
{
    static const char* const names[] = {"SYNTH", "AMP", "FLTR", "FX", "LFO1", "LFO2", "LFO3", "MIDI", "PTCH"};
    // Nine names, two more than pageName. Out-of-range indices are clamped to the first or last
    // name.
    return names[juce::jlimit(0, 8, index)];
}

float pitchRangeOctaves(int index)
{
    // 0.125 doubled index times: 0 gives 1/8 octave, 3 gives 1 and 7 gives 16, matching
    // pitchRangeName's order.
    return std::ldexp(0.125f, juce::jlimit(0, 7, index));
}

juce::String pitchRangeName(int index)
{
    static const char* const names[] = {"1/8OCT", "1/4OCT", "1/2OCT", "1OCT",
                                        "2OCT",   "4OCT",   "8OCT",   "16OCT"};
    return names[juce::jlimit(0, 7, index)];
}
} // namespace ParamIds

juce::String slotParamId(int slot)
{
    if (slot < 0 || slot >= kNumParamSlots) return {};
    // Slots run as each track's cells first, with track = slot / kNumCells and page and cell taken
    // from the remainder. For example, remainder 9 on track 1 gives page 1, cell 1, 't2_hold'.
    // Then come one lev per track, the kit level, and each track's assigns in blocks of
    // kNumAssigns.
    if (slot < kSlotLev) return ParamIds::pageParamId(slot / kNumCells, (slot % kNumCells) / 8, slot % 8);
    if (slot < kSlotKitLev) return ParamIds::lev(slot - kSlotLev);
    if (slot == kSlotKitLev) return ParamIds::kitLev;
    const int a = slot - kSlotAssign;
    return ParamIds::assignParam(a / kNumAssigns, a % kNumAssigns);
}

// trackMachines is captured by reference in the machine parameters' text functions, so it must
// outlive the parameters built here.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(TrackMachines& trackMachines)
{
    using namespace juce;
    AudioProcessorValueTreeState::ParameterLayout layout;

    // Every ID uses parameter version 1. The optional formatter replaces the default integer text.
    auto intParam = [&](const String& id, const String& name, int lo, int hi, int def,
                        std::function<String(int, int)> text = nullptr)
    {
        AudioParameterIntAttributes attributes;
        if (text) attributes = attributes.withStringFromValueFunction(std::move(text));
        layout.add(std::make_unique<AudioParameterInt>(ParameterID{id, 1}, name, lo, hi, def, attributes));
    };
    // PAGE fields show lfoPageName of the value after choiceIndexOf reduces it to one of nine
    // choices.
    auto pageText = [](int v, int) { return ParamIds::lfoPageName(choiceIndexOf((float)v, 9)); };

    const auto machineLabels = MachineRegistry::slotLabels();

    for (int t = 0; t < kNumTracks; ++t)
    {
        const String name = "T" + String(t + 1) + " ";
        layout.add(std::make_unique<AudioParameterChoice>(ParameterID{ParamIds::machine(t), 1},
                                                          name + "Machine", machineLabels, 0));

        for (int k = 0; k < 8; ++k)
        {
            // The text follows the machine now on the track, so the host's parameter set never changes.
            auto text = [&trackMachines, t, k](float v, int)
            {
                const auto& record =
                    MachineRegistry::get(MachineRegistry::effective(trackMachines[(size_t)t].load()));
                return slotValueText(record.slots[(size_t)k], v);
            };
            // Machine parameters are whole numbers in 0..127. Their defaults come from
            // MachineRegistry::cellDefault for machine 0, whatever machine the track later loads.
            layout.add(std::make_unique<AudioParameterFloat>(
                ParameterID{ParamIds::machineParam(t, k), 1}, name + "P" + String(k + 1),
                NormalisableRange<float>(0.0f, 127.0f, 1.0f), MachineRegistry::cellDefault(0, k),
                AudioParameterFloatAttributes().withStringFromValueFunction(text)));
        }

        for (const auto& p : kChainParams)
            intParam(prefix(t) + p.suffix, name + p.label, p.minimum, p.maximum, p.defaultValue);

        for (int l = 0; l < 3; ++l)
        {
            const String lfoName = name + "LFO" + String(l + 1) + " ";
            // Entries follow kLfoFields order. nullptr keeps plain numbers for dest, spd, intl and
            // dpth.
            std::function<String(int, int)> texts[8] = {pageText,
                                                        nullptr,
                                                        [](int v, int) { return wordAt(kLfoTrigNames, v); },
                                                        [](int v, int) { return wordAt(kLfoWaveNames, v); },
                                                        [](int v, int) { return wordAt(kLfoMultNames, v); },
                                                        nullptr,
                                                        nullptr,
                                                        nullptr};
            for (int f = 0; f < 8; ++f)
                intParam(ParamIds::lfoParam(t, l, f), lfoName + kLfoFieldLabels[f], 0, 127, 0, texts[f]);
        }

        static const char* const roleLabels[] = {"PAGE", "DEST", "ADD"};
        // The twelve assigns repeat PAGE, DEST, ADD, with only ADD bipolar. Labels use
        // assignParam's source and slot decoding, so a=4 is 'VEL2 DEST' and matches
        // 't1_asg_vel2_dest'.
        for (int a = 0; a < 12; ++a)
        {
            const String label =
                String(a < 6 ? "VEL" : "KEY") + String((a / 3) % 2 + 1) + " " + roleLabels[a % 3];
            if (a % 3 == 0)
                intParam(ParamIds::assignParam(t, a), name + label, 0, 127, 0, pageText);
            else if (a % 3 == 1)
                intParam(ParamIds::assignParam(t, a), name + label, 0, 127, 0);
            else
                intParam(ParamIds::assignParam(t, a), name + label, -64, 63, 0);
        }
        auto onOff = [](int v, int) { return String(v >= 1 ? "ON" : "OFF"); };
        // Both key-follow filter switches default to ON.
        intParam(ParamIds::assignParam(t, 12), name + "KEY HPF", 0, 1, 1, onOff);
        intParam(ParamIds::assignParam(t, 13), name + "KEY LPF", 0, 1, 1, onOff);
    }

    // Headroom for six tracks at once: a six-note chord at full velocity on the default kit peaks
    // near -1 dBFS ((56 / 100)^2 of the tracks' sum). Documents store the level they were made at.
    intParam(ParamIds::kitLev, "Kit LEV", 0, 127, kKitLevDefaut);
    layout.add(std::make_unique<AudioParameterBool>(ParameterID{ParamIds::seqOn, 1}, "Seq On", true));
    layout.add(std::make_unique<AudioParameterFloat>(
        ParameterID{ParamIds::seqBpm, 1}, "Seq BPM", NormalisableRange<float>(20.0f, 300.0f), 120.0f,
        AudioParameterFloatAttributes().withStringFromValueFunction([](float v, int)
                                                                    { return numberText(v); })));

    StringArray patternLabels;
    // One label per index 0..127, so the selector's choice index is the pattern index that
    // servicePatternChanges reads.
    for (int i = 0; i < 128; ++i)
        patternLabels.add(ParamIds::patternLabel(i));
    layout.add(std::make_unique<AudioParameterChoice>(ParameterID{ParamIds::patternSelect, 1}, "Pattern",
                                                      patternLabels, 0));
    // Order matters: servicePatternChanges treats choice 1 as JUMP and anything else as a switch
    // at the pattern end.
    layout.add(std::make_unique<AudioParameterChoice>(ParameterID{ParamIds::patternChange, 1},
                                                      "Pattern change", StringArray{"SEQ", "JUMP"}, 0));

    for (int t = 0; t < kNumTracks; ++t)
        layout.add(std::make_unique<AudioParameterChoice>(ParameterID{ParamIds::trackOut(t), 1},
                                                          "T" + String(t + 1) + " Output",
                                                          StringArray{"Main", "Out " + String(t + 1)}, 0));
    // The FX-input choices are 'Prev' then each of the six tracks by number.
    for (int t = 0; t < kNumTracks; ++t)
        layout.add(std::make_unique<AudioParameterChoice>(
            ParameterID{ParamIds::trackSrc(t), 1}, "T" + String(t + 1) + " FX input",
            StringArray{"Prev", "T1", "T2", "T3", "T4", "T5", "T6"}, 0));
    return layout;
}

// Looks up the track's parameters by the same ID builders the layout used, so the returned
// pointers read live values without further lookups.
TrackParams bindTrack(juce::AudioProcessorValueTreeState& tree, int track)
{
    TrackParams p;
    auto raw = [&](const juce::String& id) { return tree.getRawParameterValue(id); };
    for (int k = 0; k < 8; ++k)
        p.machine[(size_t)k] = raw(ParamIds::machineParam(track, k));

    // This list must follow kChainParams entry by entry, with lev after port and before base. The
    // static_assert checks only the count, not the order.
    TrackParams::Raw* chain[] = {&p.atk,  &p.hold, &p.dec,  &p.rel,  &p.dist, &p.vol, &p.pan,
                                 &p.port, &p.lev,  &p.base, &p.wdth, &p.hpq,  &p.lpq, &p.fatk,
                                 &p.fdec, &p.bofs, &p.wofs, &p.eqf,  &p.eqg,  &p.srr, &p.dtim,
                                 &p.dsnd, &p.dfb,  &p.dbas, &p.dwid};
    static_assert(std::size(kChainParams) == 25);
    for (size_t i = 0; i < std::size(kChainParams); ++i)
        *chain[i] = raw(prefix(track) + kChainParams[i].suffix);

    // Cell c maps to page c / 8 and cell c % 8, so cell 9 is page 1, cell 1 ('hold'). Cells on
    // pages 4..6 resolve to LFO fields.
    for (int c = 0; c < kNumCells; ++c)
        p.cells[(size_t)c] = raw(ParamIds::pageParamId(track, c / 8, c % 8));
    // Assign index a follows assignParam's decoding.
    for (int a = 0; a < kNumAssigns; ++a)
        p.assigns[(size_t)a] = raw(ParamIds::assignParam(track, a));
    return p;
}

} // namespace ulvex
