#include "Commands.h"
#include "pelmar/fichiers/LectureSure.h"

#include "Fichiers.h"
#include "processor/presets/DossierPresets.h"
#include "FluxStandard.h"
#include "Interruption.h"
#include "MachinesEtValeurs.h"
#include "Nombres.h"

#include "engine/Banques.h"
#include "pelmar/fichiers/FichierOrdinaire.h"
#include "engine/MachineRegistry.h"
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
struct RenderOptions
{
    juce::File midi, out, state, stems;
    double rate = 48000.0;
    int block = 512;
    double tail = 2.0;
    // Pattern mode: the local transport plays a pattern for a number of bars.
    int bars = 0;
    int pattern = -1;
    double bpm = 0.0; // 0: the document's tempo, 120 without one
    bool bpmDonne = false;
    bool demo = false;
    bool song = false;
    // A chain of patterns played in turn from the first (pattern mode).
    std::vector<int> chain;
    // 32-bit float files keep peaks above full scale; 24-bit files clip them.
    bool asFloat = false;
    // Machines for tracks 1.. by catalogue name or identifier ("-" keeps a track's machine),
    // then parameter values by identifier, both applied over the state.
    juce::StringArray machines;
    juce::StringArray sets;
    // No render runs longer than this (seconds); a song that has not ended by then stops there.
    double longueurMax = 7200.0;
    // "-": the MIDI file from standard input, the WAV to standard output.
    bool midiStandard = false, sortieStandard = false;
    // Nothing but warnings and errors: no progress, no closing line.
    bool silencieux = false;

    bool aMidi() const { return midi != juce::File() || midiStandard; }

    // Whether the sequencer plays (a state document plays its pattern); a MIDI file alone plays
    // into a stopped sequencer.
    bool joueUnMotif() const
    {
        return bars != 0 || demo || pattern >= 0 || song || !chain.empty() || state != juce::File();
    }
};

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

// "A1" .. "H16" to 0..127, or -1.
constexpr double kSongLimitBars = 2000.0;

int parsePatternLabel(const juce::String& text)
{
    const auto t = text.trim().toUpperCase();
    if (t.length() < 2 || t[0] < 'A' || t[0] > 'H' || !t.substring(1).containsOnly("0123456789")) return -1;
    const int number = t.substring(1).getIntValue();
    if (number < 1 || number > 16) return -1;
    return (t[0] - 'A') * 16 + number - 1;
}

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

bool parse(const juce::StringArray& args, RenderOptions& o, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const bool hasValue = i + 1 < args.size();
        auto value = [&]() { return args[++i]; };
        // The option's value as a number, or a one-line error.
        auto nombre = [&](bool decimales, double& into)
        {
            const auto text = value();
            const auto v = nombreStrict(text, decimales);
            if (!v)
                error = a + " takes a " + (decimales ? "number" : "whole number") + ", not '" + text + "'";
            else
                into = *v;
            return v.has_value();
        };
        double n = 0.0;
        if (a == "--demo" || a == "--song" || a == "--float")
        {
            (a == "--demo" ? o.demo : (a == "--song" ? o.song : o.asFloat)) = true;
            continue;
        }
        if (a == "-q" || a == "--quiet")
        {
            o.silencieux = true;
            continue;
        }
        static const juce::StringArray avecValeur{
            "--midi", "--out", "--machines",   "--set",   "--state", "--preset",  "--stems", "--rate",
            "--tail", "--bpm", "--max-length", "--block", "--bars",  "--pattern", "--chain"};
        if (!avecValeur.contains(a))
        {
            error = "unknown option '" + a + "' (ulvex render --help)";
            return false;
        }
        if (!hasValue)
        {
            error = "option " + a + " needs a value";
            return false;
        }
        if (a == "--midi" || a == "--out")
        {
            const auto v = value();
            const bool standard = estFluxStandard(v);
            (a == "--midi" ? o.midiStandard : o.sortieStandard) = standard;
            (a == "--midi" ? o.midi : o.out) =
                standard ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile(v);
        }
        else if (a == "--machines")
            o.machines.addTokens(value(), ",", "");
        else if (a == "--set")
            o.sets.add(value());
        else if (a == "--state" || a == "--preset")
        {
            if (o.state != juce::File())
            {
                error = "--state and --preset both name the document: give one";
                return false;
            }
            const auto v = value();
            if (a == "--state")
                o.state = juce::File::getCurrentWorkingDirectory().getChildFile(v);
            else
            {
                // A stored preset, by its name: one file of the presets folder.
                o.state = DossierPresets(DossierPresets::parDefaut()).fichierDe(v);
                if (o.state == juce::File() || !o.state.existsAsFile())
                {
                    error = "no preset named '" + v + "' (see ulvex presets list)";
                    return false;
                }
            }
        }
        else if (a == "--stems")
            o.stems = juce::File::getCurrentWorkingDirectory().getChildFile(value());
        else if (a == "--rate" || a == "--tail" || a == "--bpm" || a == "--max-length")
        {
            if (!nombre(true, n)) return false;
            (a == "--rate" ? o.rate : (a == "--tail" ? o.tail : (a == "--bpm" ? o.bpm : o.longueurMax))) = n;
            o.bpmDonne = o.bpmDonne || a == "--bpm";
        }
        else if (a == "--block" || a == "--bars")
        {
            if (!nombre(false, n)) return false;
            (a == "--block" ? o.block : o.bars) = entierBorne(n);
        }
        else if (a == "--pattern")
        {
            o.pattern = parsePatternLabel(value());
            if (o.pattern < 0)
            {
                error = "--pattern takes a label from A1 to H16";
                return false;
            }
        }
        else if (a == "--chain")
        {
            for (const auto& label : juce::StringArray::fromTokens(value(), ",", ""))
            {
                const int index = parsePatternLabel(label);
                if (index < 0)
                {
                    error = "--chain takes labels from A1 to H16, not '" + label.trim() + "'";
                    return false;
                }
                o.chain.push_back(index);
            }
        }
        else
        {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    const bool midi = o.aMidi();
    const bool patternMode = o.joueUnMotif();
    // Without --bars a pattern plays four bars, or as long as the MIDI file that plays into it.
    if (patternMode && !midi && o.bars == 0) o.bars = 4;
    if (!midi && !patternMode)
        error = "give --midi FILE.mid, or --bars N to play a pattern";
    else if (!o.chain.empty() && (o.song || o.pattern >= 0))
        error = "--chain cannot be combined with --song or --pattern";
    else if (!o.chain.empty() && o.chain.size() < 2)
        error = "--chain needs at least two patterns";
    else if (o.demo && o.state != juce::File())
        error = "--demo and --state both choose the sound: give one";
    else if (patternMode && !o.song && (o.bars < 0 || o.bars > 1000 || (o.bars == 0 && !midi)))
        error = "--bars must lie between 1 and 1000";
    else if (o.bpmDonne && !(o.bpm >= 20.0 && o.bpm <= 300.0))
        error = "--bpm must lie between 20 and 300";
    else if (o.out == juce::File() && !o.sortieStandard)
        error = "--out FILE.wav (or - for standard output) is required";
    else if (o.rate < 8000.0 || o.rate > 384000.0)
        error = "--rate must lie between 8000 and 384000";
    else if (o.block < 1 || o.block > 65536)
        error = "--block must lie between 1 and 65536";
    else if (!(o.tail >= 0.0 && o.tail <= 600.0))
        error = "--tail must lie between 0 and 600 seconds";
    else if (!(o.longueurMax >= 1.0 && o.longueurMax <= 86400.0))
        error = "--max-length must lie between 1 and 86400 seconds";
    else if (const auto why = o.sortieStandard ? juce::String() : sortieRefusee(o.out); why.isNotEmpty())
        error = why;
    else if (!o.sortieStandard && (memeFichier(o.out, o.midi) || memeFichier(o.out, o.state)))
        error = "--out " + o.out.getFullPathName() + " is an input of this render: choose another file";
    else if (o.stems != juce::File() && o.stems.exists() && !o.stems.isDirectory())
        error = "--stems " + o.stems.getFullPathName() + " is a file, not a folder";
    for (int t = 0; error.isEmpty() && o.stems != juce::File() && t < kNumTracks; ++t)
    {
        const auto stem = o.stems.getChildFile("T" + juce::String(t + 1) + ".wav");
        if (const auto why = sortieRefusee(stem); why.isNotEmpty())
            error = why;
        else if (memeFichier(stem, o.midi) || memeFichier(stem, o.state) || memeFichier(stem, o.out))
            error = "the stem " + stem.getFullPathName() +
                    " is an input or the main output: choose another folder";
    }
    if (error.isEmpty()) error = verifieMachinesEtValeurs(o.machines, o.sets);
    return error.isEmpty();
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

int runRender(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    RenderOptions o;
    juce::String error;
    if (!parse(args, o, error)) return fail(err, error); // one line; the usage is for a wrong command
    installeNettoyageSurInterruption();

    std::unique_ptr<juce::XmlElement> state;
    if (o.state != juce::File())
    {
        state = lisDocumentEtat(o.state, error);
        if (state == nullptr) return fail(err, error);
    }
    if (o.bpm == 0.0) o.bpm = tempoDuDocument(state.get());

    std::vector<TimedMessage> messages;
    const bool patternMode = o.joueUnMotif();
    if (o.aMidi() && !litMidi(o, messages, error)) return fail(err, error);
    // A WAV for standard output is made whole in a private file first: a WAV's header holds its
    // length, which a pipe cannot go back to write.
    std::unique_ptr<FichierDePassage> passage;
    if (o.sortieStandard)
    {
        passage = std::make_unique<FichierDePassage>();
        o.out = passage->fichier();
    }
    // A MIDI file plays to its last event; a pattern for its bars of four beats; together, to the
    // later of the two. Refused before anything is written when that and the tail pass the limit.
    const double lastEvent =
        std::max(o.bars * 16.0 * 15.0 / o.bpm, messages.empty() ? 0.0 : messages.back().seconds);
    if (!o.song && lastEvent + o.tail > o.longueurMax)
        return fail(err, "the render would last " + juce::String(lastEvent + o.tail, 1) +
                             " s, beyond the limit of " + juce::String(o.longueurMax, 0) +
                             " s (--max-length)");

    auto processorHolder = processeurHorsLigne(); // banks are read below, only when the document asks
    auto& processor = *processorHolder;

    const bool stems = o.stems != juce::File();
    DossierCree stemsFolder{o.stems};
    if (stems)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (int b = 0; b <= kNumTracks; ++b)
            layout.outputBuses.add(juce::AudioChannelSet::stereo());
        processor.setBusesLayout(layout);
        stemsFolder.cree = !o.stems.isDirectory();
        if (!o.stems.createDirectory())
            return fail(err, "cannot create the stems folder " + o.stems.getFullPathName());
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
    if (patternMode)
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
    processor.setRateAndBufferSizeDetails(o.rate, o.block);
    processor.prepareToPlay(o.rate, o.block);
    if (const auto pourquoi = appliqueMachinesEtValeurs(processor, o.machines, o.sets); pourquoi.isNotEmpty())
        return fail(err, pourquoi);
    if (o.song) processor.setSongMode(true);
    if (patternMode) processor.transportLocal(true);

    WavOut mainOut;
    if (!mainOut.open(o.out, o.rate, o.asFloat)) return fail(err, "cannot write " + o.out.getFullPathName());
    std::array<WavOut, kNumTracks> stemOut;
    if (stems)
        for (int t = 0; t < kNumTracks; ++t)
            if (!stemOut[(size_t)t].open(o.stems.getChildFile("T" + juce::String(t + 1) + ".wav"), o.rate,
                                         o.asFloat))
                return fail(err, "cannot write stems into " + o.stems.getFullPathName());

    // A song plays until it ends, within a safety limit of bars; then the tail.
    const double songLimit = std::min(kSongLimitBars * 16.0 * 15.0 / 20.0, o.longueurMax);
    const double duree = (o.song ? songLimit : lastEvent) + o.tail;
    auto total = (juce::int64)std::ceil(duree * o.rate);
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
    Niveaux niveaux;

    // Blocks end at the service ticks too: what the tick does (learned controllers, pattern and
    // song changes) then happens at the same sample whatever the block size.
    for (juce::int64 pos = 0, fin = 0; pos < total; pos = fin)
    {
        const int n = (int)std::min(
            {(juce::int64)o.block, total - pos, nextService - pos, arret > pos ? arret - pos : total - pos});
        fin = pos + n;
        midi.clear();
        while (nextMessage < messages.size())
        {
            const auto at = (juce::int64)std::llround(messages[nextMessage].seconds * o.rate);
            if (at >= pos + n) break;
            midi.addEvent(messages[nextMessage].message, (int)std::max<juce::int64>(0, at - pos));
            ++nextMessage;
        }
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
        processor.processBlock(view, midi);

        mix.clear();
        mix.addFrom(0, 0, view, 0, 0, n);
        mix.addFrom(1, 0, view, 1, 0, n);
        for (int t = 0; stems && t < kNumTracks; ++t)
        {
            const int first = processor.getChannelIndexInProcessBlockBuffer(false, t + 1, 0);
            const float* ch[2] = {view.getReadPointer(first), view.getReadPointer(first + 1)};
            if (!stemOut[(size_t)t].write(ch, n)) return fail(err, "writing the stems failed (disk full?)");
            mix.addFrom(0, 0, ch[0], n);
            mix.addFrom(1, 0, ch[1], n);
        }
        const float* main[2] = {mix.getReadPointer(0), mix.getReadPointer(1)};
        niveaux.ajoute(main, n);
        if (!mainOut.write(main, n))
            return fail(err, "writing " + o.out.getFileName() + " failed (disk full?)");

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
        if (showProgress && (pos / o.block) % 64 == 0)
            drawProgress((double)pos / (double)total,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }

    for (int t = 0; stems && t < kNumTracks; ++t)
        if (!stemOut[(size_t)t].finish()) return fail(err, "writing the stems failed (disk full?)");
    if (!mainOut.finish())
        return fail(err, "cannot write " + o.out.getFullPathName() + " (disk full?); nothing was replaced");
    stemsFolder.garde = true;
    if (showProgress)
    {
        drawProgress(1.0, 0.0);
        std::fprintf(stderr, "\n");
    }

    if (passage != nullptr && !copieVers(passage->fichier(), out))
        return fail(err, "writing to standard output failed");
    const double seconds = (double)total / o.rate;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // With the WAV on standard output, what is said goes to the error stream.
    auto& journal = passage != nullptr ? err : out;
    if (!o.silencieux)
        journal << "rendered " << juce::String(seconds, 2) << " s in " << juce::String(took, 2) << " s ("
                << juce::String(seconds / std::max(took, 1e-6), 1) << "x real time) to "
                << (passage != nullptr ? juce::String("standard output") : o.out.getFullPathName())
                << (stems ? " with stems in " + o.stems.getFullPathName() : juce::String()) << "\n";
    if (niveaux.crete == 0.0f)
        err << "ulvex render: warning: the render is silent: "
            << causeDuSilence(processor, o, state != nullptr, patternMode).toStdString() << "\n";
    if (niveaux.ecretes > 0 && !o.asFloat)
        err << "ulvex render: warning: " << niveaux.ecretes << " samples clipped at full scale (peak "
            << juce::String(juce::Decibels::gainToDecibels(niveaux.crete), 1).toStdString()
            << " dBFS); --float writes a 32-bit float file that keeps them\n";
    return 0;
}

} // namespace ulvex::cli
