/*
 * Edits the current pattern's steps and settings, each through editeMotif with a lambda that
 * changes a Pattern and returns whether anything changed. Step edits share editeSteps, which
 * applies one per-step function to every step selected by a 64-bit mask on one track. The arp,
 * track and swing edits forward to the sequencer's editing helpers, and two knobs map onto track
 * and pattern transpose. The pattern-stepping and song-row helpers act through the patternSelect
 * parameter or the song list.
 */
#include "processor/PluginProcessor.h"
#include "sequencer/edition/EditionsMotif.h"

namespace ulvex
{

namespace
{
// Turning a step on also sets all three retrigger flags, even on a step that was already on.
void switchOn(seq::Step& s)
{
    s.on = true;
    s.amp = s.filtre = s.lfo = true;
}
} // namespace

bool UlvexAudioProcessor::editeSteps(int track, uint64_t mask, const std::function<void(seq::Step&)>& edit)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    // The track is clamped, not rejected. An empty mask returns false without calling editeMotif,
    // and mask bits at or above kMaxSteps are ignored.
    if (mask == 0) return false;
    return editeMotif(
        [&](seq::Pattern& p)
        {
            for (int i = 0; i < seq::kMaxSteps; ++i)
                if ((mask >> i) & 1u) edit(p.tracks[(size_t)track].steps[(size_t)i]);
            return true;
        });
}

bool UlvexAudioProcessor::glisseNote(int track, int step, int note)
{
    if (step < 0 || step >= seq::kMaxSteps) return false;
    return editeSteps(track, uint64_t{1} << step,
                      [note](seq::Step& s)
                      {
                          // An off step is switched on before its note is set, so placing a note
                          // on an empty step also creates a trig.
                          if (!s.on) switchOn(s);
                          s.note = (uint8_t)juce::jlimit(0, 127, note);
                      });
}

// Turning off clears only on, so the step's note and other settings survive if it is switched back
// on.
bool UlvexAudioProcessor::poseTrig(int track, uint64_t mask, bool on)
{
    return editeSteps(track, mask,
                      [on](seq::Step& s)
                      {
                          if (on)
                              switchOn(s);
                          else
                              s.on = false;
                      });
}

// which picks 0 amp, 1 filtre, 2 lfo. An off step is first switched on with every flag cleared, so
// which=1 on an off step leaves filtre alone set.
bool UlvexAudioProcessor::basculeRedeclenchement(int track, int step, int which)
{
    if (step < 0 || step >= seq::kMaxSteps || which < 0 || which > 2) return false;
    return editeSteps(track, uint64_t{1} << step,
                      [which](seq::Step& s)
                      {
                          if (!s.on)
                          {
                              s.on = true;
                              s.amp = s.filtre = s.lfo = false;
                          }
                          bool* flags[3] = {&s.amp, &s.filtre, &s.lfo};
                          *flags[which] = !*flags[which];
                          if (!s.amp && !s.filtre && !s.lfo) s.on = false; // nothing left to retrigger
                      });
}

bool UlvexAudioProcessor::pousseMicro(int track, uint64_t mask, int delta)
{
    return editeSteps(track, mask,
                      [delta](seq::Step& s)
                      { s.micro = (int8_t)juce::jlimit(-23, 23, (int)s.micro + delta); });
}

bool UlvexAudioProcessor::remetPas(int track, uint64_t mask)
{
    // Resets timing, probability, locks, mute, accent, ratchet and conditions to their defaults.
    // It leaves on, note and the retrigger flags untouched.
    return editeSteps(track, mask,
                      [](seq::Step& s)
                      {
                          s.micro = 0;
                          s.prob = 100;
                          s.lockCount = 0;
                          s.mute = s.accent = false;
                          s.ratch = 1;
                          s.cond = 0;
                          s.trnOn = false;
                          s.trn = 0;
                      });
}

bool UlvexAudioProcessor::basculeCoupeArp(int track, int position)
{
    return editeMotif([&](seq::Pattern& p) { return seq::basculeCoupeArp(p, track, position); });
}

bool UlvexAudioProcessor::pousseDecalArp(int track, int position, int delta)
{
    return editeMotif([&](seq::Pattern& p) { return seq::pousseDecalArp(p, track, position, delta); });
}

bool UlvexAudioProcessor::echelonnePiste(int track, int lengthDelta, int speedDelta, int directionDelta,
                                         bool allTracks)
{
    return editeMotif(
        [&](seq::Pattern& p)
        { return seq::echelonnePiste(p, track, lengthDelta, speedDelta, directionDelta, allTracks); });
}

bool UlvexAudioProcessor::poseSwing(int swing)
{
    return editeMotif([&](seq::Pattern& p) { return seq::poseSwing(p, swing); });
}

void UlvexAudioProcessor::setMotifKnob(int knob, float x)
{
    if (knob < 0 || knob > 1) return;
    // x in 0..1 maps to whole values -36..+36: 0.5 gives 0, 0.75 gives 18 and 1 gives 36. Knob 0
    // edits the selected track's transp, knob 1 the pattern's.
    const int value = (int)std::lround(juce::jlimit(0.0f, 1.0f, x) * 72.0f) - 36;
    const int track = vue.uiTrack.load();
    editeMotif(
        [&](seq::Pattern& p)
        {
            auto& field =
                knob == 0 ? p.tracks[(size_t)juce::jlimit(0, kNumTracks - 1, track)].transp : p.transp;
            if (field == value) return false; // unchanged: nothing is installed
            field = (int8_t)value;
            return true;
        });
}

float UlvexAudioProcessor::motifKnobValue(int knob) const
{
    const auto* p = sequencer.latest();
    // Reads the sequencer's latest pattern, not the bank. It reports the centre 0.5 when there is
    // none or the knob is unknown, and it inverts setMotifKnob, so 18 reads as 0.75.
    if (p == nullptr || knob < 0 || knob > 1) return 0.5f;
    const int t =
        knob == 0 ? p->tracks[(size_t)juce::jlimit(0, kNumTracks - 1, vue.uiTrack.load())].transp : p->transp;
    return (float)(t + 36) / 72.0f;
}

juce::String UlvexAudioProcessor::motifKnobText(int knob) const
{
    const int t = (int)std::lround(motifKnobValue(knob) * 72.0f) - 36;
    // The value round-trips through 0..1. Positive values get a '+', while zero and negatives show
    // plainly.
    return (t > 0 ? "+" : "") + juce::String(t);
}

void UlvexAudioProcessor::motifPas(int delta)
{
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
    {
        // The double modulo keeps negative deltas in range: from 0 with delta -1 it gives
        // kNumPatterns - 1. Only the selector parameter changes here; the switch itself is left to
        // what reads it.
        const int next = (((vue.currentPattern.load() + delta) % seq::kNumPatterns) + seq::kNumPatterns) %
                         seq::kNumPatterns;
        p->setValueNotifyingHost(p->convertTo0to1((float)next));
    }
}

void UlvexAudioProcessor::quitteChaineOuChanson()
{
    // Settles any pending song switch, then points patternSelect at the pattern that is now
    // current, so the selector does not ask for a different one.
    soldeBasculeChanson();
    if (auto* p = tree->getParameter(ParamIds::patternSelect))
        p->setValueNotifyingHost(p->convertTo0to1((float)vue.currentPattern.load()));
}

juce::String UlvexAudioProcessor::insereLigneChanson(int position)
{
    // An empty string means the row was inserted; "SONG FULL" is returned when the insert fails.
    return seq::insereLigneChanson(banqueMotifs.song, position) ? juce::String() : juce::String("SONG FULL");
}

juce::String UlvexAudioProcessor::dupliqueLigneChanson(int row)
{
    return seq::dupliqueLigneChanson(banqueMotifs.song, row) ? juce::String() : juce::String("SONG FULL");
}

bool UlvexAudioProcessor::retireLigneChanson(int position)
{
    return seq::retireLigneChanson(banqueMotifs.song, position);
}

} // namespace ulvex
