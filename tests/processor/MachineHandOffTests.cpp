/*
 * Tests how Track hands over machines. requestMachine fills a pending slot. beginBlock swaps the
 * pending machine in and moves the old one to a retired slot, and collectRetired destroys it on
 * the calling thread. canSwap is false while either slot is occupied. Tracer counts live instances
 * and records which thread destroyed the last one. Further tests cover deferred requests, the
 * voice being silenced on a swap, and the processor retrying a change that arrived mid-swap.
 */
#include "ProcessorRig.h"

#include "engine/machines/gnd/GroundMachines.h"
#include "engine/machines/MachineRegistry.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ulvex;

namespace
{
// Records where and whether it died.
struct Tracer : GndNone
{
    // Static, so shared by every test; the first test checks the count returns to 0.
    static inline std::atomic<int> alive{0};
    static inline std::thread::id diedOn;
    Tracer() { ++alive; }
    ~Tracer() override
    {
        --alive;
        diedOn = std::this_thread::get_id();
    }
};

std::unique_ptr<Machine> tracer()
{
    return std::make_unique<Tracer>();
}
} // namespace

TEST(MachineHandOff, PendingRetiredAndCollected)
{
    {
        Track track;
        track.prepare(48000.0, 512);
        track.installMachine(tracer(), 1);
        EXPECT_TRUE(track.canSwap());

        // An empty pending slot takes the request and hands nothing back.
        EXPECT_EQ(track.requestMachine(tracer(), 2), nullptr);
        EXPECT_FALSE(track.canSwap());
        EXPECT_EQ(track.machineIndex(), 1);

        // A second request before the audio thread took the first hands the first back.
        auto displaced = track.requestMachine(tracer(), 3);
        ASSERT_NE(displaced, nullptr);
        // Three machines are alive: the installed one, the pending index 3, and the displaced
        // index 2.
        EXPECT_EQ(Tracer::alive.load(), 3);
        displaced.reset();
        EXPECT_EQ(Tracer::alive.load(), 2);
        // The displaced machine dies on the test thread when the caller drops it.
        EXPECT_EQ(Tracer::diedOn, std::this_thread::get_id());

        // beginBlock runs on another thread. The count stays at 2 afterwards, so no machine was
        // destroyed on that thread.
        std::thread audio([&] { track.beginBlock(); });
        audio.join();
        EXPECT_EQ(track.machineIndex(), 3);
        EXPECT_FALSE(track.canSwap()); // the old machine waits in the retired slot
        EXPECT_EQ(Tracer::alive.load(), 2);

        // The retired machine is destroyed here, on the test thread.
        track.collectRetired();
        EXPECT_EQ(Tracer::alive.load(), 1);
        EXPECT_EQ(Tracer::diedOn, std::this_thread::get_id());
        EXPECT_TRUE(track.canSwap());
    }
    // Destroying the Track releases the installed machine as well.
    EXPECT_EQ(Tracer::alive.load(), 0);
}

TEST(MachineHandOff, SwapWaitsWhileTheRetiredSlotIsFull)
{
    Track track;
    track.prepare(48000.0, 512);
    track.installMachine(tracer(), 1);
    track.requestMachine(tracer(), 2);
    track.beginBlock();
    track.requestMachine(tracer(), 3);
    track.beginBlock(); // nothing is lost: the swap waits for the retired machine to be collected
    // Machine 1 still fills the retired slot, so machine 3 stays pending.
    EXPECT_EQ(track.machineIndex(), 2);
    track.collectRetired();
    track.beginBlock();
    EXPECT_EQ(track.machineIndex(), 3);
    track.collectRetired();
    EXPECT_TRUE(track.canSwap());
}

TEST(MachineHandOff, DeferredMachineWaitsForItsMoment)
{
    Track track;
    track.prepare(48000.0, 512);
    track.installMachine(tracer(), 1);
    // With nothing deferred, there is nothing to promote.
    EXPECT_FALSE(track.promoteDeferred());
    track.requestMachineDeferred(tracer(), 4);
    EXPECT_FALSE(track.canSwap());
    track.beginBlock();
    // beginBlock leaves a deferred machine alone; only promoteDeferred brings it in.
    EXPECT_EQ(track.machineIndex(), 1);
    EXPECT_TRUE(track.promoteDeferred());
    EXPECT_EQ(track.machineIndex(), 4);
    track.requestMachineDeferred(tracer(), 5);
    EXPECT_FALSE(track.promoteDeferred()) << "the retired slot is still full";
    track.collectRetired();
    EXPECT_TRUE(track.promoteDeferred());
    track.collectRetired();
}

TEST(MachineHandOff, SwapSilencesTheVoice)
{
    Track track;
    track.prepare(48000.0, 512);
    track.installMachine(std::make_unique<GndSine>(), 18);
    track.noteOn(60, 1.0f, true, true, true);
    EXPECT_EQ(track.currentNote(), 60);
    track.requestMachine(std::make_unique<GndSine>(), 18);
    track.beginBlock();
    // -1 means no note is sounding, and the envelope is idle after the swap.
    EXPECT_EQ(track.currentNote(), -1);
    EXPECT_TRUE(track.envelopeIdle());
    track.collectRetired();
}

TEST(MachineHandOff, ProcessorRetriesAChangeThatArrivesDuringASwap)
{
    test::Rig rig;
    auto& p = *rig.processor;
    auto& track = p.getKit().tracks[0];
    rig.setParam("t1_machine", (float)MachineRegistry::indexOfId("gnd_sin"));
    p.serviceMachineChanges();
    rig.setParam("t1_machine", (float)MachineRegistry::indexOfId("gnd_nois"));
    p.serviceMachineChanges(); // the first swap is still in flight: no second request yet
    rig.block();
    EXPECT_EQ(track.machineIndex(), MachineRegistry::indexOfId("gnd_sin"));
    // The processor still owes the gnd_nois change and retries it on the next service call.
    EXPECT_TRUE(p.anySwapPending());
    p.serviceMachineChanges();
    rig.block();
    EXPECT_EQ(track.machineIndex(), MachineRegistry::indexOfId("gnd_nois"));
    p.serviceMachineChanges();
    EXPECT_FALSE(p.anySwapPending());
}
