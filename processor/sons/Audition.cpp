/*
 * Auditions a sound on one track and keeps the track's previous sound as XML text. gardeAudition
 * keeps the new sound by forgetting that text, and finitAudition puts the old sound back. Only one
 * track is auditioned at a time: starting on another track first restores the previous one.
 */
#include "processor/PluginProcessor.h"

namespace ulvex
{

int UlvexAudioProcessor::auditionne(int track, const SoundEntry& entry)
{
    track = juce::jlimit(0, kNumTracks - 1, track);
    const juce::ScopedLock etat(verrouEtat);
    if (audition.piste >= 0 && audition.piste != track) finitAuditionVerrouillee();
    // Only the first audition on a track captures the old sound, so restoring after several
    // auditions returns to the sound from before the first.
    if (audition.piste < 0)
    {
        // The sound the track had, kept as text until the audition is kept or undone.
        const auto avant = soundXml(track);
        if (avant == nullptr) return kAuditionSansCapture;
        audition.avant = avant->toString();
        audition.piste = track;
    }
    return loadSoundEntry(track, entry) ? kAuditionEnCours : kAuditionEchec;
}

void UlvexAudioProcessor::gardeAudition()
{
    const juce::ScopedLock etat(verrouEtat);
    audition = {};
}

void UlvexAudioProcessor::finitAudition()
{
    const juce::ScopedLock etat(verrouEtat);
    finitAuditionVerrouillee();
}

void UlvexAudioProcessor::finitAuditionVerrouillee()
{
    if (audition.piste < 0) return;
    const int track = audition.piste;
    const auto texte = audition.avant;
    // The audition state is cleared before the old sound is applied, so it is reset even when the
    // text fails to parse.
    audition = {};
    if (auto xml = juce::parseXML(texte)) applySoundXml(track, *xml);
}

} // namespace ulvex
