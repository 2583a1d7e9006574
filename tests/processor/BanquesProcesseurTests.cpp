/*
 * Tests user banks through the processor: ROM comes first in the list, name lookup gives -1 when
 * nothing matches, and a missing or out-of-range bank falls back to ROM while a drum machine still
 * plays on the track. A second test rescans and reassigns banks, then counts allocations over 50
 * blocks and checks that the playing machine is kept.
 */
#include "AllocTrap.h"
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

using namespace ulvex;

TEST(UserBanks, ProcessorBankListAndMissingBanks)
{
    test::Rig rig;
    auto& p = *rig.processor;
    EXPECT_EQ(p.banques().front()->name, "ROM");
    EXPECT_EQ(p.indexBanque("ROM"), 0);
    EXPECT_EQ(p.indexBanque("Nowhere"), -1);
    // Index 99 is past the list and gives ROM.
    EXPECT_EQ(p.banque(99)->name, "ROM");
    p.setBanquePiste(2, "Nowhere");
    EXPECT_TRUE(p.banqueManquante(2));
    EXPECT_EQ(p.banqueDe(2)->name, "ROM") << "a missing bank plays ROM";
    // An empty name asks for ROM and is not reported as missing.
    p.setBanquePiste(2, "");
    EXPECT_EQ(p.requestedBankName(2), "ROM");
    EXPECT_FALSE(p.banqueManquante(2));

    rig.setParam("t1_machine", (float)MachineRegistry::indexOfId("dp_bbox"));
    p.serviceMachineChanges();
    rig.block();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 48, 1.0f), 0);
    const auto out = rig.renderLeft(0.3, &midi);
    EXPECT_GT(test::rms(out), 0.01) << "the kick plays through the track";
}

TEST(Realtime, DrumsAndABankChangeAllocateNothingOnTheAudioThread)
{
    test::Rig rig;
    auto& p = *rig.processor;
    rig.setParam("t1_machine", (float)MachineRegistry::indexOfId("dp_bbox"));
    rig.setParam("t1_p3", 90); // reverb
    rig.setParam("t1_p7", 60); // gate
    p.serviceMachineChanges();
    rig.block();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 50, 1.0f), 0);
    rig.block(midi);
    const auto* held = p.getKit().tracks[0].machine();
    p.relisBanques(); // a rescan keeps what the playing machine holds
    p.setBanquePiste(0, "ROM");
    p.serviceMachineChanges();
    int allocations = 0;
    {
        test::AllocTrap trap;
        for (int b = 0; b < 50; ++b)
            rig.block();
        allocations = trap.count();
    }
    EXPECT_EQ(allocations, 0);
    // The same machine object as before the rescan: it was not rebuilt.
    EXPECT_EQ(p.getKit().tracks[0].machine(), held);
    EXPECT_GT(rig.buffer.getRMSLevel(0, 0, rig.blockSize), 0.0f);
}
