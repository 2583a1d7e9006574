/*
 * Real-time tests. AllocTrap counts heap allocations and releases while it is alive: operator new
 * always, and malloc only where trapsMalloc reports it. processBlock must allocate nothing with
 * all six machines, several buses, notes, controllers, a sysex message and keyboard events in
 * play. HostTorture runs audio, parameter automation and message-thread work on three threads over
 * random layouts, sample rates and block sizes, and checks only that the output stays finite.
 * allocationsWhilePlaying sets up machines, starts notes and counts allocations over nine blocks;
 * the per-machine and vocal-mode sweeps reuse it. The last test floods controllers while
 * serviceMidiLearn runs at the same time.
 */
#include "AllocTrap.h"
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace ulvex;

TEST(Realtime, TheTrapSeesAllocations)
{
    static int* volatile sink = nullptr; // keeps the compiler from eliding the pair
    int counted = 0, released = 0;
    {
        test::AllocTrap trap;
        sink = new int(3);
        delete sink;
        counted = trap.allocations();
        released = trap.releases();
    }
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(released, 1) << "a release on the audio thread is caught too";
    // The malloc pair is checked only when the trap really intercepts malloc.
    if (test::trapsMalloc())
    {
        static void* volatile raw = nullptr;
        test::AllocTrap trap;
        raw = std::malloc(16);
        std::free(raw);
        counted = trap.allocations();
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(trap.releases(), 1);
    }
}

TEST(Realtime, ProcessBlockAllocatesNothing)
{
    test::Rig rig;
    auto& p = *rig.processor;
    const char* machines[] = {"gnd_sin", "gnd_nois", "fm_stat", "fx_rev", "fm_dyn", "fx_fla"};
    for (int t = 0; t < kNumTracks; ++t)
        rig.setParam(ParamIds::machine(t), (float)MachineRegistry::indexOfId(machines[t]));
    rig.setParam("t2_p3", 127.0f); // stereo noise
    rig.setParam("t4_out", 1.0f);
    // All seven buses are stereo, so track 4's own bus is live and its routing is exercised.
    auto all = juce::AudioProcessor::BusesLayout();
    for (int b = 0; b < 7; ++b)
        all.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(p.setBusesLayout(all));
    p.prepareToPlay(rig.rate, rig.blockSize);
    rig.buffer.setSize(p.getTotalNumOutputChannels(), rig.blockSize);
    // Service, block, service: every machine swap and knob default is done before the trap starts.
    p.serviceMachineChanges();
    rig.block();
    p.serviceMachineChanges();

    juce::MidiBuffer midi;
    for (int ch = 1; ch <= 8; ++ch)
        midi.addEvent(juce::MidiMessage::noteOn(ch, 60 + ch, 0.9f), ch * 37);
    midi.addEvent(juce::MidiMessage::noteOff(1, 61), 400);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 3);
    const juce::uint8 sysex[] = {0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7};
    midi.addEvent(sysex, (int)sizeof(sysex), 10);
    // The keyboard note-on and note-off wait in the queue and are drained by the first block under
    // the trap.
    p.pousseClavier(true, 3, 72, 1.0f);
    p.pousseClavier(false, 3, 72, 0.0f);

    test::AllocTrap trap;
    for (int i = 0; i < 20; ++i)
    {
        p.processBlock(rig.buffer, midi);
        // MIDI is sent in the first block only. The remaining nineteen blocks render the notes'
        // tails.
        if (i == 0) midi.clear();
    }
    EXPECT_EQ(trap.count(), 0) << (test::trapsMalloc() ? "" : "(operator new only)");
    // A nonzero level shows that the blocks under the trap did real work.
    EXPECT_GT(rig.buffer.getRMSLevel(0, 0, rig.blockSize), 0.0f);
}

// In the manner of a plug-in validator: hostile sizes, rates and layouts while another thread
// moves every parameter and the service tick swaps machines.
TEST(Realtime, HostTorture)
{
    // Fixed seeds make every run choose the same layouts, sizes and events.
    std::mt19937 rng(1234);
    test::Rig rig;
    auto& p = *rig.processor;
    const auto& params = p.getParameters();
    using Set = juce::AudioChannelSet;
    std::vector<juce::AudioProcessor::BusesLayout> layouts;
    // Six layouts: in each, every third track bus is disabled at a shifted place. Pattern 4 has a
    // mono main output and pattern 5 a mono track bus; both are refused, as in the BusLayouts
    // cases.
    for (int pattern = 0; pattern < 6; ++pattern)
    {
        juce::AudioProcessor::BusesLayout l;
        l.outputBuses.add(pattern == 4 ? Set::mono() : Set::stereo());
        for (int b = 1; b < 7; ++b)
            l.outputBuses.add(((b + pattern) % 3 == 0)
                                  ? Set::disabled()
                                  : (pattern == 5 && b == 3 ? Set::mono() : Set::stereo()));
        layouts.push_back(l);
    }

    const double rates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
    for (double rate : rates)
    {
        const auto& layout = layouts[(size_t)(rng() % layouts.size())];
        const bool accepted = p.setBusesLayout(layout);
        // setBusesLayout must return exactly what isBusesLayoutSupported reports for the same
        // layout.
        EXPECT_EQ(accepted, p.isBusesLayoutSupported(layout));
        // The announced size is 1 to 2048, while the audio thread later sends up to 8192 samples.
        // The processor prepares for at least 8192 whatever it is told.
        const int announced = 1 + (int)(rng() % 2048);
        p.setRateAndBufferSizeDetails(rate, announced);
        p.prepareToPlay(rate, announced);

        std::atomic<bool> stop{false};
        std::thread automation(
            [&]
            {
                std::mt19937 r(99);
                // Values from -0.2 to 1.2 reach past the normalised range, so host clamping is
                // exercised as well.
                std::uniform_real_distribution<float> u(-0.2f, 1.2f);
                while (!stop.load())
                    for (int i = 0; i < 50; ++i)
                        params[(int)(r() % (unsigned)params.size())]->setValueNotifyingHost(u(r));
            });

        std::atomic<bool> audioDone{false};
        std::atomic<int> badBlocks{0};
        std::thread audio(
            [&]
            {
                std::mt19937 r(7);
                // The buffer is allocated once at full size. Each view wraps its first n samples
                // without allocating.
                juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 8192);
                juce::MidiBuffer midi;
                for (int b = 0; b < 120; ++b)
                {
                    const int n = 1 + (int)(r() % 8192);
                    juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                                  n);
                    midi.clear();
                    midi.addEvent(juce::MidiMessage::noteOn(1 + (int)(r() % 7), (int)(r() % 128), 0.8f),
                                  (int)(r() % (unsigned)n));
                    midi.addEvent(juce::MidiMessage::noteOff(1 + (int)(r() % 7), (int)(r() % 128)),
                                  (int)(r() % (unsigned)n));
                    p.processBlock(view, midi);
                    // A block with a non-finite sample is only counted here; the count is checked
                    // on the test thread after join.
                    if (!test::allFinite(view)) ++badBlocks;
                }
                audioDone = true;
            });

        // The message thread: machine choices change constantly and the service tick runs.
        while (!audioDone.load())
        {
            // Choices 0 to 31 cover every machine choice, free slots included.
            rig.setParam(ParamIds::machine((int)(rng() % 6)), (float)(rng() % 32));
            p.serviceMachineChanges();
            p.pousseClavier(rng() % 2 == 0, 1 + (int)(rng() % 6), (int)(rng() % 128), 1.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The audio thread is joined first. Automation is then stopped, so it kept running for
        // every block.
        audio.join();
        stop = true;
        automation.join();
        EXPECT_EQ(badBlocks.load(), 0) << "rate " << rate;
    }
    // A few more blocks and service ticks, with no other thread running, let pending swaps
    // complete.
    for (int i = 0; i < 3; ++i)
    {
        rig.block();
        p.serviceMachineChanges();
    }
}

namespace
{
// Track 1 plays a saw into tracks 2..6, which hold `machine` with `knobs` set (slot, value):
// a note on every track, then nine blocks under the trap. Returns the allocations counted.
int allocationsWhilePlaying(test::Rig& rig, int machine, std::initializer_list<std::pair<int, float>> knobs)
{
    auto& p = *rig.processor;
    // Track 1 takes machine 0, the saw that feeds the others.
    rig.setParam(ParamIds::machine(0), 0.0f);
    for (int t = 1; t < kNumTracks; ++t)
        rig.setParam(ParamIds::machine(t), (float)machine);
    p.serviceMachineChanges();
    rig.block();
    p.serviceMachineChanges();
    // Knobs are set only after the swap, because the service tick writes a machine's defaults when
    // it changes and would overwrite them.
    for (int t = 1; t < kNumTracks; ++t)
        for (const auto& [slot, value] : knobs)
            rig.setParam(ParamIds::machineParam(t, slot), value);
    juce::MidiBuffer midi;
    for (int ch = 1; ch <= kNumTracks; ++ch)
        midi.addEvent(juce::MidiMessage::noteOn(ch, 50 + ch, 1.0f), 0);
    int allocations = 0;
    {
        // The trap covers the note block and eight more, nine blocks in all.
        test::AllocTrap trap;
        rig.block(midi);
        for (int b = 0; b < 8; ++b)
            rig.block();
        allocations = trap.count();
    }
    // Notes 51 to 56, matching channels 1 to 6, are released so the next call starts from silence.
    for (int t = 0; t < kNumTracks; ++t)
        p.getKit().tracks[(size_t)t].noteOff(50 + t + 1, false);
    return allocations;
}
} // namespace

TEST(Realtime, EveryMachineRendersWithoutAllocating)
{
    test::Rig rig;
    // The same rig is reused for every machine, each call swapping all tracks to the next one.
    for (int m = 0; m < MachineRegistry::count(); ++m)
    {
        // Knob 3 at 100 wakes the insert stages of some machines.
        EXPECT_EQ(allocationsWhilePlaying(rig, m, {{2, 100.0f}}), 0) << MachineRegistry::get(m).name;
        EXPECT_TRUE(test::allFinite(rig.buffer)) << MachineRegistry::get(m).name;
    }
}

// Every mode of the vowel engines, the vocoder included.
TEST(Realtime, VocalModesRenderWithoutAllocating)
{
    test::Rig rig;
    for (const char* id : {"vo_rom", "vo_robo", "vo_chord"})
        for (int mode = 0; mode < 6; ++mode)
        {
            const auto name = juce::String(id) + " mode " + juce::String(mode);
            // The value is the centre of the mode's sixth of the range: mode 0 gives 0.5/6 × 127 ≈
            // 10.6, and mode 5 gives about 116.4.
            const float modeValue = ((float)mode + 0.5f) / 6.0f * 127.0f;
            // knobs 6 and 7 at 80: the chorus (CHOR, or RBO) and its neighbour on
            EXPECT_EQ(allocationsWhilePlaying(rig, MachineRegistry::indexOfId(id),
                                              {{1, modeValue}, {5, 80.0f}, {6, 80.0f}}),
                      0)
                << name;
            EXPECT_TRUE(test::allFinite(rig.buffer)) << name;
        }
}

// A controller flood on every channel while the service tick takes the values on another thread:
// the audio thread only stores into atomics (no allocation), and the last value of each
// controller is the one that stays.
TEST(Realtime, ControllerFloodWhileTheServiceRuns)
{
    test::Rig rig;
    auto& p = *rig.processor;
    // Pickup is off, so each incoming value goes straight to its knob and the final values can be
    // checked.
    p.setPickup(false);
    for (int s = 0; s < UlvexAudioProcessor::kNumLearnSlots; ++s)
        p.vue.learnControllers[(size_t)s] = s < 16 ? s : -1;    // knobs, pattern buttons and mutes
    p.vue.learnControllers[8] = p.vue.learnControllers[9] = -1; // the pattern stays
    juce::MidiBuffer flood, last;
    for (int i = 0; i < 1000; ++i)
        flood.addEvent(juce::MidiMessage::controllerEvent(1 + i % 16, i % 8, (i * 7) % 128), i / 2);
    for (int k = 0; k < 8; ++k)
        last.addEvent(juce::MidiMessage::controllerEvent(1, k, 10 + k), 0);

    std::atomic<bool> done{false};
    std::atomic<int> allocations{-1};
    std::thread audio(
        [&]
        {
            test::AllocTrap trap;
            for (int i = 0; i < 50; ++i)
                p.processBlock(rig.buffer, flood);
            p.processBlock(rig.buffer, last);
            allocations = trap.count();
            done = true;
        });
    // The message thread services learn values while the audio thread is still storing them.
    while (!done.load())
        p.serviceMidiLearn(); // the message thread takes values as they come
    audio.join();
    EXPECT_EQ(allocations.load(), 0) << (test::trapsMalloc() ? "" : "(operator new only)");
    // One more service tick takes the values stored after the last tick in the loop.
    p.serviceMidiLearn();
    for (int k = 0; k < 8; ++k)
    {
        auto* param = p.parameters().getParameter(p.knobParamId(k));
        // Knobs with no parameter behind their id are skipped.
        if (param == nullptr) continue;
        // The tolerance of 0.005 is below one step of 1/127 (about 0.0079), so a neighbouring
        // controller value would fail.
        EXPECT_NEAR(param->getValue(), (float)(10 + k) / 127.0f, 0.005f) << "knob " << k;
    }
}
