/*
 * Routes each incoming MIDI message on the audio thread. Controllers go to the learn slots.
 * Note-ons and note-offs pass through capture, the held-note table, live recording and the
 * arpeggiator before reaching the track's voice. handleMidi runs these steps in a fixed order, and
 * capture or the arpeggiator can stop a note before it plays. Channel n feeds track n-1, and
 * channels past the track count are dropped after capture. The atomics written here (learn values,
 * presses, releases, capturedNote, lastNote) are what other threads read.
 */
#include "processor/midi/EntreeMidi.h"

namespace ulvex
{

EntreeMidi::EntreeMidi(EtatPublie& v, seq::Sequencer& s, Kit& k, std::array<seq::Arp, kNumTracks>& a)
    : vue(v), sequencer(s), kit(k), arps(a)
{
    // -1 can never be a real controller value, since those are scaled to 0..1.
    for (auto& value : learnValues)
        value.store(-1.0f); // nothing pending
}

void EntreeMidi::oublieNotesTenues()
{
    for (auto& h : heldNotes)
        h.clear();
    for (auto& k : arpKeys)
        k.clear();
}

// lastNote holds note + 1, so subtracting 1 turns the empty 0 into -1 (note 60 is stored as 61 and
// read back as 60). A track out of range is clamped, not rejected.
int EntreeMidi::derniereNote(int track) const
{
    return lastNote[(size_t)std::clamp(track, 0, kNumTracks - 1)].load(std::memory_order_relaxed) - 1;
}

// Storing 0 makes derniereNote return -1 on every track.
void EntreeMidi::oublieDernieresNotes()
{
    for (auto& n : lastNote)
        n.store(0);
}

void EntreeMidi::handleMidi(const juce::MidiMessage& message, bool fromKeyboard)
{
    if (message.isController())
    {
        routeControleur(message);
        return; // controllers never reach a track directly
    }
    const bool noteOn = message.isNoteOn();
    if (!noteOn && !message.isNoteOff()) return;
    const int note = message.getNoteNumber();
    const int channel = juce::jlimit(1, 16, message.getChannel());
    // Only notes that do not come from the keyboard can be captured; capture sees all 16 channels,
    // even those with no track.
    if (!fromKeyboard && captureNote(channel, note, noteOn)) return;

    const int track = channel - 1;
    if (track >= kNumTracks) return;
    // The held-note table is updated before recording and the arpeggiator, so a note the
    // arpeggiator takes still counts as held.
    noteNoteTenue(track, note, noteOn);
    enregistreNote(track, note, noteOn, message.getFloatVelocity());
    if (confieALArpege(track, note, noteOn)) return;
    joueNote(track, note, noteOn, message.getFloatVelocity());
}

void EntreeMidi::routeControleur(const juce::MidiMessage& message)
{
    const int cc = message.getControllerNumber();
    // CC 120 and 123 (All Sound Off and All Notes Off in MIDI) empty the held notes of every
    // track, and the controller still goes on to learn routing.
    if (cc == 120 || cc == 123)
        for (auto& h : heldNotes)
            h.clear();
    const int armed = vue.learnArm.load(std::memory_order_relaxed);
    // An armed slot takes this controller number and disarms; this first message delivers no
    // value.
    if (armed >= 0 && armed < kNumLearnSlots)
    {
        vue.learnControllers[(size_t)armed].store(cc, std::memory_order_relaxed);
        vue.learnArm.store(-1, std::memory_order_relaxed);
        return;
    }
    // 0..127 becomes 0..1, e.g. 64 gives about 0.504.
    const float value = (float)message.getControllerValue() / 127.0f;
    // Every slot bound to this controller gets the value, so one knob can drive several slots.
    for (int slot = 0; slot < kNumLearnSlots; ++slot)
    {
        if (vue.learnControllers[(size_t)slot].load(std::memory_order_relaxed) != cc) continue;
        learnValues[(size_t)slot].store(value, std::memory_order_relaxed);
        // Switch slots count only edges: 64 and above is on, and a repeated value on the same side
        // adds no press or release, because learnSwitches keeps the last side.
        if (slot < EtatPublie::kFirstSwitchSlot) continue;
        const bool on = value >= 0.5f;
        if (on && !learnSwitches[(size_t)slot])
            learnPresses[(size_t)slot].fetch_add(1, std::memory_order_relaxed);
        else if (!on && learnSwitches[(size_t)slot])
            learnReleases[(size_t)slot].fetch_add(1, std::memory_order_relaxed);
        learnSwitches[(size_t)slot] = on;
    }
}

// Returns true when the note is consumed. A note-off is consumed only if its note-on was captured
// on the same channel.
bool EntreeMidi::captureNote(int channel, int note, bool noteOn)
{
    // A note taken by the capture never plays, nor does its note-off.
    auto& captured = capturedNotes[(size_t)channel - 1];
    if (!noteOn)
    {
        if (!captured.contains(note)) return false;
        captured.remove(note);
        return true;
    }
    if (noteCaptureArmed.load(std::memory_order_relaxed))
    {
        captured.add(note);
        capturedNote.store(note, std::memory_order_relaxed);
        return true;
    }
    // A note-on that plays normally drops any stale capture entry, so its note-off is not
    // swallowed.
    captured.remove(note);
    return false;
}

void EntreeMidi::noteNoteTenue(int track, int note, bool noteOn)
{
    if (noteOn)
    {
        lastNote[(size_t)track].store(note + 1, std::memory_order_relaxed);
        // The track's audition note is kept out of the held-note table.
        if (note != vue.auditionNote[(size_t)track].load(std::memory_order_relaxed))
            heldNotes[(size_t)track].add(note);
    }
    else
        heldNotes[(size_t)track].remove(note);
}

void EntreeMidi::enregistreNote(int track, int note, bool noteOn, float velocity)
{
    // Records only while recording is armed and the sequencer runs.
    if (sequencer.recArme.load(std::memory_order_relaxed) == 0 ||
        !sequencer.running.load(std::memory_order_relaxed))
        return;
    RecEvent e;
    e.track = track;
    // The event lands on the step the sequencer shows for this track at this moment.
    e.step = sequencer.displayStep(track);
    e.note = note;
    // A note-off is recorded with zero velocity and the off flag set.
    e.velocity = noteOn ? velocity : 0.0f;
    e.off = !noteOn;
    recQueue.push(e); // a full queue drops the record
}

// A note-on goes to the arpeggiator only when the track's mode is non-zero and the sequencer ran
// this block. Its key is kept in arpKeys so that the matching note-off returns to the arpeggiator
// even if the mode has changed since. retire gives back a note to release, or a negative value for
// none.
bool EntreeMidi::confieALArpege(int track, int note, bool noteOn)
{
    const int mode = sequencer.arpMode(track);
    auto& keys = arpKeys[(size_t)track];
    if (noteOn && mode != 0 && sequencer.ranThisBlock)
    {
        keys.add(note);
        arps[(size_t)track].noteOn(note, mode);
        return true; // the arpeggiator plays it
    }
    if (!noteOn && keys.contains(note))
    {
        keys.remove(note);
        const int off = arps[(size_t)track].retire(note, mode);
        if (off >= 0) kit.tracks[(size_t)track].noteOff(off, false);
        return true;
    }
    // A note-on that plays directly drops any stale arpeggiator key, so its note-off reaches the
    // voice.
    if (noteOn) keys.remove(note);
    return false;
}

void EntreeMidi::joueNote(int track, int note, bool noteOn, float velocity)
{
    auto& voice = kit.tracks[(size_t)track];
    if (!noteOn)
    {
        voice.noteOff(note, false);
        return;
    }
    // Playing a note while a step is selected previews that step's locks.
    const int selTrack = vue.selectedStepTrack.load(std::memory_order_relaxed);
    const int selStep = vue.selectedStep.load(std::memory_order_relaxed);
    if (selTrack == track && selStep >= 0)
    {
        if (const auto* step = sequencer.stepAt(track, selStep)) voice.applyStepLocks(step);
    }
    else if (!sequencer.running.load(std::memory_order_relaxed))
        voice.applyStepLocks(nullptr);
    voice.noteOn(note, velocity, true, true, true);
}

} // namespace ulvex
