/*
 * Names and classifies the eight knob cells of each page for the display. Pages 1 to 6 use fixed
 * label tables; any other page reads the slot descriptors of the track's effective machine from
 * MachineRegistry. The two assign tabs map knobs onto slot indices 0 to 13 in groups of page,
 * destination and amount. Values arrive on a 0 to 127 scale and are clamped before they are
 * divided into bands.
 */
#include "processor/parametres/ParamLayout.h"

#include "engine/machines/MachineRegistry.h"

namespace ulvex::ParamIds
{

namespace
{
const char* const kAmpLabels[8] = {"ATK", "HOLD", "DEC", "REL", "DIST", "VOL", "PAN", "PORT"};
const char* const kFltrLabels[8] = {"BASE", "WDTH", "HPQ", "LPQ", "ATK", "DEC", "BOFS", "WOFS"};
const char* const kFxLabels[8] = {"EQF", "EQG", "SRR", "DTIM", "DSND", "DFB", "DBAS", "DWID"};
const char* const kLfoLabels[8] = {"PAGE", "DEST", "TRIG", "WAVE", "MULT", "SPD", "INTL", "DPTH"};

const SlotDescriptor* cell(int knob, int machine)
{
    if (knob < 0 || knob > 7) return nullptr;
    // Returns null for a knob outside 0..7; the machine number passes through effective before the
    // registry lookup.
    return &MachineRegistry::get(MachineRegistry::effective(machine)).slots[(size_t)knob];
}
} // namespace

juce::String pageLabel(int page, int knob, int machine)
{
    if (knob < 0 || knob > 7) return {};
    switch (page)
    {
    case 1:
        return kAmpLabels[knob];
    case 2:
        return kFltrLabels[knob];
    case 3:
        return kFxLabels[knob];
    case 4:
    case 5:
    case 6:
        // The three LFO pages share one set of labels.
        return kLfoLabels[knob];
    default:
    {
        const auto* c = cell(knob, machine);
        // An empty slot shows a fixed placeholder in place of its label.
        return c->kind == kSlotEmpty ? juce::String(juce::CharPointer_UTF8("\xe2\x80\x94")) : c->label;
    }
    }
}

bool pageCellEmpty(int page, int knob, int machine)
{
    const auto* c = cell(knob, machine);
    return page == 0 && c != nullptr && c->kind == kSlotEmpty;
}

bool pageCellIsSelector(int page, int knob, int machine)
{
    if (knob < 0 || knob > 7) return false;
    // On the LFO pages, knobs 0 to 4 (PAGE to MULT) step through values, while SPD, INTL and DPTH
    // are continuous.
    if (page >= 4 && page <= 6) return knob <= 4;
    if (page == 0) return cell(knob, machine)->isSelector();
    return false;
}

bool pageCellIsTune(int page, int knob, int machine)
{
    const auto* c = cell(knob, machine);
    return page == 0 && c != nullptr && c->code == "tune";
}

juce::String synthCellChoice(int machine, int knob, float value)
{
    const auto* c = cell(knob, machine);
    if (c == nullptr || c->choices.size() < 2) return {};
    const int n = c->choices.size();
    const float v = juce::jlimit(0.0f, 127.0f, value);
    // The 0..127 range is split into n equal bands. Example: with three choices, a value of 64
    // gives floor(3 * 64 / 127) = 1, the second choice; 127 gives 3, which is clamped to 2.
    return c->choices[juce::jlimit(0, n - 1, (int)std::floor((float)n * v / 127.0f))];
}

int synthCellFreqLaw(int machine, int knob)
{
    const auto* c = cell(knob, machine);
    return c == nullptr ? 0 : c->freqLaw;
}

juce::String nomDeDestination(float pageValue, float destValue, int machine)
{
    // The page value falls into nine bands (pages 0 to 6, then 7 for MIDI and 8 for pitch range),
    // and the destination value into eight. Example: a page value of 100 gives floor(100 / 127 *
    // 9) = 7, so the name is MIDI.
    const int page =
        juce::jlimit(0, 8, (int)std::floor(juce::jlimit(0.0f, 127.0f, pageValue) / 127.0f * 9.0f));
    const int dest =
        juce::jlimit(0, 7, (int)std::floor(juce::jlimit(0.0f, 127.0f, destValue) / 127.0f * 8.0f));
    if (page == 7) return "MIDI";
    if (page == 8) return pitchRangeName(dest);
    return pageLabel(page, dest, machine).toUpperCase();
}

juce::String assignTabName(int tab)
{
    // Any tab other than 1 is named VELOCITY.
    return tab == 1 ? "KEY" : "VELOCITY";
}

int assignSlotForKnob(int tab, int knob)
{
    // Slots come in threes of page, destination and amount. Tab 0 uses slots 0 to 5 and leaves
    // knobs 3 and 7 empty; tab 1 uses slots 6 to 11, plus 12 and 13 for the filters.
    static constexpr int kTabs[2][8] = {{0, 1, 2, -1, 3, 4, 5, -1}, {6, 7, 8, 12, 9, 10, 11, 13}};
    if (tab < 0 || tab > 1 || knob < 0 || knob > 7) return -1;
    return kTabs[tab][knob];
}

juce::String assignKnobLabel(int tab, int knob)
{
    const int index = assignSlotForKnob(tab, knob);
    if (index < 0) return {};
    if (index == 12) return "HPF";
    if (index == 13) return "LPF";
    static const char* const names[3] = {"PAGE", "DEST", "ADD"};
    // Example: slot 7 gives 7 % 3 = 1, so the label is DEST.
    return names[index % 3];
}

} // namespace ulvex::ParamIds
