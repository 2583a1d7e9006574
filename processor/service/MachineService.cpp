/*
 * Runs the message-thread side of machine swapping and bank lookup. timerCallback runs every
 * service step under verrouEtat in a fixed order, with machine changes first.
 * serviceMachineChanges reads each track's chosen machine and lays that machine's default cells
 * when the choice is new. When the effective machine, or a drum bank request, differs from what
 * the track runs, it builds and prepares a replacement and hands it to the track. Retired machines
 * are collected here, so they are destroyed off the audio thread. A bank name that cannot be found
 * resolves to the ROM bank.
 */
#include "processor/PluginProcessor.h"

#include "engine/machines/MachineRegistry.h"

namespace ulvex
{

void UlvexAudioProcessor::timerCallback()
{
    // One lock covers the whole tick, so code taking verrouEtat elsewhere, such as an audition,
    // never runs between these steps.
    const juce::ScopedLock etat(verrouEtat);
    serviceMachineChanges();
    servicePatternChanges();
    serviceSong();
    serviceChain();
    enregistreur.service();
    serviceMidiLearn();
    serviceLink();
    serviceHistorique(-1.0);
    serviceModifications();
    serviceSortieAudio();
}

std::unique_ptr<Machine> UlvexAudioProcessor::fabriqueMachine(int track, int machine)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const int index = MachineRegistry::effective(machine);
    auto m = MachineRegistry::create(index);
    // Only the drum machine gets a bank, and installedBank records the request as fulfilled so
    // serviceMachineChanges stops rebuilding the track.
    if (index == drumMachineIndex)
    {
        m->setBanque(banqueDe(track));
        installedBank[(size_t)track] = requestedBank[(size_t)track];
    }
    return m;
}

dp::BanquePtr UlvexAudioProcessor::banque(int index) const
{
    // Any index outside the list, including the -1 that indexBanque returns for an unknown name,
    // gives the ROM bank.
    return index >= 0 && index < (int)bankList.size() ? bankList[(size_t)index] : dp::banqueRom();
}

int UlvexAudioProcessor::indexBanque(const juce::String& name) const
{
    for (size_t i = 0; i < bankList.size(); ++i)
        if (bankList[i]->name == name) return (int)i;
    return -1;
}

dp::BanquePtr UlvexAudioProcessor::banqueDe(int track) const
{
    // A missing bank therefore plays as ROM, while banqueManquante reports the missing name.
    return banque(indexBanque(requestedBankName(track)));
}

bool UlvexAudioProcessor::banqueManquante(int track) const
{
    return indexBanque(requestedBankName(track)) < 0;
}

void UlvexAudioProcessor::relisBanques()
{
    if (!lireBanquesDuDisque) return;
    // Keeps the current first bank (ROM on an empty list) and appends the user banks read from
    // disk again.
    std::vector<dp::BanquePtr> fresh{bankList.empty() ? dp::banqueRom() : bankList.front()};
    for (auto& b : dp::banquesUtilisateur(true))
        fresh.push_back(b);
    bankList = std::move(fresh); // machines keep the banks they hold
}

void UlvexAudioProcessor::poseDefautsMachine(int track, int machine)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    // Sets the eight machine cells to the registry defaults for that machine, telling the host of
    // each change.
    for (int k = 0; k < 8; ++k)
        if (auto* p = tree->getParameter(ParamIds::machineParam(track, k)))
            p->setValueNotifyingHost(p->convertTo0to1(MachineRegistry::cellDefault(machine, k)));
}

void UlvexAudioProcessor::machineDejaVue(int track, int value)
{
    lastSeenMachine[(size_t)juce::jlimit(0, kNumTracks - 1, track)] = value;
}

bool UlvexAudioProcessor::anySwapPending() const
{
    for (int t = 0; t < kNumTracks; ++t)
    {
        const auto& track = kit.tracks[(size_t)t];
        // A track counts as pending while it cannot swap yet, or while the machine it runs differs
        // from its effective choice.
        if (!track.canSwap() || track.machineIndex() != MachineRegistry::effective(machineChoice(t)))
            return true;
    }
    return false;
}

void UlvexAudioProcessor::serviceMachineChanges()
{
    // Frees the machines the audio thread has released before any new ones are built.
    for (auto& t : kit.tracks)
        t.collectRetired();
    sequencer.collectRetired();

    // A machine change waits while a pattern change is still being completed.
    const bool songDone = finaliseBasculeChanson(false);
    finaliseBasculeSeq();
    // Unless the song switch finished, waits while the sequencer's segment counter differs from
    // the one recorded at the request.
    if (!songDone && sequencer.segmentCounter.load() != banqueMotifs.songSwitch.segmentAtRequest) return;
    if (banqueMotifs.waitingIndex >= 0) return;

    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& track = kit.tracks[(size_t)t];
        const int value = machineChoice(t);
        // Stores the raw choice for this track each tick, even when nothing is swapped.
        trackMachines[(size_t)t].store(value);
        // Defaults are laid only when the choice changes, so cell edits made after a switch
        // survive later ticks; applySoundXml and machineDejaVue set lastSeenMachine to skip this
        // step.
        if (value != lastSeenMachine[(size_t)t])
        {
            lastSeenMachine[(size_t)t] = value;
            poseDefautsMachine(t, value);
        }
        const int index = MachineRegistry::effective(value);
        // The same drum machine with a different bank request is still rebuilt.
        const bool bankChanged =
            index == drumMachineIndex && installedBank[(size_t)t] != requestedBank[(size_t)t];
        if (index == track.machineIndex() && !bankChanged) continue;
        if (!track.canSwap()) continue; // retried on the next tick
        auto machine = fabriqueMachine(t, index);
        // The machine is prepared here, before the handover, so the track receives it ready to
        // play.
        machine->prepare(sampleRate, preparedBlockSize);
        auto displaced = track.requestMachine(std::move(machine), index);
        displaced.reset(); // a machine displaced from the pending slot dies here, on the message thread
    }
}

} // namespace ulvex
