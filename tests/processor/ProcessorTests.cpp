/*
 * Tests the audio processor through test::Rig: its name, MIDI flags and buses, the layouts it
 * accepts, the block size it prepares for, machine changes, MIDI and keyboard note order,
 * per-track outputs, argument clamping and the standalone silent clock. Most machine tests follow
 * one order: set the machine parameter, call serviceMachineChanges so the message side writes the
 * new knob defaults, run a block so the audio side performs the swap, then service again so no
 * swap stays pending. Until that block runs, the kit's track keeps its old machine index. The last
 * test builds a standalone processor directly, without a Rig, to watch its clock start and then
 * stand aside for device calls.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
using Set = juce::AudioChannelSet;

// Builds a layout from channel sets in bus order. Inputs default to none, so most cases list
// output buses only: index 0 is the main output and 1 to 6 are the track buses.
juce::AudioProcessor::BusesLayout layoutWith(std::vector<Set> outputs, std::vector<Set> inputs = {})
{
    juce::AudioProcessor::BusesLayout l;
    for (auto& s : inputs)
        l.inputBuses.add(s);
    for (auto& s : outputs)
        l.outputBuses.add(s);
    return l;
}

const Set st = Set::stereo(), mono = Set::mono(), off = Set::disabled();

int machineIndexOf(const char* id)
{
    // The tests set machine parameters by registry index, so each id is resolved here first.
    return MachineRegistry::indexOfId(id);
}
} // namespace

TEST(Processor, Identity)
{
    test::Rig rig;
    auto& p = *rig.processor;
    EXPECT_EQ(p.getName(), "ULVEX");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_FALSE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_DOUBLE_EQ(p.getTailLengthSeconds(), 10.0);
    EXPECT_EQ(p.getNumPrograms(), 5) << "Init and the four factory presets";
    EXPECT_EQ(p.getBusCount(true), 0);
    // ASSERT rather than EXPECT, because the loop below reads buses 1 to 6 and would index past
    // the end if fewer existed.
    ASSERT_EQ(p.getBusCount(false), 7);
    EXPECT_EQ(p.getBus(false, 0)->getName(), "Output");
    EXPECT_TRUE(p.getBus(false, 0)->isEnabled());
    for (int b = 1; b <= 6; ++b)
    {
        EXPECT_EQ(p.getBus(false, b)->getName(), "Track " + juce::String(b));
        EXPECT_FALSE(p.getBus(false, b)->isEnabled());
    }
}

TEST(Processor, BusLayouts)
{
    test::Rig rig;
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    } cases[] = {
        {"main only, tracks off", layoutWith({st, off, off, off, off, off, off}), true},
        {"all stereo", layoutWith({st, st, st, st, st, st, st}), true},
        {"track 3 disabled", layoutWith({st, st, st, off, st, st, st}), true},
        {"mono track 3", layoutWith({st, st, st, mono, st, st, st}), false},
        {"mono main", layoutWith({mono, off, off, off, off, off, off}), false},
        {"main disabled", layoutWith({off, st, st, st, st, st, st}), false},
        {"surround track", layoutWith({st, Set::create5point1(), off, off, off, off, off}), false},
        {"with an input bus", layoutWith({st, off, off, off, off, off, off}, {st}), false},
        {"no output", layoutWith({}), false},
    };
    // Together the cases show the rule: the main output must be stereo and enabled, each track bus
    // must be stereo or disabled, no input bus is allowed, and an empty layout is refused.
    for (const auto& c : cases)
        EXPECT_EQ(rig.processor->isBusesLayoutSupported(c.layout), c.accepted) << c.what;
}

TEST(Processor, PreparesForAtLeast8192Samples)
{
    test::Rig rig(44100.0, 256);
    // The rig announces 256 samples, yet the processor and kit prepare for 8192. A larger
    // announcement, 16384 below, is kept as it is.
    EXPECT_EQ(rig.processor->getPreparedBlockSize(), 8192);
    EXPECT_EQ(rig.processor->getKit().getMaxBlock(), 8192);
    rig.processor->prepareToPlay(48000.0, 16384);
    EXPECT_EQ(rig.processor->getKit().getMaxBlock(), 16384);
}

TEST(Processor, MachineChoiceSetsDefaultsInOneTickAndSwapsAtTheNextBlock)
{
    test::Rig rig;
    auto& p = *rig.processor;
    auto& tree = p.parameters();
    rig.setParam("t1_machine", (float)machineIndexOf("fm_stat"));
    p.serviceMachineChanges();
    // The eight knob defaults of fm_stat, written into the parameter tree by the service tick
    // before any audio block has run.
    const float expected[] = {20, 64, 60, 30, 61, 22, 64, 64};
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(tree.getRawParameterValue(ParamIds::machineParam(0, k))->load(), expected[k]) << k;
    EXPECT_EQ(p.trackMachines[0].load(), machineIndexOf("fm_stat"));
    EXPECT_TRUE(p.anySwapPending());
    // The machine choice and the pending flag already show fm_stat, but the kit's track still runs
    // machine 0.
    EXPECT_EQ(p.getKit().tracks[0].machineIndex(), 0);

    rig.block();
    EXPECT_EQ(p.getKit().tracks[0].machineIndex(), machineIndexOf("fm_stat"));
    // Only after the block has made the swap does a second service tick find nothing pending.
    p.serviceMachineChanges();
    EXPECT_FALSE(p.anySwapPending());
}

TEST(Processor, FreeMachineSlotsFallBackToTheFirstMachine)
{
    test::Rig rig;
    auto& p = *rig.processor;
    rig.setParam("t2_machine", (float)machineIndexOf("gnd_sin"));
    p.serviceMachineChanges();
    rig.block();
    p.serviceMachineChanges();
    ASSERT_EQ(p.getKit().tracks[1].machineIndex(), machineIndexOf("gnd_sin"));

    // Choice 30 names a free slot. The kit falls back to machine 0, trackMachines still records
    // 30, and knob 8 reads 64.
    rig.setParam("t2_machine", 30.0f);
    p.serviceMachineChanges();
    rig.block();
    p.serviceMachineChanges();
    EXPECT_EQ(p.getKit().tracks[1].machineIndex(), 0);
    EXPECT_EQ(p.trackMachines[1].load(), 30);
    EXPECT_FLOAT_EQ(p.parameters().getRawParameterValue("t2_p8")->load(), 64.0f);
    EXPECT_FALSE(p.anySwapPending());
}

TEST(Processor, MachineDejaVueSkipsTheDefaults)
{
    test::Rig rig;
    auto& p = *rig.processor;
    // The knob is moved to 99 before fm_par is chosen. machineDejaVue marks track index 2 for that
    // machine, so the service tick leaves the knob at 99 instead of writing defaults.
    rig.setParam("t3_p1", 99.0f);
    rig.setParam("t3_machine", (float)machineIndexOf("fm_par"));
    p.machineDejaVue(2, machineIndexOf("fm_par"));
    p.serviceMachineChanges();
    EXPECT_FLOAT_EQ(p.parameters().getRawParameterValue("t3_p1")->load(), 99.0f);
    rig.block();
    EXPECT_EQ(p.getKit().tracks[2].machineIndex(), machineIndexOf("fm_par"));
}

TEST(Processor, SineThroughTheProcessorSoundsAtTheNotePitch)
{
    test::Rig rig;
    auto& p = *rig.processor;
    rig.setParam("t1_machine", (float)machineIndexOf("gnd_sin"));
    p.serviceMachineChanges();
    rig.block();
    juce::MidiBuffer midi;
    // Note 57 is placed at sample 100. Every earlier sample must be exactly zero, which shows the
    // note starts at its sample position and not at the start of the block.
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 100);
    const auto out = rig.renderLeft(1.0, &midi);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out[(size_t)i], 0.0f) << "sound before the note's sample position";
    EXPECT_NE(out[101], 0.0f);
    // With A4 = 440 Hz, note 57 is 220 Hz. The zero-crossing estimate over 4800 samples must lie
    // within a tenth of a cent of it.
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(out, rig.rate, 4800), 220.0), 0.0, 0.1);
}

TEST(Processor, KeyboardQueueIsHandledBeforeMidiAtSampleZero)
{
    test::Rig rig;
    auto& p = *rig.processor;
    rig.setParam("t1_machine", (float)machineIndexOf("gnd_sin"));
    p.serviceMachineChanges();
    rig.block();

    // Keyboard note-on first, then the host's note-off at sample 0: the note ends.
    ASSERT_TRUE(p.pousseClavier(true, 1, 60, 0.8f));
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    rig.block(midi);
    EXPECT_EQ(p.getKit().tracks[0].currentNote(), -1);
    // One trigger followed by no current note shows that the queued keyboard note-on ran first and
    // the host's note-off at sample 0 ended it.
    EXPECT_EQ(p.getKit().tracks[0].triggerCount.load(), 1);

    // The listener path feeds the same queue.
    p.getKeyboardState().noteOn(2, 64, 1.0f);
    rig.block();
    EXPECT_EQ(p.getKit().tracks[1].currentNote(), 64);
    EXPECT_EQ(p.getKit().tracks[1].triggerCount.load(), 1);
}

TEST(Processor, KeyboardQueueDropsWhenFull)
{
    test::Rig rig;
    int accepted = 0;
    for (int i = 0; i < 300; ++i)
        accepted += rig.processor->pousseClavier(true, 1, i % 128, 1.0f) ? 1 : 0;
    // Of 300 pushes, 255 are accepted and the rest are refused. After one block has drained the
    // queue, a push is accepted again.
    EXPECT_EQ(accepted, 255);
    rig.block();
    EXPECT_TRUE(rig.processor->pousseClavier(true, 1, 60, 1.0f));
}

TEST(Processor, SeparateOutputNeedsAnEnabledBus)
{
    for (const bool busEnabled : {true, false})
    {
        test::Rig rig;
        auto& p = *rig.processor;
        auto layout = layoutWith({st, st, busEnabled ? st : off, st, st, st, st});
        // A new layout changes the channel count, so the processor is prepared again and the rig's
        // buffer is resized before any block runs.
        ASSERT_TRUE(p.setBusesLayout(layout));
        p.prepareToPlay(rig.rate, rig.blockSize);
        rig.buffer.setSize(p.getTotalNumOutputChannels(), rig.blockSize);

        rig.setParam("t2_machine", (float)machineIndexOf("gnd_sin"));
        rig.setParam(ParamIds::kitLev, 100.0f); // the sine's own level, at unity
        // The output value is clamped to 1 (see the clamping test below), which sends track index
        // 1 to its own bus, the "Track 2" bus at index 2.
        p.setTrackOutput(1, 5);
        p.serviceMachineChanges();
        rig.block();
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(2, 69, 1.0f), 0);
        rig.block(midi);

        const auto mainLevel = rig.buffer.getRMSLevel(0, 0, rig.blockSize);
        // trackBusActive reports whether the track's own bus is in use. When that bus is disabled,
        // the track falls back to the main output.
        EXPECT_EQ(p.vue.trackBusActive[1].load(), busEnabled);
        if (busEnabled)
        {
            // The bus's first channel is looked up in the process buffer, because channel
            // positions depend on which buses are enabled.
            const int first = p.getChannelIndexInProcessBlockBuffer(false, 2, 0);
            EXPECT_EQ(mainLevel, 0.0f);
            EXPECT_GT(rig.buffer.getRMSLevel(first, 0, rig.blockSize), 0.1f);
            EXPECT_GT(rig.buffer.getRMSLevel(first + 1, 0, rig.blockSize), 0.1f);
        }
        else
            EXPECT_GT(mainLevel, 0.1f) << "a track without its bus is heard on the main output";
    }
}

TEST(Processor, TrackControlsClampTheirArguments)
{
    test::Rig rig;
    auto& p = *rig.processor;
    p.setTrackSource(9, 42);
    // Both arguments are clamped: track 9 becomes index 5 and source 42 becomes 6. Below, -3 and
    // -1 both become 0.
    EXPECT_EQ(p.trackSource(5), 6);
    p.setTrackSource(-3, -1);
    EXPECT_EQ(p.trackSource(0), 0);
    p.setTrackOutput(2, 7);
    // Output values clamp to 0 or 1, so 7 gives 1 and -1 gives 0.
    EXPECT_FLOAT_EQ(p.parameters().getRawParameterValue("t3_out")->load(), 1.0f);
    p.setTrackOutput(2, -1);
    EXPECT_FLOAT_EQ(p.parameters().getRawParameterValue("t3_out")->load(), 0.0f);
    p.setTrackMuted(7, true); // ignored
    p.setTrackMuted(3, true);
    EXPECT_TRUE(p.getKit().isSilenced(3));
    EXPECT_FALSE(p.getKit().isSilenced(2));
}

TEST(Processor, SharedSoundStartsFromTheDefaults)
{
    test::Rig rig;
    const auto& s = rig.processor->sonCommun();
    // Shared-sound values are stored as defaults divided by 127, for example volume 100 as
    // 100/127.
    EXPECT_FLOAT_EQ(s.valeurs[kCellVol], 100.0f / 127.0f);
    EXPECT_FLOAT_EQ(s.valeurs[kCellPan], 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(s.valeurs[7], 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(s.valeurs[kSlotKitLev], (float)kKitLevDefaut / 127.0f);
    EXPECT_FLOAT_EQ(s.valeurs[kSlotAssign + 12], 1.0f);
    for (int m : s.machines)
        EXPECT_EQ(m, 0);
}

TEST(Processor, OutOfRangeHostValuesAreClamped)
{
    test::Rig rig;
    auto& tree = rig.processor->parameters();
    // Normalised values outside 0 to 1 clamp to the range ends: attack reads its top of 127, pan
    // its bottom of -64, and the machine choice its last index, 31.
    tree.getParameter("t1_atk")->setValueNotifyingHost(3.0f);
    tree.getParameter("t1_pan")->setValueNotifyingHost(-2.0f);
    tree.getParameter("t1_machine")->setValueNotifyingHost(7.0f);
    EXPECT_FLOAT_EQ(tree.getRawParameterValue("t1_atk")->load(), 127.0f);
    EXPECT_FLOAT_EQ(tree.getRawParameterValue("t1_pan")->load(), -64.0f);
    EXPECT_EQ(rig.processor->machineChoice(0), 31);
}

TEST(Processor, ShortBuffersStaySilent)
{
    test::Rig rig;
    // A one-channel buffer is fewer channels than the stereo main output. The processor clears it,
    // so the 0.7 sample placed in it is gone afterwards.
    juce::AudioBuffer<float> one(1, 64);
    one.setSample(0, 3, 0.7f);
    juce::MidiBuffer midi;
    rig.processor->processBlock(one, midi);
    EXPECT_EQ(one.getMagnitude(0, 0, 64), 0.0f);
    // A zero-length buffer: the call only has to return.
    juce::AudioBuffer<float> empty(2, 0);
    rig.processor->processBlock(empty, midi);
}

// The standalone application with no audio device still runs its sequencer on a silent clock, and
// the clock stands aside once a device calls the processor.
TEST(SilentClock, RunsTheStandaloneWithoutADeviceAndStandsAsideForOne)
{
    // The wrapper type is read when the processor is constructed, so it is set just before
    // make_unique and reset straight after, so later processors are not built as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<UlvexAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    p->setAutoService(false);
    p->transportLocal(true);
    // Polls up to 500 times at 10 ms (about five seconds), then returns the final check, so a slow
    // start fails the test rather than hanging it.
    auto waitFor = [](const std::function<bool()>& done)
    {
        for (int i = 0; i < 500 && !done(); ++i)
            juce::Thread::sleep(10);
        return done();
    };
    EXPECT_TRUE(waitFor([&] { return p->getSequencer().running.load(); })) << "the clock runs the sequencer";
    p->timerCallback();
    int numero = 0;
    // statutProcesseur returns the status text and sets a number. An unchanged number after the
    // second timer tick shows that "NO AUDIO" is reported only once.
    EXPECT_EQ(p->statutProcesseur(numero), "NO AUDIO") << "the faceplate is told once";
    p->timerCallback();
    int encore = 0;
    p->statutProcesseur(encore);
    EXPECT_EQ(encore, numero);

    // A device arrives: its calls keep the clock out.
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    bool aside = false;
    // Up to 200 blocks are run under the callback lock, as a device would run them, with 5 ms
    // pauses. The clock is judged inactive only after more than 20 blocks, so an early reading
    // cannot pass the test.
    for (int i = 0; i < 200 && !aside; ++i)
    {
        {
            const juce::ScopedLock lock(p->getCallbackLock());
            p->processBlock(buffer, midi);
        }
        juce::Thread::sleep(5);
        aside = i > 20 && !p->horlogeActive();
    }
    EXPECT_TRUE(aside);
}
