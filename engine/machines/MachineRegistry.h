#pragma once

#include "engine/machines/Machine.h"
#include "engine/machines/Rapports.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace ulvex
{

enum class MachineFamily : int
{
    SW = 0,
    DP,
    FM,
    FX,
    GND,
    SID,
    VO,
    DR
};

enum SlotKind : int
{
    kSlotPlain = 0,
    kSlotCentred = 1,
    kSlotEmpty = 2
};

// The meaning of one SYNTH knob of a machine.
struct SlotDescriptor
{
    juce::String code;
    juce::String label;
    int kind = kSlotPlain;
    int defaultValue = 0;
    juce::StringArray choices;
    int freqLaw = 0; // 0 none, 1 ratio table, 2 value/8, 3 2^((v-64)/16)

    bool isSelector() const { return choices.size() > 1; }
    // trunc(v/127 * count) capped at count - 1
    int choiceIndex(float value) const;
};

struct MachineRecord
{
    juce::String id;
    juce::String name;
    MachineFamily family = MachineFamily::SW;
    std::array<SlotDescriptor, 8> slots;
    std::unique_ptr<Machine> (*factory)() = nullptr;
};

juce::String freqText(int law, float value);
// The value text of a SYNTH knob as the host and the screen show it.
juce::String slotValueText(const SlotDescriptor& slot, float value);

struct MachineRegistry
{
    static constexpr int kCount = 27;
    static constexpr int kNumSlotLabels = 32;

    static int count() { return kCount; }
    static const MachineRecord& get(int index);
    // The index of the machine with this catalogue name, or -1.
    static int indexOf(const juce::String& name);
    static bool isReserved(int index) { return index < 0 || index >= kCount; }
    static int effective(int index) { return isReserved(index) ? 0 : index; }
    static juce::String slotId(int index);
    static juce::String slotLabel(int index);
    static juce::StringArray slotLabels();
    static int indexOfId(const juce::String& text);
    static float cellDefault(int index, int slot);
    static juce::String familyName(int family);
    static std::unique_ptr<Machine> create(int index) { return get(index).factory(); }
};

} // namespace ulvex
