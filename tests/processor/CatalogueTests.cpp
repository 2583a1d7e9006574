#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"

#include <gtest/gtest.h>

using namespace ulvex;

// Every sound source of the catalogue, on its default knobs, sounds on a note and falls silent
// after its release: no placeholder voice is left.
TEST(Catalogue, EverySourceSoundsAndEndsAfterRelease)
{
    for (int m = 0; m < MachineRegistry::count(); ++m)
    {
        const auto& record = MachineRegistry::get(m);
        if (record.name == "GND-NONE" || record.factory()->isEffect()) continue;
        test::Rig rig;
        auto& p = *rig.processor;
        rig.setParam(ParamIds::machine(0), (float)m);
        p.serviceMachineChanges();
        rig.block();
        p.serviceMachineChanges();

        juce::MidiBuffer on;
        on.addEvent(juce::MidiMessage::noteOn(1, 57, 1.0f), 0);
        const auto held = rig.renderLeft(0.4, &on);
        EXPECT_GT(test::rms(held, 2400), 1e-3) << record.name << " sounds";

        juce::MidiBuffer off;
        off.addEvent(juce::MidiMessage::noteOff(1, 57), 0);
        const auto after = rig.renderLeft(3.0, &off);
        EXPECT_LT(test::rms(after, after.size() - 9600), 1e-5) << record.name << " ends after its release";
        EXPECT_TRUE(p.getKit().tracks[0].envelopeIdle()) << record.name;
    }
}
