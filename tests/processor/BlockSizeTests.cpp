#include "ProcessorRig.h"

#include "engine/voix/Cells.h"
#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
struct Event
{
    int at;
    juce::MidiMessage message;
};

// A short phrase on tracks 1 and 2: a note on the very first sample, a new note over it, a release into
// silence, and a note long after the track has gone idle. Track 1 gives an effect on track 2 something to
// hear.
std::vector<Event> phrase()
{
    using M = juce::MidiMessage;
    return {{100, M::noteOn(1, 48, 0.9f)},   {0, M::noteOn(2, 52, 0.8f)},     {7003, M::noteOn(2, 59, 1.0f)},
            {7003, M::noteOff(2, 52)},       {15000, M::noteOff(2, 59)},      {15000, M::noteOff(1, 48)},
            {30011, M::noteOn(1, 45, 0.7f)}, {30011, M::noteOn(2, 64, 0.7f)}, {40000, M::noteOff(2, 64)},
            {40000, M::noteOff(1, 45)}};
}

// The stereo mix of the phrase with the host cutting it into blocks of `block` samples; `knobs`
// (0-127, or below 0 for the defaults) sets every knob of the machine on track 2.
std::vector<float> render(int machine, int block, float knobs)
{
    test::Rig rig(48000.0, block);
    rig.setParam(ParamIds::machine(0), (float)MachineRegistry::indexOfId("sw_ramp"));
    rig.setParam(ParamIds::machine(1), (float)machine);
    rig.processor->serviceMachineChanges();
    for (int k = 0; knobs >= 0.0f && k < 8; ++k)
        rig.setParam(ParamIds::machineParam(1, k), knobs);
    for (int t : {0, 1})
    {
        rig.setParam(ParamIds::dec(t), 60.0f);
        rig.setParam(ParamIds::rel(t), 30.0f);
    }
    // An LFO on the machine's first knob, so per-block values are exercised too.
    rig.setParam(ParamIds::lfoParam(1, 0, kLfoSpd), 40.0f);
    rig.setParam(ParamIds::lfoParam(1, 0, kLfoDpth), 50.0f);

    const auto events = phrase();
    const int total = 44100;
    std::vector<float> out;
    out.reserve((size_t)total * 2);
    for (int pos = 0; pos < total; pos += block)
    {
        juce::MidiBuffer midi;
        for (const auto& e : events)
            if (e.at >= pos && e.at < pos + block) midi.addEvent(e.message, e.at - pos);
        rig.block(midi);
        for (int i = 0; i < block && pos + i < total; ++i)
        {
            out.push_back(rig.buffer.getSample(0, i));
            out.push_back(rig.buffer.getSample(1, i));
        }
    }
    return out;
}
} // namespace

TEST(BlockSize, EveryMachineSoundsTheSameWhateverTheHostBlock)
{
    // At the knobs' defaults, and with every knob of the machine turned up (modes, choruses and
    // crushers that sleep at their defaults wake).
    for (const float knobs : {-1.0f, 95.0f})
        for (int machine = 0; machine < MachineRegistry::count(); ++machine)
        {
            const auto reference = render(machine, 64, knobs);
            float loudest = 0.0f;
            for (float v : reference)
                loudest = std::max(loudest, std::abs(v));
            ASSERT_GT(loudest, 0.05f) << MachineRegistry::get(machine).name << " knobs " << knobs;
            for (const int block : {1, 97, 512, 4096})
            {
                const auto other = render(machine, block, knobs);
                ASSERT_EQ(other.size(), reference.size());
                // The same samples, to the bit: every state moves on its own count of samples.
                size_t first = 0;
                while (first < other.size() && other[first] == reference[first])
                    ++first;
                EXPECT_EQ(first, other.size())
                    << MachineRegistry::get(machine).name << " knobs " << knobs << " at block " << block
                    << " differs from sample " << first / 2 << " (peak " << loudest << ")";
            }
        }
}

// The first note of a render sounds like the same note played later: the gains and the machine's
// knobs stand where the document put them before the first sample, whatever the host's block.
TEST(BlockSize, TheFirstHitSoundsLikeTheNextOnes)
{
    for (const int block : {64, 4096})
        for (const char* machineId : {"gnd_sin", "fm_stat", "sw_saw"})
        {
            test::Rig rig(48000.0, block);
            rig.setParam(ParamIds::machine(0), (float)MachineRegistry::indexOfId(machineId));
            rig.processor->serviceMachineChanges();
            rig.setParam(ParamIds::vol(0), 70.0f);
            rig.setParam(ParamIds::lev(0), 90.0f);
            rig.setParam(ParamIds::kitLev, 80.0f);
            rig.setParam(ParamIds::machineParam(0, 6), 100.0f); // a bright TONE
            rig.setParam(ParamIds::dec(0), 50.0f);
            const std::vector<Event> hits{{0, juce::MidiMessage::noteOn(1, 57, 1.0f)},
                                          {2400, juce::MidiMessage::noteOff(1, 57)},
                                          {24000, juce::MidiMessage::noteOn(1, 57, 1.0f)},
                                          {26400, juce::MidiMessage::noteOff(1, 57)}};
            std::vector<float> out;
            for (int pos = 0; pos < 48000; pos += block)
            {
                juce::MidiBuffer midi;
                for (const auto& e : hits)
                    if (e.at >= pos && e.at < pos + block) midi.addEvent(e.message, e.at - pos);
                rig.block(midi);
                const float* l = rig.buffer.getReadPointer(0);
                out.insert(out.end(), l, l + block);
            }
            // Over the 20 ms a gain ramp would take, the two hits carry the same energy (free-running
            // oscillator phases leave a fraction of a decibel).
            auto energy = [&](int from)
            {
                double sum = 0.0;
                for (int i = from; i < from + 960; ++i)
                    sum += (double)out[(size_t)i] * out[(size_t)i];
                return sum;
            };
            EXPECT_NEAR(10.0 * std::log10(energy(0) / energy(24000)), 0.0, 0.5)
                << machineId << " at block " << block;
        }
}
