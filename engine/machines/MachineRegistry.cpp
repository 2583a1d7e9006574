/*
 * Holds the table of all machines and the texts of their knobs. buildCatalogue() lists each
 * machine once, with its id, display name, family, eight knob descriptors and a factory.
 * catalogue() builds that list on its first call, and every MachineRegistry lookup reads it from
 * then on. A machine's index is its position in the list, so get(), create() and cellDefault()
 * depend on the push_back order. Indices outside 0..kCount-1 are reserved: they get placeholder
 * ids and labels, and cellDefault() reads machine 0 for them.
 */
#include "engine/machines/MachineRegistry.h"

#include "engine/machines/dp/DpMachines.h"
#include "engine/machines/dp/DrumMachine.h"
#include "engine/machines/fm/FmMachines.h"
#include "engine/machines/fx/FxMachines.h"
#include "engine/machines/gnd/GroundMachines.h"
#include "engine/machines/sid/SidMetalMachines.h"
#include "engine/machines/sw/SwMachines.h"
#include "engine/machines/vo/VoRoboMachines.h"
#include "engine/machines/vo/VoxMachine.h"

#include <cmath>

namespace ulvex
{

// Thresholds fall at multiples of 127/count. With five choices, 63 gives trunc(2.48) = 2, and 127
// gives 5, which is capped at 4.
int SlotDescriptor::choiceIndex(float value) const
{
    return choiceIndexOf(value, choices.size());
}

// Law 1 shows a ratio label. Law 2 shows value/8, so 80 reads 10.0. Any other law shows
// 2^((v-64)/16), so 64 reads 1.0 and 80 reads 2.0.
juce::String freqText(int law, float value)
{
    // ratioIndex rounds to the nearest of the 32 steps, so 20 gives index 5 (label 1) and 61 gives
    // index 15 (label 3).
    if (law == 1) return kRatioLabels[(size_t)ratioIndex(value)];

    // Values above 127 read as 127. Values at or below zero take a fixed floor: 0 for law 2 and
    // 0.0625 for law 3, which is also what 0 gives by the formula.
    const double v = std::min((double)value, 127.0);
    double x;
    if (law == 2)
        x = value <= 0.0f ? 0.0 : v / 8.0;
    else
        x = value <= 0.0f ? 0.0625 : std::pow(2.0, (v - 64.0) / 16.0);

    // Two decimals below 9.995 and one from there up, so a value that would print as 10.00 prints
    // with a single decimal.
    juce::String text(x, x >= 9.995 ? 1 : 2);
    // Drop one trailing zero, but always keep a digit after the point ("10.0", not "10.").
    const int point = text.indexOfChar('.');
    // Examples: 1.00 becomes 1.0 and 1.50 becomes 1.5, while 10.0 stays as it is because only one
    // digit follows the point.
    if (text.endsWithChar('0') && point >= 0 && text.length() - point > 2) text = text.dropLastCharacters(1);
    return text;
}

juce::String slotValueText(const SlotDescriptor& slot, float value)
{
    // Centred knobs show the rounded offset from 64, so 40 shows -24 and 64 shows 0. The kind is
    // checked before freqLaw, so a centred or empty slot never shows a frequency text. Choices are
    // not consulted here, so a selector shows its rounded number.
    if (slot.kind == kSlotCentred) return juce::String((int)std::lround(value) - 64);
    // Empty slots show one fixed symbol whatever the value.
    if (slot.kind == kSlotEmpty) return juce::String(juce::CharPointer_UTF8("\xe2\x80\x94"));
    if (slot.freqLaw != 0) return freqText(slot.freqLaw, value);
    return juce::String((int)std::lround(value));
}

namespace
{

// The code is the label in lower case, except for V-SW, whose code is vsw. The kind is plain, and
// freqLaw stays 0 unless a law is given.
SlotDescriptor plain(const char* label, int defaultValue = 0, const juce::StringArray& choices = {},
                     int law = 0)
{
    SlotDescriptor s;
    s.label = label;
    s.code = s.label == "V-SW" ? juce::String("vsw") : s.label.toLowerCase();
    s.kind = kSlotPlain;
    s.defaultValue = defaultValue;
    s.choices = choices;
    s.freqLaw = law;
    return s;
}

// Same as plain(), but the kind makes slotValueText show value - 64. The default is the centre,
// 64.
SlotDescriptor centred(const char* label, int defaultValue = 64)
{
    auto s = plain(label, defaultValue);
    s.kind = kSlotCentred;
    return s;
}

// An unused knob: its label and code stay empty and its default is 0.
SlotDescriptor empty()
{
    SlotDescriptor s;
    s.kind = kSlotEmpty;
    return s;
}

SlotDescriptor law(const char* label, int defaultValue, int freqLaw)
{
    return plain(label, defaultValue, {}, freqLaw);
}

// Slot 7 of most machines. It is centred at 64, the value KnobMachine starts its slot 7 with and
// the one resetTune() restores.
SlotDescriptor tune()
{
    return centred("TUNE", 64);
}

const juce::StringArray kOffOn{"OFF", "ON"};
const juce::StringArray kVoModes{"TABL", "CHOR", "ROBO", "FORM", "WSEQ", "VOCO"};
const juce::StringArray kVoices{"1", "2", "3", "4"};
const juce::StringArray kRoboTypes{"RING", "TUBE", "S&S"};

// Instantiated once per machine class, so each record can hold a plain function pointer as its
// factory.
template <typename T> std::unique_ptr<Machine> make()
{
    return std::make_unique<T>();
}

// SID-2 is the same voice with every chip imperfection switched on.
std::unique_ptr<Machine> makeSid2()
{
    return std::make_unique<Sid6581>(SidGrains{true, true, true});
}

MachineRecord record(const char* id, const char* name, MachineFamily family,
                     std::array<SlotDescriptor, 8> slots, std::unique_ptr<Machine> (*factory)())
{
    // MachineRegistry::create() calls the stored factory on every call, so each call yields a new
    // machine.
    MachineRecord r;
    r.id = id;
    r.name = name;
    r.family = family;
    r.slots = std::move(slots);
    r.factory = factory;
    return r;
}

// Every FX machine's eighth knob is INP, a plain knob with default 64. The first seven knobs come
// from the caller.
std::array<SlotDescriptor, 8> fxSlots(std::array<SlotDescriptor, 7> first)
{
    return {first[0], first[1], first[2], first[3], first[4], first[5], first[6], plain("INP", 64)};
}

std::vector<MachineRecord> buildCatalogue()
{
    using F = MachineFamily;
    // Shared by SID-6581 and SID-2, so both show the same knobs and defaults. PW is centred with
    // default 40, so it first reads -24.
    const auto sidSlots =
        std::array<SlotDescriptor, 8>{[]
                                      {
                                          auto s = centred("PW", 40);
                                          return s;
                                      }(),
                                      plain("PWAD", 80),
                                      plain("PWRS", 127, kOffOn),
                                      plain("WAVE", 63, {"TRI", "SAW", "PULS", "MIX", "NOIS"}),
                                      plain("MOD", 0, {"OFF", "RING", "SYNC", "R+S"}),
                                      plain("MSRC", 0, {"MFRQ", "PRCH"}),
                                      plain("MFRQ", 64),
                                      tune()};

    // Indices are positions in this list and are not grouped by family: SID-6581 is 20, VO-VOX is
    // 21 and SID-2 is 22. Reserving kCount avoids any reallocation while the list is filled.
    std::vector<MachineRecord> c;
    c.reserve(MachineRegistry::kCount);
    c.push_back(record("sw_saw", "SW-RAMP", F::SW,
                       {plain("UNIL"), plain("UNIW"), plain("UNIX"), empty(), plain("SUBX"), plain("SUB1"),
                        plain("SUB2"), tune()},
                       make<SwSaw>));
    c.push_back(record("sw_pulse", "SW-PWM", F::SW,
                       {plain("UNIL"), plain("UNIW"), plain("SUB1"), plain("SUB2"), centred("PW", 64),
                        plain("PWAD"), plain("PWRS", 0, kOffOn), tune()},
                       make<SwPulse>));
    c.push_back(record("sw_ens", "SW-CHOIR", F::SW,
                       {plain("PCH2"), plain("PCH3"), plain("PCH4"), plain("WAVE"), centred("PW", 64),
                        plain("CHRL"), plain("CHRW"), tune()},
                       make<SwEns>));
    c.push_back(record("dp_wave", "DP-TABLE", F::DP,
                       {plain("WAVE"), plain("WP"), plain("WPM"), plain("WPRS", 0, kOffOn),
                        plain("SYNC", 0, {"OFF", "SFRQ", "PRCH"}), plain("SFRQ"), empty(), tune()},
                       make<DpWave>));
    c.push_back(record("dp_ddrw", "DP-MORPH", F::DP,
                       {plain("WAV1"), plain("MIX", 64), plain("WAV2"), plain("TIME"), plain("BR1"),
                        plain("WID"), plain("BR2"), tune()},
                       make<DpDdrw>));
    c.push_back(record("dp_dens", "DP-CHOIR", F::DP,
                       {plain("PCH2"), plain("PCH3"), plain("PCH4"), plain("WAVE"), empty(), plain("CHRL"),
                        plain("CHRW"), tune()},
                       make<DpDens>));
    c.push_back(record("fm_stat", "FM-DUO", F::FM,
                       {law("1FRQ", 20, 1), centred("1FIN", 64), plain("1ENV", 60), plain("1FB", 30),
                        law("2FRQ", 61, 1), plain("2VOL", 22), plain("TONE", 64), tune()},
                       make<FmDuo>));
    c.push_back(record("fm_par", "FM-TRIO", F::FM,
                       {law("1FRQ", 8, 1), plain("1ENV", 52), law("2FRQ", 20, 1), plain("2ENV", 104),
                        law("3FRQ", 45, 1), plain("3ENV", 36), plain("TONE", 70), tune()},
                       make<FmTrio>));
    c.push_back(record("fm_dyn", "FM-SWEEP", F::FM,
                       {law("1FRQ", 8, 2), plain("1FEN", 84), plain("1VOL", 76), plain("1VEN", 60),
                        law("2FRQ", 73, 3), plain("2ENV", 100), plain("2FB", 45), tune()},
                       make<FmSweep>));
    // DP-DRUMS has no TUNE knob. Its slot 7 is DAMP with default 40, so cellDefault(9, 7) returns
    // 40.
    c.push_back(record("dp_bbox", "DP-DRUMS", F::DP,
                       {plain("PTCH", 64), plain("STRT"), plain("REV"), plain("DEC", 72), plain("RTRG"),
                        plain("RTIM"), plain("GATE"), plain("DAMP", 40)},
                       make<DpBbox>));
    // FX-PASS leaves its first seven knobs empty, so only INP carries a label.
    c.push_back(record("fx_thru", "FX-PASS", F::FX,
                       fxSlots({empty(), empty(), empty(), empty(), empty(), empty(), empty()}),
                       make<FxPass>));
    c.push_back(record("fx_rev", "FX-VERB", F::FX,
                       fxSlots({plain("DEC", 118), plain("DAMP", 34), plain("GATE", 127), plain("MIX", 115),
                                plain("HP", 0), plain("LP", 110), empty()}),
                       make<FxVerb>));
    c.push_back(record("fx_cho", "FX-DOUBLE", F::FX,
                       fxSlots({plain("DEL", 70), plain("DEP", 95), plain("SPD", 34), plain("MIX", 127),
                                plain("FB", 0), plain("WID", 120), plain("LP", 127)}),
                       make<FxDouble>));
    c.push_back(record("fx_dyn", "FX-COMP", F::FX,
                       fxSlots({plain("ATK", 6), plain("REL", 30), plain("THRS", 14), plain("MIX", 127),
                                plain("RAT", 120), plain("GAIN", 40), plain("RMS", 0)}),
                       make<FxComp>));
    c.push_back(record("fx_ring", "FX-RING", F::FX,
                       fxSlots({plain("WAVE", 70), plain("EXT", 127), empty(), plain("MIX", 127), empty(),
                                empty(), empty()}),
                       make<FxRing>));
    c.push_back(record("fx_pha", "FX-PHASE", F::FX,
                       fxSlots({plain("CNTR", 40), plain("DEP", 110), plain("SPD", 26), plain("MIX", 100),
                                plain("FB", 96), plain("WID", 127), empty()}),
                       make<FxPhase>));
    c.push_back(record("fx_fla", "FX-FLANGE", F::FX,
                       fxSlots({plain("DEL", 26), plain("DEP", 118), plain("SPD", 20), plain("MIX", 127),
                                plain("FB", 108), plain("WID", 64), empty()}),
                       make<FxFlange>));
    // GND-NONE has eight empty knobs, so every cell default of index 17 is 0.
    c.push_back(record("gnd_gnd", "GND-NONE", F::GND,
                       {empty(), empty(), empty(), empty(), empty(), empty(), empty(), empty()},
                       make<GndNone>));
    c.push_back(record("gnd_sin", "GND-SINE", F::GND,
                       {empty(), empty(), empty(), empty(), empty(), empty(), empty(), tune()},
                       make<GndSine>));
    c.push_back(record(
        "gnd_nois", "GND-NOISE", F::GND,
        {plain("ST"), plain("RED"), plain("STON", 0, kOffOn), empty(), empty(), empty(), empty(), tune()},
        make<GndNoise>));
    c.push_back(record("sid_6581", "SID-6581", F::SID, sidSlots, make<Sid6581>));
    // CONS has 21 choices, so each one spans about six knob values. V-SW is the only label whose
    // code is not its lower-case form.
    c.push_back(record("vo_vo6", "VO-VOX", F::VO,
                       {plain("VOC1", 102), plain("VOC2", 28), plain("V-SW", 127, kOffOn), plain("VOIC"),
                        plain("CONS", 0, {"-", "B", "D",  "F", "G",  "H", "J",  "K",  "L", "M", "N",
                                          "P", "R", "RR", "S", "SJ", "T", "TJ", "TH", "V", "Z"}),
                        plain("CLEN"), plain("CVOL", 64), tune()},
                       make<VoVo6>));
    c.push_back(record("sid_2", "SID-2", F::SID, sidSlots, makeSid2));
    c.push_back(
        record("dr_metal", "DR-METAL", F::DR,
               {plain("MODL", 0, {"BELL", "BOOM", "RING", "SHRD"}), plain("DEC", 90), centred("SWEP", 64),
                plain("MDEC", 78), plain("METL", 70), plain("FBK", 20), plain("COLR", 40), plain("FOLD", 0)},
               make<DrMetal>));
    c.push_back(
        record("vo_rom", "VO-ROM", F::VO,
               {plain("VOWL", 64), plain("MODE", 0, kVoModes), plain("GRIT", 60), plain("VOIC", 44, kVoices),
                plain("DETN", 25), plain("CHOR"), plain("VSEQ", 0, {"OFF", "2", "3", "4", "5"}), tune()},
               make<VoRom>));
    c.push_back(
        record("vo_robo", "VO-ROBO", F::VO,
               {plain("VOWL", 64), plain("MODE", 0, kVoModes), plain("GRIT", 60), plain("VOIC", 44, kVoices),
                plain("RTYP", 0, kRoboTypes), plain("RBO", 64), plain("CHOR"), tune()},
               make<VoRobo>));
    c.push_back(record("vo_chord", "VO-CHORD", F::VO,
                       {plain("VOWL", 64), plain("MODE", 0, kVoModes),
                        plain("CHRD", 36,
                              {"OFF", "OCT", "5TH", "MAJ", "MIN", "SUS2", "SUS4", "DIM", "AUG", "MAJ6",
                               "MIN6", "DOM7", "MAJ7", "MIN7", "M7B5", "ADD9"}),
                        plain("INVR", 0, {"ROOT", "1ST", "2ND", "3RD"}), plain("RTYP", 0, kRoboTypes),
                        plain("RBO", 0), plain("CHOR"), tune()},
                       make<VoChord>));
    // The list must hold exactly kCount records, because get() clamps to kCount - 1 and indexOf()
    // and indexOfId() read kCount entries. This check is a debug assertion only.
    jassert((int)c.size() == MachineRegistry::kCount);
    return c;
}

const std::vector<MachineRecord>& catalogue()
{
    // A function-local static: it is built once, on the first call, and kept for the life of the
    // program. Later calls return the same list.
    static const std::vector<MachineRecord> records = buildCatalogue();
    return records;
}

} // namespace

// Compares display names, not ids, and ignores case, so sid-2 finds SID-2 at 22. The first match
// wins, and -1 means no name matched.
int MachineRegistry::indexOf(const juce::String& name)
{
    for (int i = 0; i < kCount; ++i)
        if (catalogue()[(size_t)i].name.equalsIgnoreCase(name)) return i;
    return -1;
}

const MachineRecord& MachineRegistry::get(int index)
{
    // Clamps rather than rejects: -1 returns SW-RAMP at 0, and 40 returns VO-CHORD at 26. Callers
    // must test isReserved() themselves when the difference matters.
    return catalogue()[(size_t)juce::jlimit(0, kCount - 1, index)];
}

juce::String MachineRegistry::slotId(int index)
{
    // Reserved indices get an id built from the index, such as rsv_28 for 28. indexOfId() returns
    // -1 for these ids because no record carries them.
    return isReserved(index) ? "rsv_" + juce::String(index) : get(index).id;
}

juce::String MachineRegistry::slotLabel(int index)
{
    // Reserved labels count from 1, so index 27 shows (free 28).
    return isReserved(index) ? "(free " + juce::String(index + 1) + ")" : get(index).name;
}

juce::StringArray MachineRegistry::slotLabels()
{
    juce::StringArray labels;
    // kNumSlotLabels is 32, so the list holds the 27 machine names followed by (free 28) to (free
    // 32).
    for (int i = 0; i < kNumSlotLabels; ++i)
        labels.add(slotLabel(i));
    return labels;
}

int MachineRegistry::indexOfId(const juce::String& text)
{
    // Ids compare exactly, case included, unlike the name search in indexOf().
    for (int i = 0; i < kCount; ++i)
        if (get(i).id == text) return i;
    return -1;
}

float MachineRegistry::cellDefault(int index, int slot)
{
    // Slots outside 0..7 give 0. A reserved index reads machine 0's defaults through effective(),
    // so cellDefault(30, 7) is SW-RAMP's TUNE default, 64.
    if (slot < 0 || slot > 7) return 0.0f;
    return (float)get(effective(index)).slots[(size_t)slot].defaultValue;
}

juce::String MachineRegistry::familyName(int family)
{
    // Indexed by the MachineFamily values, from SW = 0 to DR = 7. Any other number gives ?.
    static const char* const names[] = {"SW", "DP", "FM", "FX", "GND", "SID", "VO", "DR"};
    return family >= 0 && family < 8 ? juce::String(names[family]) : juce::String("?");
}

} // namespace ulvex
