#include "Commands.h"
#include "OptionsRendu.h"
#include "pelmar/fichiers/LectureSure.h"

#include "Fichiers.h"
#include "FluxStandard.h"
#include "Interruption.h"
#include "MachinesEtValeurs.h"

#include "engine/machines/Banques.h"
#include "pelmar/fichiers/FichierOrdinaire.h"
#include "engine/machines/MachineRegistry.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <unistd.h>

namespace ulvex::cli
{

namespace
{
// Why a render stayed silent, in words the musician can act on.
juce::String causeDuSilence(UlvexAudioProcessor& processor, const RenderOptions& o, bool document,
                            bool patternMode)
{
    const juce::String sansDocument = document || o.demo
                                          ? juce::String()
                                          : " (no document given: try --demo, --state FILE or --preset NAME)";
    if (o.song && processor.getSong().count <= 1) return "the song has no rows" + sansDocument;
    if (patternMode && !o.song)
    {
        const int index = processor.vue.currentPattern.load();
        if (!processor.patternHasContent(index))
            return "pattern " + ParamIds::patternLabel(index) + " is empty" + sansDocument;
    }
    if (!patternMode && o.aMidi()) return "the MIDI file played no note on channels 1-6";
    return "no track sounded" + sansDocument;
}

// A song stops here at the latest.
constexpr double kSongLimitBars = 2000.0;

struct TimedMessage
{
    double seconds;
    juce::MidiMessage message;
};

// A WAV written beside its target and moved into place only when complete.
struct WavOut
{
    std::unique_ptr<pelmar::FichierTemporaire> temp;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::shared_ptr<bool> echec = std::make_shared<bool>(false);

    ~WavOut()
    {
        if (temp != nullptr) oublieAEffacer(temp->fichier());
    }
    bool open(const juce::File& target, double rate, bool asFloat)
    {
        temp = std::make_unique<pelmar::FichierTemporaire>(target);
        retiensAEffacer(temp->fichier(), false);
        auto stream = std::make_unique<SortieVerifiee>(temp->fichier(), echec);
        if (!stream->ouvert()) return false;
        juce::WavAudioFormat wav;
        writer.reset(wav.createWriterFor(stream.get(), rate, 2, asFloat ? 32 : 24, {}, 0));
        if (writer == nullptr) return false;
        stream.release(); // the writer owns it now
        return true;
    }
    bool write(const float* const* channels, int n)
    {
        return writer->writeFromFloatArrays(channels, 2, n) && !*echec;
    }
    // False when any byte failed to reach the disk; the temporary file then goes with this object.
    bool finish()
    {
        writer.reset(); // writes the header, flushes, syncs and closes the stream
        const bool ok = !*echec && temp->remplaceCible();
        oublieAEffacer(temp->fichier());
        return ok;
    }
};

// The main output's peak and how many of its samples a 24-bit file clips.
struct Niveaux
{
    float crete = 0.0f;
    juce::int64 ecretes = 0;

    void ajoute(const float* const* channels, int n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float a = std::abs(channels[c][i]);
                crete = std::max(crete, a);
                if (a > 1.0f) ++ecretes;
            }
    }
};

// A folder the render created: removed again unless the render finishes.
struct DossierCree
{
    juce::File dossier;
    bool cree = false, garde = false;
    ~DossierCree()
    {
        if (!cree) return;
        oublieAEffacer(dossier);
        if (!garde) dossier.deleteRecursively();
    }
};

int fail(std::ostream& err, const juce::String& message)
{
    return echecCommande(err, "render", message);
}

// All tracks of the file merged, in seconds through the file's tempo map.
constexpr juce::int64 kPlusGrandMidi = 64 * 1024 * 1024; // far beyond any real MIDI file

bool readMidi(juce::InputStream& in, const juce::String& nom, std::vector<TimedMessage>& messages,
              juce::String& error);

bool readMidi(const juce::File& file, std::vector<TimedMessage>& messages, juce::String& error)
{
    juce::MemoryBlock data;
    switch (pelmar::litFichier(file, (size_t)kPlusGrandMidi, data))
    {
    case pelmar::Lecture::faite:
        break;
    case pelmar::Lecture::pasOrdinaire:
        error = "cannot read MIDI file " + file.getFullPathName() + ": not a regular file";
        return false;
    case pelmar::Lecture::tropGrande:
        error = file.getFileName() + " is too large to be a MIDI file";
        return false;
    default:
        error = "cannot read MIDI file " + file.getFullPathName();
        return false;
    }
    juce::MemoryInputStream in(data, false);
    return readMidi(in, file.getFileName(), messages, error);
}

// The file named by --midi, or standard input for "-".
bool litMidi(const RenderOptions& o, std::vector<TimedMessage>& messages, juce::String& error)
{
    if (!o.midiStandard) return readMidi(o.midi, messages, error);
    juce::MemoryBlock donnees;
    if (!lisEntreeStandard(donnees, (size_t)kPlusGrandMidi))
    {
        error = "standard input is too large to be a MIDI file, or cannot be read";
        return false;
    }
    juce::MemoryInputStream in(donnees, false);
    return readMidi(in, "standard input", messages, error);
}

bool readMidi(juce::InputStream& in, const juce::String& nom, std::vector<TimedMessage>& messages,
              juce::String& error)
{
    juce::MidiFile midi;
    if (!midi.readFrom(in))
    {
        error = nom + " is not a Standard MIDI File";
        return false;
    }
    // Ticks per quarter note, or SMPTE frames a second (24, 25, 29.97, 30) and ticks per frame.
    const int format = (int)midi.getTimeFormat();
    const int fps = format < 0 ? -(format >> 8) : 0, perFrame = format < 0 ? (format & 0xff) : 0;
    if (format == 0 || (format < 0 && (perFrame == 0 || (fps != 24 && fps != 25 && fps != 29 && fps != 30))))
    {
        error = nom + " has an impossible time division (" + juce::String(format) + ")";
        return false;
    }
    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* e : *midi.getTrack(t))
        {
            const auto& m = e->message;
            if (m.isMetaEvent() || m.isSysEx() || m.getRawDataSize() > 3) continue;
            if (!(m.getTimeStamp() >= 0.0 && std::isfinite(m.getTimeStamp())))
            {
                error = nom + " places an event at an impossible time";
                return false;
            }
            messages.push_back({m.getTimeStamp(), m});
        }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMessage& a, const TimedMessage& b) { return a.seconds < b.seconds; });
    return true;
}

// The bar, the share done and, once it can be told, the time left.
void drawProgress(double fraction, double secondesPassees)
{
    const int width = 40;
    const int filled = juce::jlimit(0, width, (int)(fraction * width));
    char reste[32] = "";
    if (fraction > 0.02 && fraction < 1.0)
        std::snprintf(reste, sizeof reste, "  %.0f s left", secondesPassees * (1.0 - fraction) / fraction);
    std::fprintf(stderr, "\r[%s%s] %3d%%%s   ", std::string((size_t)filled, '#').c_str(),
                 std::string((size_t)(width - filled), '.').c_str(), (int)(fraction * 100.0), reste);
    std::fflush(stderr);
}

} // namespace

namespace
{
// The tempo a document was saved with, so that a stored preset plays as it was made.
double tempoDuDocument(const juce::XmlElement* document)
{
    if (document == nullptr) return 120.0;
    for (auto* e = document->getFirstChildElement(); e != nullptr; e = e->getNextElement())
    {
        if (e->hasTagName("PARAM") && e->getStringAttribute("id") == ParamIds::seqBpm)
        {
            const double v = e->getDoubleAttribute("value", 120.0);
            return v >= 20.0 && v <= 300.0 ? v : 120.0;
        }
        if (const double v = tempoDuDocument(e); v != 120.0) return v;
    }
    return 120.0;
}
} // namespace

namespace
{
// One render, in the order it happens: read what it plays, set the processor up, open the files,
// play block by block, then close the files and say how it went. Each step gives an error line,
// empty when it went well; the members are declared in the order the old files must go.
struct Rendu
{
    RenderOptions o;
    std::unique_ptr<juce::XmlElement> state;
    std::vector<TimedMessage> messages;
    bool patternMode = false;
    double lastEvent = 0.0;
    // A WAV for standard output is made whole in a private file first: a WAV's header holds its
    // length, which a pipe cannot go back to write.
    std::unique_ptr<FichierDePassage> passage;
    std::unique_ptr<UlvexAudioProcessor> processorHolder;
    bool stems = false;
    DossierCree stemsFolder;
    WavOut mainOut;
    std::array<WavOut, kNumTracks> stemOut;
    juce::int64 total = 0;
    Niveaux niveaux;
    double took = 0.0;

    juce::String litEntrees(const juce::StringArray& args);
    juce::String prepareProcesseur(std::ostream& err);
    void choisitLeMotif(UlvexAudioProcessor& processor);
    juce::String ouvreSorties();
    juce::String joue();
    juce::String ecritBloc(const juce::AudioBuffer<float>& view, juce::AudioBuffer<float>& mix, int n);
    juce::String fermeSorties(std::ostream& out, bool showProgress);
    void rapporte(std::ostream& out, std::ostream& err);
};

// The options, the document, its tempo and the MIDI file; the render's length within its limit.
juce::String Rendu::litEntrees(const juce::StringArray& args)
{
    juce::String error;
    if (!litOptionsRendu(args, o, error)) return error;
    installeNettoyageSurInterruption();
    if (o.state != juce::File())
    {
        state = lisDocumentEtat(o.state, error);
        if (state == nullptr) return error;
    }
    if (o.bpm == 0.0) o.bpm = tempoDuDocument(state.get());
    patternMode = o.joueUnMotif();
    if (o.aMidi() && !litMidi(o, messages, error)) return error;
    if (o.sortieStandard)
    {
        passage = std::make_unique<FichierDePassage>();
        o.out = passage->fichier();
    }
    // A MIDI file plays to its last event; a pattern for its bars of four beats; together, to the
    // later of the two. Refused before anything is written when that and the tail pass the limit.
    lastEvent = std::max(o.bars * 16.0 * 15.0 / o.bpm, messages.empty() ? 0.0 : messages.back().seconds);
    if (!o.song && lastEvent + o.tail > o.longueurMax)
        return "the render would last " + juce::String(lastEvent + o.tail, 1) + " s, beyond the limit of " +
               juce::String(o.longueurMax, 0) + " s (--max-length)";
    return {};
}

// The processor with the document, its banks, the stems' outputs, the pattern or song to play and
// the machines and values asked for.
juce::String Rendu::prepareProcesseur(std::ostream& err)
{
    processorHolder = processeurHorsLigne(); // banks are read below, only when the document asks
    auto& processor = *processorHolder;
    stems = o.stems != juce::File();
    stemsFolder.dossier = o.stems;
    if (stems)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (int b = 0; b <= kNumTracks; ++b)
            layout.outputBuses.add(juce::AudioChannelSet::stereo());
        processor.setBusesLayout(layout);
        stemsFolder.cree = !o.stems.isDirectory();
        if (!o.stems.createDirectory()) return "cannot create the stems folder " + o.stems.getFullPathName();
        if (stemsFolder.cree) retiensAEffacer(o.stems, true);
    }
    if (state != nullptr) processor.applyStateXml(*state, true);
    litBanquesNommees(processor);
    for (int t = 0; t < kNumTracks; ++t)
        if (processor.banqueManquante(t))
            err << "ulvex render: warning: track " << t + 1 << " names the bank '"
                << processor.requestedBankName(t).toStdString() << "', which is not in "
                << dp::dossierSamples().getFullPathName().toStdString() << "; it plays ROM\n";
    // After the document, whose own track outputs would otherwise send the stems to the mix.
    for (int t = 0; stems && t < kNumTracks; ++t)
        processor.setTrackOutput(t, 1);
    if (patternMode) choisitLeMotif(processor);
    processor.setRateAndBufferSizeDetails(o.rate, o.block);
    processor.prepareToPlay(o.rate, o.block);
    if (const auto pourquoi = appliqueMachinesEtValeurs(processor, o.machines, o.sets); pourquoi.isNotEmpty())
        return pourquoi;
    if (o.song) processor.setSongMode(true);
    if (patternMode) processor.transportLocal(true);
    return {};
}

// Pattern mode: the demo's sound, the first pattern, the chain and the tempo.
void Rendu::choisitLeMotif(UlvexAudioProcessor& processor)
{
    if (o.demo) chargeDemo(processor);
    const int first = !o.chain.empty() ? o.chain.front() : o.pattern;
    const int index = first >= 0 ? first : processor.vue.currentPattern.load();
    processor.vue.currentPattern.store(index);
    processor.setPatternAt(index, processor.storedPattern(index));
    // The selection follows, or the service tick would switch back to the document's pattern.
    auto* select = processor.parameters().getParameter(ParamIds::patternSelect);
    select->setValueNotifyingHost(select->convertTo0to1((float)index));
    for (const int pattern : o.chain)
        processor.chainAdd(pattern);
    auto* bpm = processor.parameters().getParameter(ParamIds::seqBpm);
    bpm->setValueNotifyingHost(bpm->convertTo0to1((float)o.bpm));
}

juce::String Rendu::ouvreSorties()
{
    if (!mainOut.open(o.out, o.rate, o.asFloat)) return "cannot write " + o.out.getFullPathName();
    for (int t = 0; stems && t < kNumTracks; ++t)
        if (!stemOut[(size_t)t].open(o.stems.getChildFile("T" + juce::String(t + 1) + ".wav"), o.rate,
                                     o.asFloat))
            return "cannot write stems into " + o.stems.getFullPathName();
    return {};
}

// One block's stems into their files and the mix into the main file.
juce::String Rendu::ecritBloc(const juce::AudioBuffer<float>& view, juce::AudioBuffer<float>& mix, int n)
{
    mix.clear();
    mix.addFrom(0, 0, view, 0, 0, n);
    mix.addFrom(1, 0, view, 1, 0, n);
    for (int t = 0; stems && t < kNumTracks; ++t)
    {
        const int first = processorHolder->getChannelIndexInProcessBlockBuffer(false, t + 1, 0);
        const float* ch[2] = {view.getReadPointer(first), view.getReadPointer(first + 1)};
        if (!stemOut[(size_t)t].write(ch, n)) return "writing the stems failed (disk full?)";
        mix.addFrom(0, 0, ch[0], n);
        mix.addFrom(1, 0, ch[1], n);
    }
    const float* main[2] = {mix.getReadPointer(0), mix.getReadPointer(1)};
    niveaux.ajoute(main, n);
    if (!mainOut.write(main, n)) return "writing " + o.out.getFileName() + " failed (disk full?)";
    return {};
}

// Plays to the end: the MIDI file's events in their blocks, the service tick every 30 ms of audio,
// the transport stopped after the bars and the song's end followed by its tail.
juce::String Rendu::joue()
{
    auto& processor = *processorHolder;
    // A song plays until it ends, within a safety limit of bars; then the tail.
    const double songLimit = std::min(kSongLimitBars * 16.0 * 15.0 / 20.0, o.longueurMax);
    total = (juce::int64)std::ceil(((o.song ? songLimit : lastEvent) + o.tail) * o.rate);
    // A pattern plays its bars, then the transport stops and the tail lets the voices ring out.
    const juce::int64 arret = patternMode && !o.song ? (juce::int64)std::llround(lastEvent * o.rate) : -1;
    bool songEnded = false;
    juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), o.block);
    juce::AudioBuffer<float> mix(2, o.block);
    juce::MidiBuffer midi;
    const bool showProgress = !o.silencieux && isatty(fileno(stderr)) != 0;
    const auto serviceEvery = (juce::int64)(0.03 * o.rate); // the 30 ms service tick, in audio time
    juce::int64 nextService = serviceEvery;
    size_t nextMessage = 0;
    const auto started = std::chrono::steady_clock::now();
    auto secondes = [&]
    { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    // Blocks end at the service ticks too: what the tick does (learned controllers, pattern and
    // song changes) then happens at the same sample whatever the block size.
    for (juce::int64 pos = 0, fin = 0; pos < total; pos = fin)
    {
        const int n = (int)std::min(
            {(juce::int64)o.block, total - pos, nextService - pos, arret > pos ? arret - pos : total - pos});
        fin = pos + n;
        midi.clear();
        for (; nextMessage < messages.size(); ++nextMessage)
        {
            const auto at = (juce::int64)std::llround(messages[nextMessage].seconds * o.rate);
            if (at >= pos + n) break;
            midi.addEvent(messages[nextMessage].message, (int)std::max<juce::int64>(0, at - pos));
        }
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
        processor.processBlock(view, midi);
        if (const auto error = ecritBloc(view, mix, n); error.isNotEmpty()) return error;

        if (pos + n >= nextService)
        {
            processor.timerCallback();
            nextService += serviceEvery;
        }
        if (fin == arret) processor.transportLocal(false);
        if (o.song && !songEnded && processor.getSequencer().finDeChanson >= 0)
        {
            // The tail is counted from the song's last sample, not from the block holding it.
            songEnded = true;
            total = std::min(total, pos + processor.getSequencer().finDeChanson +
                                        (juce::int64)std::ceil(o.tail * o.rate));
        }
        if (o.song && !songEnded && !processor.vue.songPlaying.load() &&
            !processor.getSequencer().running.load())
        {
            songEnded = true; // a song that never started
            total = std::min(total, pos + n + (juce::int64)std::ceil(o.tail * o.rate));
        }
        if (showProgress && (pos / o.block) % 64 == 0) drawProgress((double)pos / (double)total, secondes());
    }
    took = secondes();
    return {};
}

// The files moved into place (or copied to standard output) only when every byte was written.
juce::String Rendu::fermeSorties(std::ostream& out, bool showProgress)
{
    for (int t = 0; stems && t < kNumTracks; ++t)
        if (!stemOut[(size_t)t].finish()) return "writing the stems failed (disk full?)";
    if (!mainOut.finish())
        return "cannot write " + o.out.getFullPathName() + " (disk full?); nothing was replaced";
    stemsFolder.garde = true;
    if (showProgress)
    {
        drawProgress(1.0, 0.0);
        std::fprintf(stderr, "\n");
    }
    if (passage != nullptr && !copieVers(passage->fichier(), out)) return "writing to standard output failed";
    return {};
}

// The closing line, and warnings for a silent or clipped render.
void Rendu::rapporte(std::ostream& out, std::ostream& err)
{
    const double seconds = (double)total / o.rate;
    // With the WAV on standard output, what is said goes to the error stream.
    auto& journal = passage != nullptr ? err : out;
    if (!o.silencieux)
        journal << "rendered " << juce::String(seconds, 2) << " s in " << juce::String(took, 2) << " s ("
                << juce::String(seconds / std::max(took, 1e-6), 1) << "x real time) to "
                << (passage != nullptr ? juce::String("standard output") : o.out.getFullPathName())
                << (stems ? " with stems in " + o.stems.getFullPathName() : juce::String()) << "\n";
    if (niveaux.crete == 0.0f)
        err << "ulvex render: warning: the render is silent: "
            << causeDuSilence(*processorHolder, o, state != nullptr, patternMode).toStdString() << "\n";
    if (niveaux.ecretes > 0 && !o.asFloat)
        err << "ulvex render: warning: " << niveaux.ecretes << " samples clipped at full scale (peak "
            << juce::String(juce::Decibels::gainToDecibels(niveaux.crete), 1).toStdString()
            << " dBFS); --float writes a 32-bit float file that keeps them\n";
}
} // namespace

int runRender(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    Rendu rendu;
    // One line on an error; the usage is for a wrong command.
    if (auto error = rendu.litEntrees(args); error.isNotEmpty()) return fail(err, error);
    if (auto error = rendu.prepareProcesseur(err); error.isNotEmpty()) return fail(err, error);
    if (auto error = rendu.ouvreSorties(); error.isNotEmpty()) return fail(err, error);
    if (auto error = rendu.joue(); error.isNotEmpty()) return fail(err, error);
    const bool showProgress = !rendu.o.silencieux && isatty(fileno(stderr)) != 0;
    if (auto error = rendu.fermeSorties(out, showProgress); error.isNotEmpty()) return fail(err, error);
    rendu.rapporte(out, err);
    return 0;
}

} // namespace ulvex::cli
