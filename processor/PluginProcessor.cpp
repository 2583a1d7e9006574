/*
 * Sets up and tears down the processor: the bus layout, a constructor that wires the parameter
 * tree to the kit, sequencer and banks in a fixed order before the service timer starts, the slot
 * table that numbers every knob parameter, and the keyboard callbacks that feed the note queue the
 * audio thread reads. The destructor first empties the service guard, then stops the tick and the
 * link, so nothing posted or ticking reaches a processor being destroyed.
 */
#include "processor/PluginProcessor.h"

#include "engine/machines/MachineRegistry.h"
#include "pelmar/autonome/HoteStandalone.h"

namespace ulvex
{

// The main stereo output is on by default; each track then gets its own stereo bus, named from 1
// (Track 1 for track 0) and off until the host enables it.
juce::AudioProcessor::BusesProperties UlvexAudioProcessor::busLayout()
{
    auto buses = BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
    for (int t = 1; t <= kNumTracks; ++t)
        buses = buses.withOutput("Track " + juce::String(t), juce::AudioChannelSet::stereo(), false);
    return buses;
}

UlvexAudioProcessor::UlvexAudioProcessor() : AudioProcessor(busLayout())
{
    // These atomics get their starting values before the tree is built: machine 0, no learned
    // controller (kNoCc), no audition note (-1).
    for (auto& m : trackMachines)
        m.store(0);
    for (auto& c : vue.learnControllers)
        c.store(kNoCc);
    for (auto& a : vue.auditionNote)
        a.store(-1);

    tree = std::make_unique<juce::AudioProcessorValueTreeState>(*this, nullptr, "ULVEX",
                                                                createParameterLayout(trackMachines));

    drumMachineIndex = MachineRegistry::indexOfId("dp_bbox");
    // The ROM bank always comes first, so index 0 names it; user banks follow only when reading
    // from disk is allowed.
    bankList.push_back(dp::banqueRom());
    if (lireBanquesDuDisque)
        for (auto& b : dp::banquesUtilisateur(false))
            bankList.push_back(b);
    requestedBank.fill("ROM");
    installedBank.fill("ROM");

    for (int t = 0; t < kNumTracks; ++t)
    {
        // Raw parameter values are cached per track so later reads go straight to the atomic.
        machineChoiceRaw[(size_t)t] = tree->getRawParameterValue(ParamIds::machine(t));
        outputChoiceRaw[(size_t)t] = tree->getRawParameterValue(ParamIds::trackOut(t));
        sourceRaw[(size_t)t] = tree->getRawParameterValue(ParamIds::trackSrc(t));
        const int choice = machineChoice(t);
        trackMachines[(size_t)t].store(choice);
        // The current choice counts as already seen, and its machine is installed at once.
        lastSeenMachine[(size_t)t] = choice;
        auto& track = kit.tracks[(size_t)t];
        track.bind(bindTrack(*tree, t));
        const int index = MachineRegistry::effective(choice);
        track.installMachine(fabriqueMachine(t, index), index);
        kit.bindSource(t, sourceRaw[(size_t)t]);
    }

    kitLevRaw = tree->getRawParameterValue(ParamIds::kitLev);
    seqOnRaw = tree->getRawParameterValue(ParamIds::seqOn);
    seqBpmRaw = tree->getRawParameterValue(ParamIds::seqBpm);
    patternSelectRaw = tree->getRawParameterValue(ParamIds::patternSelect);
    patternChangeRaw = tree->getRawParameterValue(ParamIds::patternChange);
    kit.bindKitLevel(kitLevRaw);
    // The pattern parameter is rounded to pick the bank entry whose copy the sequencer installs
    // below.
    vue.currentPattern.store(juce::roundToInt(patternSelectRaw->load()));

    fillSlotTable();
    remplisSonCommun();
    sequencer.installPattern(
        std::make_unique<seq::Pattern>(banqueMotifs.motifs[(size_t)vue.currentPattern.load()]), false, false);

    sequencer.localPlay.store(false);
    sequencer.scheduledStart.store(0);
    keyboardState.addListener(this);
    installeRappelLien();
    synchro.autonome = wrapperType == wrapperType_Standalone;
    prepareHoteStandalone(); // here, on the message thread: devices prepare from threads of their own
    raccourcis.charge();
    if (raccourcisDuDisque) chargeMidiGlobal();
    installeUsineUneFois();
    if (wrapperType == wrapperType_Standalone)
    {
        horlogeDeSecours = std::make_unique<HorlogeDeSecours>(*this);
        annonceAppareils = std::make_unique<AnnonceAppareils>();
    }
    marquePropre(); // a new instrument holds nothing unsaved; a change from here on is an edit
    gardeService->processeur = this;
    // Last: a host may build the processor on a thread of its own while the message thread already
    // runs, and the service must not meet a half-built processor.
    setAutoService(true);
}

UlvexAudioProcessor::~UlvexAudioProcessor()
{
    {
        // Emptied first, under the guard's lock, so a message posted before deletion finds no
        // processor.
        const juce::ScopedLock vivant(gardeService->verrou);
        gardeService->processeur = nullptr;
    }
    arreteService();
    patternLink.arreter();
    pelmar::hoteStandalone().oublieProcesseur(this);
    horlogeDeSecours.reset();
    annonceAppareils.reset();
    keyboardState.removeListener(this);
}

void UlvexAudioProcessor::fillSlotTable()
{
    // Records both directions: slot to parameter and raw value, and id to slot.
    auto enter = [this](int slot, const juce::String& id)
    {
        slots[(size_t)slot] = {tree->getParameter(id), tree->getRawParameterValue(id)};
        slotOfId[id] = slot;
    };
    for (int t = 0; t < kNumTracks; ++t)
    {
        // Cell c of track t is slot t*kNumCells+c, on page c/8 knob c%8: cell 13 is page 1, knob
        // 5.
        for (int c = 0; c < kNumCells; ++c)
            enter(t * kNumCells + c, ParamIds::pageParamId(t, c / 8, c % 8));
        enter(kSlotLev + t, ParamIds::lev(t));
        for (int a = 0; a < kNumAssigns; ++a)
            enter(kSlotAssign + t * kNumAssigns + a, ParamIds::assignParam(t, a));
    }
    enter(kSlotKitLev, ParamIds::kitLev);
}

// An id the slot table never entered gives -1.
int UlvexAudioProcessor::slotDeParam(const juce::String& id) const
{
    const auto it = slotOfId.find(id);
    return it == slotOfId.end() ? -1 : it->second;
}

int UlvexAudioProcessor::machineChoice(int track) const
{
    // The track is clamped, a missing raw value gives 0, and the stored float is rounded then
    // clamped to the slot labels.
    const auto* raw = machineChoiceRaw[(size_t)juce::jlimit(0, kNumTracks - 1, track)];
    return raw ? juce::jlimit(0, MachineRegistry::kNumSlotLabels - 1, juce::roundToInt(raw->load())) : 0;
}

bool UlvexAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    // Only outputs: the main bus must be stereo, and every other bus either disabled or stereo.
    if (!layout.inputBuses.isEmpty()) return false;
    if (layout.outputBuses.isEmpty() || layout.outputBuses[0] != juce::AudioChannelSet::stereo())
        return false;
    for (int b = 1; b < layout.outputBuses.size(); ++b)
    {
        const auto& bus = layout.outputBuses.getReference(b);
        if (!bus.isDisabled() && bus != juce::AudioChannelSet::stereo()) return false;
    }
    return true;
}

void UlvexAudioProcessor::arreteService()
{
    // No tick starts after this; one already running holds the state lock from its first line, so
    // taking the lock waits for it (a host may delete the processor from a thread of its own).
    autoService = false;
    stopTimer();
    const juce::ScopedLock etat(verrouEtat);
}

void UlvexAudioProcessor::setAutoService(bool on)
{
    autoService = on;
    if (on)
        startTimer(30);
    else
        stopTimer();
}

void UlvexAudioProcessor::handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    pousseClavier(true, channel, note, velocity);
}

void UlvexAudioProcessor::handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    pousseClavier(false, channel, note, velocity);
}

bool UlvexAudioProcessor::pousseClavier(bool noteOn, int channel, int note, float velocity)
{
    // Returns false when the queue is full and the event is dropped; push clamps channel, note and
    // velocity.
    return keyboardQueue.push(noteOn, channel, note, velocity);
}

} // namespace ulvex
