/*
 * Runs a background thread that feeds the processor blocks of kBloc samples at kRate, paced by the
 * high-resolution millisecond clock, whenever no outside caller has reached processBlock for
 * kAttenteMs. marqueAppel refreshes the time of the last outside call, except while the clock
 * itself is inside processBlock, so the thread stands aside within one wait step once a device
 * calls. The next time it takes over, it prepares the processor again.
 */
#include "processor/autonome/HorlogeDeSecours.h"

namespace ulvex
{

HorlogeDeSecours::HorlogeDeSecours(juce::AudioProcessor& p)
    : juce::Thread("ULVEX silent clock"), processeur(p)
{
    // Starts the count at construction, so the clock waits kAttenteMs before it first takes over
    // instead of reading a zero stamp as long ago.
    dernierAppelExterne.store(juce::Time::getMillisecondCounter());
    startThread();
}

HorlogeDeSecours::~HorlogeDeSecours()
{
    stopThread(2000);
}

void HorlogeDeSecours::run()
{
    juce::AudioBuffer<float> buffer(std::max(2, processeur.getTotalNumOutputChannels()), kBloc);
    juce::MidiBuffer midi;
    bool prepare = false;
    double debut = 0.0;
    int64_t faits = 0;
    while (!threadShouldExit())
    {
        wait(5);
        // Both values are unsigned 32-bit, so the difference stays correct when the millisecond
        // counter wraps.
        const bool absent = juce::Time::getMillisecondCounter() - dernierAppelExterne.load() > kAttenteMs;
        if (!absent)
        {
            enMarche = false;
            // Clearing prepare makes the next takeover call prepareToPlay again, since the device
            // may have prepared the processor with another rate or block size.
            prepare = false;
            continue;
        }
        const double maintenant = juce::Time::getMillisecondCounterHiRes();
        if (!enMarche.load())
        {
            enMarche = true;
            debut = maintenant;
            faits = 0;
        }
        // As many blocks as real time asks for, at most a few after a stall.
        const auto dus = (int64_t)((maintenant - debut) * kRate / 1000.0);
        // Example: after a 200 ms stall, dus - faits is 9600 samples, above 8 * 480 = 3840, so
        // faits jumps to dus - 3840 and only eight blocks run to catch up.
        if (dus - faits > 8 * kBloc) faits = dus - 8 * kBloc;
        while (faits + kBloc <= dus && !threadShouldExit())
        {
            // This is the lock the device's player takes, so the clock and the device never run
            // processBlock at the same time.
            const juce::ScopedLock verrou(processeur.getCallbackLock());
            // marqueAppel reads this flag, so the clock's own calls do not count as a device being
            // present.
            dansHorloge = true;
            if (!prepare)
            {
                processeur.setRateAndBufferSizeDetails(kRate, kBloc);
                processeur.prepareToPlay(kRate, kBloc);
                prepare = true;
            }
            midi.clear();
            processeur.processBlock(buffer, midi);
            dansHorloge = false;
            faits += kBloc;
        }
    }
}

} // namespace ulvex
