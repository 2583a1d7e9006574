/*
 * Drives a processor block by block the way a host would. Its service timer is off, so the rig
 * installs machine changes itself by calling serviceMachineChanges. One output buffer, sized to
 * the processor's output channels and the block size, is reused by every block.
 */
#include "ProcessorRig.h"

#include "engine/machines/MachineRegistry.h"
#include "processor/parametres/ParamLayout.h"

#include <cmath>

namespace ulvex::test
{

Rig::Rig(double sampleRate, int blockSizeIn) : rate(sampleRate), blockSize(blockSizeIn)
{
    processor = std::make_unique<UlvexAudioProcessor>();
    // With auto service off, machine changes are installed only where a test calls
    // serviceMachineChanges.
    processor->setAutoService(false);
    processor->setRateAndBufferSizeDetails(rate, blockSize);
    processor->prepareToPlay(rate, blockSize);
    buffer.setSize(processor->getTotalNumOutputChannels(), blockSize);
}

void Rig::setParam(const juce::String& id, float plainValue)
{
    auto* p = processor->parameters().getParameter(id);
    // The plain value is mapped into 0..1 by the parameter's own range and sent as a host edit.
    p->setValueNotifyingHost(p->convertTo0to1(plainValue));
}

void Rig::machinePartout(const char* id)
{
    for (int t = 0; t < kNumTracks; ++t)
        setParam(ParamIds::machine(t), (float)MachineRegistry::indexOfId(id));
    // The processor is serviced on both sides of one audio block.
    processor->serviceMachineChanges();
    block();
    processor->serviceMachineChanges();
}

void Rig::block(juce::MidiBuffer& midi)
{
    processor->processBlock(buffer, midi);
}

void Rig::block()
{
    juce::MidiBuffer none;
    block(none);
}

std::vector<float> Rig::renderLeft(double seconds, juce::MidiBuffer* firstBlockMidi)
{
    // Rounds up, then cuts back. With 512-sample blocks, 0.01 s at 48 kHz is 480 samples: one
    // block runs and the output is trimmed to 480.
    const int total = (int)std::ceil(seconds * rate);
    std::vector<float> out;
    out.reserve((size_t)total + (size_t)blockSize);
    bool first = true;
    while ((int)out.size() < total)
    {
        juce::MidiBuffer none;
        // The MIDI is given to the first block only; later blocks get an empty buffer.
        block(first && firstBlockMidi ? *firstBlockMidi : none);
        first = false;
        const float* l = buffer.getReadPointer(0);
        out.insert(out.end(), l, l + blockSize);
    }
    out.resize((size_t)total);
    return out;
}

} // namespace ulvex::test
