/*
 * Builds the reference sound that host tests compare against. A note list is written to a
 * temporary MIDI file, the command-line renderer turns it into a WAV, and the WAV is read back
 * into two float channels. ecartEnPas24 then measures how far another rendering strays from that
 * reference.
 */
#include "Reference.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace ulvex::test
{

std::vector<NoteRef> notesDeReference()
{
    // Times are in seconds, and each note-on has its note-off on the same channel. For example,
    // note 67 on the third channel (0x92/0x82) sounds from 0.50 to 1.0 s.
    return {{0.0, {0x90, 48, 110}},  {0.30, {0x80, 48, 0}}, {0.25, {0x91, 60, 90}}, {0.60, {0x81, 60, 0}},
            {0.50, {0x92, 67, 127}}, {1.0, {0x82, 67, 0}},  {0.75, {0x90, 55, 64}}, {1.10, {0x80, 55, 0}}};
}

int ecartEnPas24(const std::vector<float>& a, const std::vector<float>& b)
{
    double pire = 0.0;
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k)
        pire = std::max(pire, std::abs((double)a[k] - (double)b[k]));
    // Full scale 1.0 is 8388608 steps. The 1e-6 keeps a difference of exactly n steps from
    // rounding up to n+1 through float error: 2/8388608 gives ceil(2 - 1e-6) = 2. Identical or
    // empty inputs give 0.
    return (int)std::ceil(pire * 8388608.0 - 1e-6);
}

Rendu renduDeReference(const std::vector<NoteRef>& notes)
{
    Rendu r;
    // createTempFile only picks an unused name; the next line makes it the folder that holds both
    // files.
    const auto dossier = juce::File::createTempFile("ulvex-ref");
    dossier.createDirectory();
    const auto mid = dossier.getChildFile("notes.mid"), wav = dossier.getChildFile("ref.wav");

    juce::MidiMessageSequence piste;
    for (const auto& n : notes)
    {
        // 960 ticks a quarter note at the file's default 120 bpm: 1920 ticks a second.
        auto m = juce::MidiMessage(n.octets.data(), (int)n.octets.size(), n.secondes * 1920.0);
        piste.addEvent(m);
    }
    // Links each note-on to its note-off before the sequence is copied into the file.
    piste.updateMatchedPairs();
    juce::MidiFile fichier;
    fichier.setTicksPerQuarterNote(960);
    fichier.addTrack(piste);
    {
        // The stream closes at the end of this block, so the MIDI file is complete before the
        // renderer opens it.
        juce::FileOutputStream sortie(mid);
        if (!sortie.openedOk() || !fichier.writeTo(sortie))
        {
            r.erreur = "cannot write " + mid.getFullPathName().toStdString();
            return r;
        }
    }
    juce::ChildProcess ulvex;
    const juce::StringArray args{ULVEX_CLI, "render",
                                 "--midi",  mid.getFullPathName(),
                                 "--out",   wav.getFullPathName(),
                                 "--rate",  "48000",
                                 "--block", "512",
                                 "--tail",  "1"};
    // Gives up after 120 s. A non-zero exit also counts as failure, and the renderer's output
    // becomes the message.
    if (!ulvex.start(args) || !ulvex.waitForProcessToFinish(120000) || ulvex.getExitCode() != 0)
    {
        r.erreur = "ulvex render failed: " + ulvex.readAllProcessOutput().toStdString();
        return r;
    }
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> lecteur(
        format.createReaderFor(new juce::FileInputStream(wav), true));
    if (lecteur == nullptr)
    {
        r.erreur = "cannot read " + wav.getFullPathName().toStdString();
        return r;
    }
    // Two channels are read whatever the file holds. On any failure above, the channels stay empty
    // and only erreur is set.
    juce::AudioBuffer<float> son(2, (int)lecteur->lengthInSamples);
    lecteur->read(&son, 0, son.getNumSamples(), 0, true, true);
    r.gauche.assign(son.getReadPointer(0), son.getReadPointer(0) + son.getNumSamples());
    r.droite.assign(son.getReadPointer(1), son.getReadPointer(1) + son.getNumSamples());
    dossier.deleteRecursively();
    return r;
}

} // namespace ulvex::test
