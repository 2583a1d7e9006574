/*
 * Prepares and runs the processor's audio callback. prepareToPlay sizes the kit and the sequencer
 * and resets note state. processBlock clears the buffer, picks a play head, runs the sequencer for
 * the block, reacts to transport changes, sets tempo and mutes, routes tracks to separate buses
 * and drains the keyboard queue. rendBloc then renders in stretches between MIDI and sequencer
 * events, handling each one at its sample, so the sequencer must run first for its events to
 * exist.
 */
#include "processor/PluginProcessor.h"

#include "engine/machines/MachineRegistry.h"

namespace ulvex
{

void UlvexAudioProcessor::prepareToPlay(double rate, int hostBlockSize)
{
    // A rate of zero or less falls back to 48000.
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // Hosts may send larger blocks than announced; every buffer is sized for at least 8192.
    preparedBlockSize = std::max(hostBlockSize, 8192);
    kit.prepare(sampleRate, preparedBlockSize);
    sequencer.prepare(sampleRate, preparedBlockSize);
    // Link sync gets the announced block size, not the 8192 floor.
    synchro.linkSync.prepare(sampleRate, hostBlockSize);
    synchro.suiviHote.prepare(sampleRate);
    keyboardState.reset();
    transposeLock.fill(0);
    for (auto& a : arps)
        a.clear();
    for (auto& a : vue.auditionNote)
        a.store(-1);
    for (auto& h : entreeMidi.heldNotes)
        h.clear();
}

int UlvexAudioProcessor::outputBusChannel(int bus) const
{
    return getChannelIndexInProcessBlockBuffer(false, bus, 0);
}

void UlvexAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    if (horlogeDeSecours != nullptr) horlogeDeSecours->marqueAppel();
    // The buffer is cleared before the early return, so a block with no samples or fewer than two
    // channels outputs silence.
    buffer.clear();
    BlocAudio bloc;
    bloc.numSamples = buffer.getNumSamples();
    if (bloc.numSamples <= 0 || buffer.getNumChannels() < 2) return;

    const float tempoLigne = sequencer.songTempo.load(std::memory_order_relaxed);
    // A song row tempo above zero takes precedence over the BPM parameter.
    const double tempoLocal = tempoLigne > 0.0f ? tempoLigne : seqBpmRaw->load(std::memory_order_relaxed);
    const auto tete =
        synchro.choisisTeteLecture(getPlayHead(), sequencer, vue, {bloc.numSamples, sampleRate, tempoLocal});
    for (auto& t : kit.tracks)
        t.beginBlock();
    lanceSequenceur(bloc, tete);
    reagitAuSequenceur();
    donneTempoAuxPistes(bloc);
    const auto sorties = routeSorties(buffer);
    serviceArpsEteints();
    videFileClavier();
    rendBloc(bloc, buffer, midi, sorties);
}

void UlvexAudioProcessor::lanceSequenceur(BlocAudio& bloc, const std::optional<seq::TeteLecture>& tete)
{
    bloc.seqOn = seqOnRaw->load(std::memory_order_relaxed) >= 0.5f;
    bloc.bpm = seqBpmRaw->load(std::memory_order_relaxed);
    // A null play head is passed when synchro gives none.
    bloc.numEvents = sequencer.process(tete ? &*tete : nullptr, bloc.numSamples, bloc.seqOn, bloc.bpm);
}

void UlvexAudioProcessor::reagitAuSequenceur()
{
    if (sequencer.holdsCleared) coupeToutLeSon();
    const bool playing = sequencer.running.load(std::memory_order_relaxed);
    // Transpose locks are cleared in every block while the transport is stopped.
    if (!playing) transposeLock.fill(0);
    // coupeReporte runs only on the edge from playing to stopped.
    if (wasPlaying && !playing)
        for (auto& t : kit.tracks)
            t.coupeReporte();
    wasPlaying = playing;
    // Comparing with the previous block makes the arpeggiators restart once per start or stop, not
    // in every block.
    if (sequencer.ranThisBlock != ranPreviousBlock)
        for (int t = 0; t < kNumTracks; ++t)
        {
            // The transport started or stopped: the arpeggiators start over.
            auto& arp = arps[(size_t)t];
            // Only on a stop is a sounding arp note turned off.
            if (!sequencer.ranThisBlock && arp.sounding >= 0)
            {
                kit.tracks[(size_t)t].noteOff(arp.sounding, false);
                arp.sounding = -1;
            }
            arp.restart();
            vue.arpRythme[(size_t)t].store(0, std::memory_order_relaxed);
        }
    ranPreviousBlock = sequencer.ranThisBlock;
}

void UlvexAudioProcessor::donneTempoAuxPistes(const BlocAudio& bloc)
{
    const float host = vue.hostTempo.load(std::memory_order_relaxed);
    // The song row's tempo and mutes as the block starts; a segment starting inside the block
    // changes them on its sample (commenceSegment).
    const float songTempo = sequencer.songTempoAuDebut;
    // Host tempo above 1 comes first, then the song tempo, then the block BPM; host 0, song 0 and
    // BPM 120 give 120.
    const float tempo = host > 1.0f ? host : (songTempo > 0.0f ? songTempo : bloc.bpm);
    for (auto& t : kit.tracks)
        t.setTempo(tempo);
    kit.muteMask.store(sequencer.songMutesAuDebut, std::memory_order_relaxed);
}

UlvexAudioProcessor::SortiesSeparees UlvexAudioProcessor::routeSorties(juce::AudioBuffer<float>& buffer)
{
    // A track goes to its own bus only when the host gave that bus two channels.
    SortiesSeparees sorties;
    const int busCount = getBusCount(false);
    for (int t = 0; t < kNumTracks; ++t)
    {
        // Bus 0 is the main output, so track t uses bus t+1.
        const int bus = t + 1;
        bool active = false;
        if (bus < busCount)
        {
            const int channels = getBus(false, bus)->getNumberOfChannels();
            const int first = outputBusChannel(bus);
            active = channels >= 2 && first >= 0 && first + 1 < buffer.getNumChannels();
            vue.trackBusActive[(size_t)t].store(active, std::memory_order_relaxed);
            // The bus is reported active whatever the output choice; only choice 1 hands its
            // channels to the render.
            if (active && juce::roundToInt(outputChoiceRaw[(size_t)t]->load(std::memory_order_relaxed)) == 1)
            {
                sorties.gauche[(size_t)t] = buffer.getWritePointer(first);
                sorties.droite[(size_t)t] = buffer.getWritePointer(first + 1);
                sorties.uneAuMoins = true;
            }
        }
        else
            vue.trackBusActive[(size_t)t].store(false, std::memory_order_relaxed);
    }
    return sorties;
}

void UlvexAudioProcessor::videFileClavier()
{
    keyboardQueue.drain(
        [this](const KeyboardEvent& e)
        {
            const auto message = e.noteOn ? juce::MidiMessage::noteOn(e.channel, e.note, e.velocity)
                                          : juce::MidiMessage::noteOff(e.channel, e.note, e.velocity);
            // Keyboard events reach handleMidi with true, while host MIDI in rendBloc passes
            // false.
            handleMidi(message, true);
        });
}

void UlvexAudioProcessor::rendBloc(const BlocAudio& bloc, juce::AudioBuffer<float>& buffer,
                                   const juce::MidiBuffer& midi, SortiesSeparees sorties)
{
    const int numSamples = bloc.numSamples;
    float* mainL = buffer.getWritePointer(0);
    float* mainR = buffer.getWritePointer(1);
    // At least 1, so the render loop always moves forward.
    const int maxChunk = std::max(1, kit.getMaxBlock());
    auto renderTo = [&](int from, int to)
    {
        // Hosts may exceed the prepared size; render such stretches in pieces.
        while (from < to)
        {
            const int n = std::min(to - from, maxChunk);
            if (sorties.uneAuMoins)
                kit.render(mainL + from, mainR + from, n, sorties.gauche.data(), sorties.droite.data(), from);
            else
                kit.render(mainL + from, mainR + from, n);
            from += n;
        }
    };

    // At one position every MIDI event comes before the sequencer's: a chord that lands on an
    // arpeggiator tick is held whole when the tick reads the keys.
    const auto* events = sequencer.events();
    int nextEvent = 0;
    auto midiIt = midi.cbegin();
    const auto midiEnd = midi.cend();
    int cursor = 0;
    for (;;)
    {
        // Positions are clamped into the block, and a source with nothing left reads as
        // numSamples, so the other source drives the cursor.
        const int midiPos =
            midiIt != midiEnd ? juce::jlimit(0, numSamples, (*midiIt).samplePosition) : numSamples;
        const int seqPos =
            nextEvent < bloc.numEvents ? juce::jlimit(0, numSamples, events[nextEvent].offset) : numSamples;
        // Taking the max with cursor keeps rendering from going back when an event lies before the
        // cursor.
        const int until = std::max(cursor, std::min(midiPos, seqPos));
        renderTo(cursor, until);
        cursor = until;
        // Events at numSamples (or clamped to it) end the loop and are never handled.
        if (cursor >= numSamples) break;
        if (midiIt != midiEnd && midiPos <= cursor)
        {
            const auto meta = *midiIt;
            // Messages longer than three bytes, such as sysex, are skipped.
            if (meta.numBytes <= 3) handleMidi(juce::MidiMessage(meta.data, meta.numBytes), false);
            ++midiIt;
            continue;
        }
        if (nextEvent < bloc.numEvents && seqPos <= cursor) handleSeqEvent(events[nextEvent++]);
    }
}

void UlvexAudioProcessor::serviceArpsEteints()
{
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& arp = arps[(size_t)t];
        // A track is cleared only when its arp mode is 0 and its arp has started, holds keys or
        // sounds a note.
        if (sequencer.arpMode(t) != 0 || (!arp.started && arp.count == 0 && arp.sounding < 0)) continue;
        if (arp.sounding >= 0) kit.tracks[(size_t)t].noteOff(arp.sounding, false);
        arp.clear();
    }
}

void UlvexAudioProcessor::coupeToutLeSon()
{
    for (auto& t : kit.tracks)
        t.coupe();
    transposeLock.fill(0);
    for (auto& a : arps)
        a.clear(); // back to the seed 0x2545F491
    entreeMidi.oublieNotesTenues();
}

} // namespace ulvex
