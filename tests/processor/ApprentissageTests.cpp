/*
 * Tests MIDI learn on the processor: pickup decisions for bound knobs, binding the first
 * controller after arming, knob moves that lock held steps, switch slots that act on rising edges,
 * allocation of named slots, and keeping bindings in a global file and in the saved state. Tests
 * that send controllers do so through cc, one message per block, and read the outcome after
 * serviceMidiLearn. FichiersDuDisque gives a test a temporary home, sets raccourcisDuDisque while
 * it lives and puts the old value back when it ends.
 */
#include "MaisonTemporaire.h"
#include "ProcessorRig.h"

#include "processor/parametres/ParamLayout.h"

#include <gtest/gtest.h>

using namespace ulvex;

namespace
{
// Puts one controller message at sample 0 of a fresh buffer and renders one block, so the
// processor receives it within that block; the channel defaults to 1.
void cc(test::Rig& rig, int controller, int value, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(channel, controller, value), 0);
    rig.block(midi);
}

// The parameter's normalised 0..1 value, not its 0..127 display value.
float value(UlvexAudioProcessor& p, const juce::String& id)
{
    return p.parameters().getParameter(id)->getValue();
}

// Reads and writes the user's files for a test, in a home of its own.
struct FichiersDuDisque : test::MaisonTemporaire
{
    // Members are initialised before the constructor body runs, so avant holds the value found
    // before this fixture set it, and the destructor restores exactly that.
    const bool avant = UlvexAudioProcessor::raccourcisDuDisque;
    FichiersDuDisque() { UlvexAudioProcessor::raccourcisDuDisque = true; }
    ~FichiersDuDisque() { UlvexAudioProcessor::raccourcisDuDisque = avant; }
};
} // namespace

// Each case feeds its values into a fresh slot while the parameter stays fixed. For example, with
// {100, 30} against 40, 100 is refused and leaves "C 100>40", then 30 lies on the far side of 40
// from 100, so the knob has passed through and is accepted, and the status keeps the last refusal.
TEST(Pickup, AKnobTakesOverOnlyOnceItReachesTheValue)
{
    struct Case
    {
        const char* what;
        std::vector<int> sent; // controller values, in order
        int current;           // the parameter, 0..127, while they arrive
        // The result of pickupDecide for the final value only; earlier values may have been
        // refused.
        bool lastAccepted;
        const char* statut; // after the last refusal
    };
    const Case cases[] = {
        {"far above", {100}, 40, false, "C 100>40"},
        {"within three steps", {43}, 40, true, ""},
        {"passing through between two messages", {100, 30}, 40, true, "C 100>40"},
        {"approaching without reaching", {100, 80, 60}, 40, false, "C 60>40"},
        {"from below", {10, 39}, 40, true, "C 10>40"},
    };
    for (const auto& c : cases)
    {
        // A new slot for every case, so no case starts already caught by the one before.
        PickupSlot slot;
        juce::String statut;
        bool accepted = false;
        for (int v : c.sent)
            accepted = pickupDecide(slot, "C", (float)v / 127.0f, (float)c.current / 127.0f, statut);
        EXPECT_EQ(accepted, c.lastAccepted) << c.what;
        EXPECT_EQ(statut, c.statut) << c.what;
    }
    // Caught, then the parameter moved by something else: the knob must catch it again.
    PickupSlot slot;
    juce::String statut;
    ASSERT_TRUE(pickupDecide(slot, "A", 0.5f, 0.5f, statut));
    // Records 0.5 as the value written through this slot. While the parameter still equals it, the
    // next move follows; once the parameter reads 0.9 instead, the knob has to catch it again and
    // 0.62 is refused.
    slot.ecrit = 0.5f;
    EXPECT_TRUE(pickupDecide(slot, "A", 0.6f, 0.5f, statut)) << "caught: follows";
    EXPECT_FALSE(pickupDecide(slot, "A", 0.62f, 0.9f, statut)) << "automation moved it away";
}

TEST(MidiLearn, ALearnedKnobMovesItsParameterAfterPickup)
{
    test::Rig rig;
    auto& p = *rig.processor;
    const auto id = p.knobParamId(2);
    p.parameters().getParameter(id)->setValueNotifyingHost(40.0f / 127.0f);

    // Arms knob slot 2, whose parameter was just set to 40 of 127.
    p.armMidiLearn(2);
    cc(rig, 21, 5); // the first controller binds, and moves nothing
    EXPECT_EQ(p.vue.learnControllers[2].load(), 21);
    // Binding ends the arming: no slot is armed any more.
    EXPECT_EQ(p.vue.learnArm.load(), -1);
    p.serviceMidiLearn();

    cc(rig, 21, 100);
    p.serviceMidiLearn();
    int numero = 0;
    // The refusal text shows the controller value and the parameter's value, both on the 0..127
    // scale.
    EXPECT_EQ(p.statutProcesseur(numero), "C 100>40");
    EXPECT_NEAR(value(p, id), 40.0f / 127.0f, 1e-4f) << "refused: no jump";
    cc(rig, 21, 30);
    p.serviceMidiLearn();
    EXPECT_NEAR(value(p, id), 30.0f / 127.0f, 0.005f) << "passed through 40: taken over";

    // With pickup off, every bound controller value is applied at once, with no catching.
    p.setPickup(false);
    cc(rig, 21, 120);
    p.serviceMidiLearn();
    EXPECT_NEAR(value(p, id), 120.0f / 127.0f, 0.005f) << "pickup off: at once";
    cc(rig, 22, 0, 5); // an unbound controller on another channel moves nothing
    p.serviceMidiLearn();
    EXPECT_NEAR(value(p, id), 120.0f / 127.0f, 0.005f);
}

TEST(MidiLearn, AHeldStepTakesTheMoveAsALock)
{
    test::Rig rig;
    auto& p = *rig.processor;
    p.setPickup(false);
    // Binds slot 1 to controller 30 directly, without going through arming.
    p.vue.learnControllers[1] = 30;
    const auto id = p.knobParamId(1);
    const float before = value(p, id);
    p.vue.selectedStepTrack = 0;
    p.vue.selectedStep = 3;
    // A selection mask with bit 5 set, in addition to the selected step 3. Step 4 is not selected,
    // so the selection is not a range.
    p.vue.selection = uint64_t{1} << 5;
    cc(rig, 30, 127);
    p.serviceMidiLearn();
    // While a step is held, the move goes to the selected steps and leaves the knob's parameter
    // untouched.
    EXPECT_EQ(value(p, id), before) << "the knob's own value stays";
    const auto& steps = p.getSequencer().latest()->tracks[0].steps;
    for (int s : {3, 5})
    {
        const auto* lock = steps[(size_t)s].lockFor(1);
        ASSERT_NE(lock, nullptr) << s;
        // Controller value 127 gives a lock of 127/127 = 1.0.
        EXPECT_FLOAT_EQ(lock->valeur, 1.0f);
        // ref keeps the knob's value before the move, on the 0..127 scale: round(before × 127).
        EXPECT_EQ(lock->ref, (uint8_t)juce::roundToInt(before * 127.0f));
    }
    EXPECT_EQ(steps[4].lockFor(1), nullptr);
}

TEST(MidiLearn, SwitchSlotsActOnRisingEdges)
{
    test::Rig rig;
    auto& p = *rig.processor;
    // Slots 8 and 20 share controller 40, so a single message drives both.
    p.vue.learnControllers[8] = 40;  // pattern previous
    p.vue.learnControllers[20] = 40; // and a named control on the same controller
    // Names of named slots are indexed from slot 16, so slot 20 uses name entry 4.
    p.vue.learnControlNames[20 - 16] = "fill";
    p.vue.learnControllers[12] = 41; // mute of track 3

    cc(rig, 40, 127);
    p.serviceMidiLearn();
    const auto* select = p.parameters().getParameter(ParamIds::patternSelect);
    EXPECT_EQ(juce::roundToInt(select->convertFrom0to1(select->getValue())), 127) << "A1 - 1 wraps to H16";
    float v = 0;
    int presses = 0, releases = 0;
    // Reads slot 20's received value together with its counts of presses and releases.
    p.prendLearn(20, v, presses, releases);
    EXPECT_EQ(presses, 1) << "the named control is pressed too";
    cc(rig, 40, 127); // still high: no second edge
    p.serviceMidiLearn();
    EXPECT_EQ(juce::roundToInt(select->convertFrom0to1(select->getValue())), 127);

    // 127, 0, 127 gives two rising edges (0 to 127 at the start and after the release), so the
    // mute toggles twice and ends unmuted.
    for (int value : {127, 0, 127})
    {
        cc(rig, 41, value);
        p.serviceMidiLearn();
    }
    EXPECT_EQ(p.getKit().muted[2].load(), 0) << "two rising edges: muted and back";
}

// Named slots run from 16 up: 96 names take slots 16..111, and a 97th request gets -1.
TEST(MidiLearn, NamedSlotsFillUpAndUnusedOnesAreGivenAgain)
{
    test::Rig rig;
    auto& p = *rig.processor;
    for (int i = 0; i < 96; ++i)
    {
        ASSERT_EQ(p.armeLearnControle("c" + juce::String(i)), 16 + i);
        // Gives every named slot a controller, so none counts as free when the table is full.
        p.vue.learnControllers[(size_t)(16 + i)] = i % 128;
    }
    p.armMidiLearn(-1);
    EXPECT_EQ(p.armeLearnControle("one more"), -1) << "LEARN FULL";
    // Asking again for a name that already has a slot returns that slot: c7 is in 16 + 7 = 23.
    EXPECT_EQ(p.armeLearnControle("c7"), 23) << "a control keeps its slot";
    p.armMidiLearn(-1);
    // Slot 40 held c24 (40 − 16); clearing its controller frees it for the next request.
    p.clearMidiLearn(40);
    EXPECT_EQ(p.armeLearnControle("fresh"), 40) << "a slot without a controller is given again";
    EXPECT_EQ(p.controleDuLearn(40), "fresh");
    EXPECT_EQ(p.learnSlotDe("c24"), -1) << "its old name is gone";
}

TEST(MidiLearn, TheGlobalFileKeepsTheBindingsAcrossStarts)
{
    // Keeps the global MIDI file in a temporary home for this test only.
    FichiersDuDisque home;
    {
        test::Rig rig;
        auto& p = *rig.processor;
        EXPECT_FALSE(UlvexAudioProcessor::fichierMidiGlobal().exists());
        p.vue.learnControllers[3] = 74;
        p.armeLearnControle("copy");
        p.vue.learnControllers[(size_t)p.learnSlotDe("copy")] = 64;
        // Pickup off is kept along with the bindings: the next start reads it as off.
        p.setPickup(false);
        p.serviceMidiLearn();
    }
    const auto file = UlvexAudioProcessor::fichierMidiGlobal();
    ASSERT_TRUE(file.existsAsFile());
    const auto saved = file.loadFileAsString();
    {
        test::Rig rig;
        auto& p = *rig.processor;
        EXPECT_EQ(p.vue.learnControllers[3].load(), 74);
        EXPECT_EQ(p.vue.learnControllers[(size_t)p.learnSlotDe("copy")].load(), 64);
        EXPECT_FALSE(p.pickup());
        // A document's bindings give way to the global file.
        auto doc = p.buildStateXml();
        for (auto* e : doc->getChildWithTagNameIterator("MIDILEARN"))
            e->setAttribute("cc", 1);
        p.applyStateXml(*doc, false);
        EXPECT_EQ(p.vue.learnControllers[3].load(), 74);
        p.serviceMidiLearn();
        // The file still holds exactly the saved text after an unchanged service pass.
        EXPECT_EQ(file.loadFileAsString(), saved) << "nothing changed, nothing written";

        // Deleted while running: written again at the next change only.
        file.deleteFile();
        p.serviceMidiLearn();
        EXPECT_FALSE(file.exists());
        p.clearMidiLearn(3);
        p.serviceMidiLearn();
        EXPECT_TRUE(file.existsAsFile());
    }
    // A damaged file: nothing bound, pickup on, and no crash.
    const juce::String cases[] = {
        saved.substring(0, saved.length() / 2),
        "<MIDIGLOBAL><MIDILEARN encodeur=\"999\" cc=\"-5\"/>"
        "<MIDILEARN encodeur=\"2\" cc=\"300\"/><MIDILEARN encodeur=\"30\" cc=\"4\"/></MIDIGLOBAL>"};
    // Only the first half of the saved text, which cuts the file off in the middle.
    ASSERT_TRUE(file.replaceWithText(cases[0]));
    {
        test::Rig rig;
        EXPECT_EQ(rig.processor->vue.learnControllers[(size_t)rig.processor->learnSlotDe("copy")].load(), -1);
        EXPECT_TRUE(rig.processor->pickup());
    }
    ASSERT_TRUE(file.replaceWithText(cases[1]));
    {
        test::Rig rig;
        // Controller 300 for slot 2 is read back as 127.
        EXPECT_EQ(rig.processor->vue.learnControllers[2].load(), 127) << "clamped";
        // Slot 30 is a named slot, and the file gives it no name, so it stays unbound.
        EXPECT_EQ(rig.processor->vue.learnControllers[30].load(), -1) << "a named slot without a name";
    }
}

TEST(MidiLearn, TheLearnTableAndKeysSurviveAStateRoundTrip)
{
    test::Rig rig;
    auto& p = *rig.processor;
    // Controller 0 is a real binding, distinct from the -1 of an unbound slot, and must come back
    // as 0.
    p.vue.learnControllers[0] = 0;
    p.vue.learnControllers[9] = 12;
    p.armeLearnControle("clear");
    p.vue.learnControllers[(size_t)p.learnSlotDe("clear")] = 99;
    ASSERT_TRUE(p.poseLienClavier("clear", 'p'));
    juce::MemoryBlock block;
    p.getStateInformation(block);

    test::Rig other;
    auto& q = *other.processor;
    // A second processor restores from the first one's saved bytes, so everything checked below
    // travelled through the state.
    q.setStateInformation(block.getData(), (int)block.getSize());
    EXPECT_EQ(q.vue.learnControllers[0].load(), 0);
    EXPECT_EQ(q.vue.learnControllers[9].load(), 12);
    EXPECT_EQ(q.vue.learnControllers[(size_t)q.learnSlotDe("clear")].load(), 99);
    EXPECT_EQ(q.controleDeTouche('p'), "clear");
    EXPECT_EQ(q.controleDeTouche(38), "mute1") << "factory keys travel too";
}
