#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace ulvex
{

// The standalone application without an audio device: a silent clock that runs the processor in
// real time, so that the sequencer, the LEDs and the screen keep going. It stands aside as soon
// as a device calls the processor, and takes the same callback lock the device's player takes.
class HorlogeDeSecours : private juce::Thread
{
public:
    static constexpr double kRate = 48000.0;
    static constexpr int kBloc = 480;           // 10 ms
    static constexpr uint32_t kAttenteMs = 500; // a device silent this long is taken as absent

    explicit HorlogeDeSecours(juce::AudioProcessor& processor);
    ~HorlogeDeSecours() override;

    // Called at the start of every processBlock (any thread).
    void marqueAppel()
    {
        if (!dansHorloge.load(std::memory_order_relaxed))
            dernierAppelExterne.store(juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
    }
    bool active() const { return enMarche.load(); }

private:
    void run() override;

    juce::AudioProcessor& processeur;
    std::atomic<bool> dansHorloge{false}, enMarche{false};
    std::atomic<uint32_t> dernierAppelExterne{0};
};

} // namespace ulvex
