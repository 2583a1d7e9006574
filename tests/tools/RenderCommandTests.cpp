/*
 * Tests the render, state, snapshot, presets and sounds commands by calling their cli entry points
 * directly with string streams, then reading back the WAV or PNG files they write into a temporary
 * folder. MIDI fixtures are built with JUCE's MidiFile at 480 ticks a quarter note, and state
 * documents are written as XML text. The audio is judged by length, first sample above a
 * threshold, pitch from zero crossings, RMS and peak. Tests that touch stored presets, sounds or
 * user sample banks point HOME at the temporary folder, so every command that must see it runs
 * before HOME is put back. A refusal is expected to exit 2 with one line on the error stream and
 * to leave no output file behind.
 */
#include "ProcessorRig.h"
#include "../ui/FaceTest.h"

#include "engine/machines/Banques.h"
#include "engine/machines/MachineRegistry.h"
#include "MaisonTemporaire.h"
#include "processor/presets/DossierPresets.h"
#include "processor/presets/UsineEmbarquee.h"
#include "tools/ulvex/Commands.h"
#include "tools/ulvex/Fichiers.h"
#include "tools/ulvex/Nombres.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sstream>

using namespace ulvex;

namespace
{
// A fresh folder for one test. The TemporaryFile only supplies an unused name; the folder is
// created at that path and removed with everything in it when the test ends.
struct RenderDir
{
    juce::TemporaryFile dirHolder;
    juce::File dir;
    RenderDir() : dir(dirHolder.getFile()) { dir.createDirectory(); }
    ~RenderDir() { dir.deleteRecursively(); }
    juce::File file(const char* name) const { return dir.getChildFile(name); }
};

// Beat 0 at 120 BPM, then 60 BPM from beat 1: beat 2 falls at 1.5 s.
void writeFixture(const juce::File& f)
{
    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    // 480 ticks make one beat. 500000 µs a beat is 120 BPM and 1000000 µs is 60 BPM, so beat 1
    // falls at 0.5 s and beat 2 (tick 960) at 0.5 + 1 = 1.5 s.
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(1000000), 480);
    // A4, 440 Hz, on channel 1 from the first sample, for track 1.
    notes.addEvent(juce::MidiMessage::noteOn(1, 69, 0.9f), 0);
    notes.addEvent(juce::MidiMessage::noteOff(1, 69), 192);
    notes.addEvent(juce::MidiMessage::noteOn(9, 60, 0.9f), 480); // no track listens on channel 9
    notes.addEvent(juce::MidiMessage::noteOff(9, 60), 600);
    // Track 2's A3 starts at 1.5 s and stops 140 ticks of a one-second beat later, at about 1.79
    // s. It is the last event in the file, so the render's length is measured from it.
    notes.addEvent(juce::MidiMessage::noteOn(2, 57, 0.9f), 960);
    notes.addEvent(juce::MidiMessage::noteOff(2, 57), 1100);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(tempo);
    midi.addTrack(notes);
    juce::FileOutputStream out(f);
    // A JUCE FileOutputStream opens at the end of an existing file, so the position is reset and
    // the rest truncated to replace the file's contents.
    out.setPosition(0);
    out.truncate();
    midi.writeTo(out);
}

// One track of notes at 480 ticks a quarter note.
void writeNotes(const juce::File& f, const juce::MidiMessageSequence& notes)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(notes);
    // Unlike writeFixture, this stream is not truncated, so the file is expected not to exist yet.
    juce::FileOutputStream stream(f);
    midi.writeTo(stream);
}

// Returns one vector of float samples per channel, or an empty result when the file does not open
// as WAV. In that case rate and bits are left as they were.
std::vector<std::vector<float>> readWav(const juce::File& f, double& rate, int& bits)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(f), true));
    if (reader == nullptr) return {};
    rate = reader->sampleRate;
    bits = (int)reader->bitsPerSample;
    juce::AudioBuffer<float> b((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read(&b, 0, b.getNumSamples(), 0, true, true);
    std::vector<std::vector<float>> channels;
    for (int c = 0; c < b.getNumChannels(); ++c)
        channels.emplace_back(b.getReadPointer(c), b.getReadPointer(c) + b.getNumSamples());
    return channels;
}

// Runs only the render command's handling, on arguments without the leading word render, and
// returns its exit code with both streams as strings.
int render(const juce::StringArray& args, std::string& out, std::string& err)
{
    std::ostringstream o, e;
    const int rc = cli::runRender(args, o, e);
    out = o.str();
    err = e.str();
    return rc;
}
} // namespace

TEST(RenderCommand, PlaysTheMidiFileIntoTheMixAndStems)
{
    RenderDir d;
    writeFixture(d.file("song.mid"));
    std::string out, err;
    // --stems writes one file per track into the given folder, named T1.wav to T6.wav.
    const int rc =
        render({"--midi", d.file("song.mid").getFullPathName(), "--out", d.file("mix.wav").getFullPathName(),
                "--stems", d.file("stems").getFullPathName(), "--tail", "1"},
               out, err);
    ASSERT_EQ(rc, 0) << err;
    // A successful render reports its speed against real time on standard output.
    EXPECT_NE(out.find("real time"), std::string::npos);

    double rate = 0;
    int bits = 0;
    const auto mix = readWav(d.file("mix.wav"), rate, bits);
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(rate, 48000.0);
    EXPECT_EQ(bits, 24);
    // The last note-off falls at 1.5 + 140/480 ≈ 1.79 s. With the 1 s tail that is about 2.79 s ×
    // 48000 ≈ 134000 samples.
    EXPECT_NEAR((double)mix[0].size(), (1.5 + 140.0 / 480.0 + 1.0) * 48000, 2.0)
        << "last note-off plus the tail";

    std::vector<std::vector<std::vector<float>>> stems;
    for (int t = 1; t <= 6; ++t)
        stems.push_back(readWav(d.file("stems").getChildFile("T" + juce::String(t) + ".wav"), rate, bits));
    for (const auto& s : stems)
        ASSERT_EQ(s.size(), 2u);

    // Track 1 starts at once at 440 Hz; track 2 at 1.5 s (the tempo change) at 220 Hz.
    EXPECT_LE(test::firstAbove(stems[0][0], 1e-6f), 2);
    // 72000 samples is 1.5 s × 48000, the beat after the tempo change.
    EXPECT_NEAR((double)test::firstAbove(stems[1][0], 1e-6f), 72000.0, 2.0);
    // Each window skips 2400 samples (50 ms) after its track's onset, then measures 12000 samples
    // (0.25 s) of steady tone.
    const std::vector<float> t1(stems[0][0].begin() + 2400, stems[0][0].begin() + 14400);
    const std::vector<float> t2(stems[1][0].begin() + 74400, stems[1][0].begin() + 86400);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(t1, rate), 440.0), 0.0, 2.0);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(t2, rate), 220.0), 0.0, 2.0);
    // Tracks 3 to 6 must stay silent, which also shows the channel 9 note reached none of them.
    for (int t = 2; t < 6; ++t)
        EXPECT_EQ(test::firstAbove(stems[(size_t)t][0], 1e-7f), -1) << "T" << t + 1 << " stays silent";

    // The mix is the sum of the stems (to 24-bit rounding).
    double worst = 0.0;
    // Every sample of both channels is compared with the sum of the six stems. The largest gap
    // must stay under 1e-5, which leaves room for the rounding in each of the seven 24-bit files.
    for (size_t i = 0; i < mix[0].size(); ++i)
        for (int c = 0; c < 2; ++c)
        {
            double sum = 0.0;
            for (const auto& s : stems)
                sum += s[(size_t)c][i];
            worst = std::max(worst, std::abs(sum - mix[(size_t)c][i]));
        }
    EXPECT_LT(worst, 1e-5);
}

TEST(RenderCommand, BadInputIsRefusedWithoutLeavingFiles)
{
    RenderDir d;
    writeFixture(d.file("ok.mid"));
    // junk.mid exists but is not MIDI, which separates an unreadable file from a missing one.
    d.file("junk.mid").replaceWithText("this is not MIDI");
    struct Case
    {
        juce::StringArray args;
        const char* message;
    } cases[] = {
        {{"--midi", d.file("missing.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName()},
         "cannot read MIDI file"},
        {{"--midi", d.file("junk.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName()},
         "not a Standard MIDI File"},
        {{"--midi", d.file("ok.mid").getFullPathName(), "--out",
          d.file("no/such/dir/a.wav").getFullPathName()},
         "cannot write"},
        {{"--midi", d.file("ok.mid").getFullPathName()},
         "--out FILE.wav (or - for standard output) is required"},
        {{"--midi", d.file("ok.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName(), "--block",
          "0"},
         "--block"},
        {{"--midi", d.file("ok.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName(), "--frob",
          "1"},
         "unknown option"},
        {{"--midi", d.file("ok.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName(), "--state",
          d.file("s.xml").getFullPathName()},
         "cannot read"},
        {{"--midi", d.file("ok.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName(),
          "--machines", "SW-RAMP,NOPE"},
         "unknown machine 'NOPE'"},
        {{"--midi", d.file("ok.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName(), "--set",
          "t1_vol"},
         "--set takes IDENTIFIER=NUMBER"},
        {{"--midi", d.file("ok.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName(), "--set",
          "t9_vol=3"},
         "unknown parameter 't9_vol'"},
    };
    // Each refusal exits 2, and its message both carries the case's phrase and the ulvex render:
    // prefix.
    for (const auto& c : cases)
    {
        std::string out, err;
        EXPECT_EQ(render(c.args, out, err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("ulvex render: "), std::string::npos) << err;
    }
    // a.wav is the output in most cases, and none of them may create it.
    EXPECT_FALSE(d.file("a.wav").exists());
    // Only ok.mid and junk.mid remain, so no failing case left a partial or temporary file in the
    // folder.
    EXPECT_EQ(d.dir.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file is left behind";
}

TEST(RenderCommand, PlaysTheDemoPatternReproducibly)
{
    RenderDir d;
    std::string out, err;
    // The same demo is rendered twice, into separate folders, and the two mixes must match sample
    // for sample.
    for (const char* name : {"a", "b"})
    {
        const auto dir = d.dir.getChildFile(name);
        ASSERT_EQ(render({"--demo", "--bars", "2", "--bpm", "120", "--tail", "0.5", "--out",
                          dir.getChildFile("mix.wav").getFullPathName(), "--stems", dir.getFullPathName()},
                         out, err),
                  0)
            << err;
    }
    double rate = 0;
    int bits = 0;
    const auto a = readWav(d.dir.getChildFile("a/mix.wav"), rate, bits);
    const auto b = readWav(d.dir.getChildFile("b/mix.wav"), rate, bits);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a, b) << "probability and every other choice replay identically";
    // Two bars of 2 s plus the 0.5 s tail make 4.5 s, or 216000 samples.
    EXPECT_NEAR((double)a[0].size(), 4.5 * 48000, 2.0) << "two bars at 120 BPM plus the tail";

    // Step 2 of the lead falls at 12 000 samples; the swung hats on odd steps 0.24 step late.
    const auto lead = readWav(d.dir.getChildFile("a/T2.wav"), rate, bits);
    // At 120 BPM a sixteenth step lasts 0.125 s, 6000 samples, so step 2 begins at 2 × 6000.
    EXPECT_NEAR((double)test::firstAbove(lead[0], 1e-6f), 12000.0, 2.0);
    const auto hats = readWav(d.dir.getChildFile("a/T6.wav"), rate, bits);
    EXPECT_LE(test::firstAbove(hats[0], 1e-6f), 2);
    // Step 1 is an odd step: it may be skipped by its probability, so look at the first swung hit.
    const long swung = test::firstAbove(hats[0], 1e-3f, 5000);
    EXPECT_NEAR(std::fmod((double)swung, 6000.0), 0.24 * 6000.0, 3.0);
}

TEST(RenderCommand, PatternOptionsAreChecked)
{
    RenderDir d;
    struct Case
    {
        juce::StringArray args;
        const char* message;
    } cases[] = {
        {{"--bars", "0", "--out", d.file("a.wav").getFullPathName()}, "--bars"},
        {{"--bars", "2", "--pattern", "J3", "--out", d.file("a.wav").getFullPathName()}, "A1 to H16"},
        {{"--bars", "2", "--pattern", "A17", "--out", d.file("a.wav").getFullPathName()}, "A1 to H16"},
        {{"--bars", "2", "--bpm", "500", "--out", d.file("a.wav").getFullPathName()}, "--bpm"},
        {{"--demo", "--midi", d.file("x.mid").getFullPathName(), "--out", d.file("a.wav").getFullPathName()},
         "x.mid"},
        {{"--out", d.file("a.wav").getFullPathName()}, "--bars N"},
    };
    // J3 and A17 both get the A1 to H16 message; --bars 0 and --bpm 500 each name their option.
    // --demo with --midi names the MIDI file in the refusal, and --out alone asks for --bars N.
    for (const auto& c : cases)
    {
        std::string out, err;
        EXPECT_EQ(render(c.args, out, err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // A lower-case pattern name, h16, is accepted, and an empty pattern still renders with exit 0.
    std::string out, err;
    EXPECT_EQ(
        render({"--bars", "1", "--pattern", "h16", "--out", d.file("empty.wav").getFullPathName()}, out, err),
        0)
        << err;
}

TEST(StateCommand, ChecksAndRendersAStateDocument)
{
    RenderDir d;
    // The document mixes valid content with an unknown PARAM, an attack of 300 and a uiTrack of 9.
    // check must report each of them and still call the document readable with its one pattern.
    d.file("s.xml").replaceWithText(R"(<ULVEX uiTrack="9">
        <PARAM id="t1_machine" value="18"/><PARAM id="t1_atk" value="300"/><PARAM id="bogus" value="1"/>
        <MOTIF banque="0"><PISTE i="0"><PAS i="0" note="57" longueur="2"/><PAS i="8" note="64"/></PISTE></MOTIF>
        </ULVEX>)");
    std::ostringstream out, err;
    EXPECT_EQ(cli::runState({"check", d.file("s.xml").getFullPathName()}, out, err), 0) << err.str();
    for (const char* expected :
         {"bogus is unknown", "t1_atk 300 clamped", "uiTrack 9 clamped", "readable, 1 pattern"})
        EXPECT_NE(out.str().find(expected), std::string::npos) << expected << "\n" << out.str();

    std::ostringstream out2, err2;
    d.file("not.xml").replaceWithText("<OTHER/>");
    // A document whose root is not ULVEX, and a file that does not exist, both exit 2.
    EXPECT_EQ(cli::runState({"check", d.file("not.xml").getFullPathName()}, out2, err2), 2);
    EXPECT_EQ(cli::runState({"check", d.file("missing.xml").getFullPathName()}, out2, err2), 2);

    std::string o, e;
    ASSERT_EQ(render({"--state", d.file("s.xml").getFullPathName(), "--bars", "1", "--tail", "0", "--out",
                      d.file("s.wav").getFullPathName()},
                     o, e),
              0)
        << e;
    double rate = 0;
    int bits = 0;
    const auto mix = readWav(d.file("s.wav"), rate, bits);
    ASSERT_EQ(mix.size(), 2u);
    // GND-SINE plays A3 for two steps, then E4 from step 8.
    const std::vector<float> first(mix[0].begin() + 1000, mix[0].begin() + 11000);
    const std::vector<float> second(mix[0].begin() + 49000, mix[0].begin() + 59000);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(first, rate), 220.0), 0.0, 3.0);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(second, rate), 329.6276), 0.0, 3.0);
}

TEST(RenderCommand, PlaysASongToItsEnd)
{
    RenderDir d;
    // The song plays pattern 0 twice, then pattern 1, whose tracks all have length 8, half a bar.
    // Its third row, with motif -2, adds no playing time, as the 6 s length below shows.
    d.file("song.xml").replaceWithText(R"(<ULVEX>
        <PARAM id="t1_machine" value="18"/>
        <MOTIF banque="0"><PISTE i="0"><PAS i="0" note="57"/></PISTE></MOTIF>
        <MOTIF banque="1"><PISTE i="0" longueur="8"><PAS i="0" note="64"/></PISTE><PISTE i="1" longueur="8"/>
          <PISTE i="2" longueur="8"/><PISTE i="3" longueur="8"/><PISTE i="4" longueur="8"/><PISTE i="5" longueur="8"/></MOTIF>
        <SONG lignes="3"><LIGNE i="0" motif="0" tours="2" transp="0" cible="0"/>
          <LIGNE i="1" motif="1" tours="1" transp="0" cible="0"/><LIGNE i="2" motif="-2" tours="1" transp="0" cible="0"/></SONG>
        </ULVEX>)");
    std::string out, err;
    ASSERT_EQ(render({"--state", d.file("song.xml").getFullPathName(), "--song", "--tail", "1", "--out",
                      d.file("song.wav").getFullPathName()},
                     out, err),
              0)
        << err;
    double rate = 0;
    int bits = 0;
    const auto mix = readWav(d.file("song.wav"), rate, bits);
    ASSERT_EQ(mix.size(), 2u);
    // Two bars of the first pattern, half a bar of the second, then the tail.
    EXPECT_NEAR(mix[0].size() / rate, 6.0, 0.05);
    // Samples 193000–200000 lie just past 4 s (192000), inside pattern 1's E4.
    const std::vector<float> second(mix[0].begin() + 193000, mix[0].begin() + 200000);
    EXPECT_NEAR(test::cents(test::zeroCrossingFrequency(second, rate), 329.6276), 0.0, 3.0)
        << "the second row's pattern plays from 4 s";
}

TEST(RenderCommand, MachinesAndValuesFromTheCommandLine)
{
    RenderDir d;
    writeFixture(d.file("ok.mid"));
    // Each render uses the same MIDI fixture and a 0.5 s tail with the given options appended, and
    // returns the mix read back.
    auto renderWith = [&](juce::StringArray extra, const char* name)
    {
        juce::StringArray args{"--midi", d.file("ok.mid").getFullPathName(),
                               "--out",  d.file(name).getFullPathName(),
                               "--tail", "0.5"};
        args.addArray(extra);
        std::string out, err;
        EXPECT_EQ(render(args, out, err), 0) << err;
        double rate = 0.0;
        int bits = 0;
        return readWav(d.file(name), rate, bits);
    };
    const auto plain = renderWith({}, "plain.wav");
    // "-" leaves track 1's machine alone, so only track 2 changes. The machine id is given in
    // lower case.
    const auto chord = renderWith({"--machines", "-,vo-chord"}, "chord.wav");
    const auto quiet = renderWith({"--set", "t1_vol=0"}, "quiet.wav");
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(plain[0].size(), chord[0].size());
    const size_t beat2 = 72000; // 1.5 s: track 2's note
    // Before 1.5 s only track 1 has sounded, so that stretch must be exactly equal, not merely
    // close.
    EXPECT_EQ(test::rms(plain[0], 0, beat2), test::rms(chord[0], 0, beat2)) << "track 1 keeps its machine";
    EXPECT_GT(test::rms(chord[0], beat2), 1e-3);
    EXPECT_NE(test::rms(plain[0], beat2), test::rms(chord[0], beat2)) << "track 2 plays VO-CHORD";
    // Measured from sample 2400 (50 ms), past the ramp, up to the start of track 2's note.
    EXPECT_EQ(test::rms(quiet[0], 2400, beat2), 0.0) << "track 1 at volume 0 (after its 20 ms ramp)";
}

TEST(SnapshotCommand, DrawsTheFaceplateIntoAPicture)
{
    RenderDir d;
    auto snapshot = [](juce::StringArray args, std::string& err)
    {
        std::ostringstream o, e;
        const int rc = cli::runSnapshot(args, o, e);
        err = e.str();
        return rc;
    };
    std::string err;
    // The default picture is 1412 × 738. At --width 900 the height keeps that ratio: 738 × 900 /
    // 1412 ≈ 470.
    ASSERT_EQ(snapshot({"--out", d.file("a.png").getFullPathName()}, err), 0) << err;
    auto image = juce::ImageFileFormat::loadFrom(d.file("a.png"));
    EXPECT_EQ(image.getWidth(), 1412);
    EXPECT_EQ(image.getHeight(), 738);
    ASSERT_EQ(snapshot({"--out", d.file("b.png").getFullPathName(), "--theme", "grey", "--width", "900",
                        "--page", "song"},
                       err),
              0)
        << err;
    image = juce::ImageFileFormat::loadFrom(d.file("b.png"));
    EXPECT_EQ(image.getWidth(), 900);
    EXPECT_EQ(image.getHeight(), 470);

    struct Case
    {
        juce::StringArray args;
        const char* message;
    } cases[] = {
        {{"--theme", "dark"}, "--out FILE.png is required"},
        {{"--out", d.file("c.png").getFullPathName(), "--theme", "pink"}, "--theme"},
        {{"--out", d.file("c.png").getFullPathName(), "--width", "100"}, "--width"},
        {{"--out", d.file("c.png").getFullPathName(), "--page", "nowhere"}, "--page"},
        {{"--out", d.file("c.png").getFullPathName(), "--state", d.file("none.xml").getFullPathName()},
         "cannot read"},
        {{"--out", d.file("no/dir/c.png").getFullPathName()}, "cannot write"},
    };
    // Each bad option exits 2 with a message naming it. None of the cases may create c.png,
    // including the one whose folder does not exist.
    for (const auto& c : cases)
    {
        EXPECT_EQ(snapshot(c.args, err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_FALSE(d.file("c.png").exists());
}

namespace
{
// GND-SINE on track 1; A1 holds A3 and A2 holds E4 for a whole bar each.
void writeTwoPatterns(const juce::File& f)
{
    // t1_out is set here so StemsOfAStateDocumentCarryTheirTracks can check that a document's
    // output choice does not empty the stem.
    f.replaceWithText(R"(<ULVEX>
        <PARAM id="t1_machine" value="18"/><PARAM id="t1_out" value="0"/>
        <MOTIF banque="0"><PISTE i="0"><PAS i="0" note="57" longueur="16"/></PISTE></MOTIF>
        <MOTIF banque="1"><PISTE i="0"><PAS i="0" note="64" longueur="16"/></PISTE></MOTIF>
        </ULVEX>)");
}

// The pitch heard in bar `bar` (two seconds each at 120 BPM), away from its edges.
double pitchOfBar(const std::vector<float>& x, double rate, int bar)
{
    // Bar n spans 2n to 2n + 2 s. The window from 2n + 0.3 to 2n + 1.5 s leaves out the attack and
    // the bar's end; for bar 1 at 48 kHz that is samples 110400 to 168000. The signal must be at
    // least that long.
    const auto from = (size_t)((bar * 2.0 + 0.3) * rate), to = (size_t)((bar * 2.0 + 1.5) * rate);
    return test::zeroCrossingFrequency(std::vector<float>(x.begin() + (long)from, x.begin() + (long)to),
                                       rate);
}
} // namespace

TEST(RenderCommand, AChosenPatternOrChainKeepsPlaying)
{
    RenderDir d;
    writeTwoPatterns(d.file("two.xml"));
    struct Case
    {
        juce::StringArray extra;
        std::vector<double> bars; // the pitch of each bar
    } cases[] = {
        {{"--pattern", "A2"}, {329.6276, 329.6276, 329.6276}},
        {{"--chain", "A1,A2"}, {220.0, 329.6276, 220.0}},
        {{"--chain", "A2,A1,A1"}, {329.6276, 220.0, 329.6276}}, // a repeat in a row is one entry
    };
    // With --pattern A2 every bar plays A2. With --chain, each entry plays one bar and the chain
    // starts over, so A1,A2 gives A1, A2, A1. A2,A1,A1 gives A2, A1, A2 because the doubled A1
    // counts once.
    for (const auto& c : cases)
    {
        // The same output file is rewritten for each case and read back before the next one.
        juce::StringArray args{"--state", d.file("two.xml").getFullPathName(), "--bars", "3", "--tail", "0",
                               "--out",   d.file("p.wav").getFullPathName()};
        args.addArray(c.extra);
        std::string out, err;
        ASSERT_EQ(render(args, out, err), 0) << err;
        double rate = 0;
        int bits = 0;
        const auto mix = readWav(d.file("p.wav"), rate, bits);
        ASSERT_EQ(mix.size(), 2u);
        for (int bar = 0; bar < 3; ++bar)
            EXPECT_NEAR(test::cents(pitchOfBar(mix[0], rate, bar), c.bars[(size_t)bar]), 0.0, 3.0)
                << c.extra.joinIntoString(" ") << ", bar " << bar + 1;
    }
    std::string out, err;
    // --chain together with --song is refused with exit 2 and says they cannot be combined.
    EXPECT_EQ(render({"--chain", "A1,A2", "--song", "--state", d.file("two.xml").getFullPathName(), "--out",
                      d.file("x.wav").getFullPathName()},
                     out, err),
              2);
    EXPECT_NE(err.find("--chain cannot be combined"), std::string::npos) << err;
}

TEST(RenderCommand, StemsOfAStateDocumentCarryTheirTracks)
{
    RenderDir d;
    writeTwoPatterns(d.file("two.xml"));
    std::string out, err;
    ASSERT_EQ(render({"--state", d.file("two.xml").getFullPathName(), "--bars", "1", "--tail", "0", "--out",
                      d.file("mix.wav").getFullPathName(), "--stems",
                      d.dir.getChildFile("stems").getFullPathName()},
                     out, err),
              0)
        << err;
    double rate = 0;
    int bits = 0;
    const auto t1 = readWav(d.dir.getChildFile("stems/T1.wav"), rate, bits);
    const auto mix = readWav(d.file("mix.wav"), rate, bits);
    ASSERT_EQ(t1.size(), 2u);
    EXPECT_GT(test::rms(t1[0]), 0.01) << "the document's own output choice does not empty the stem";
    // Only track 1 has notes, so the mix is that one stem and their RMS values agree to 1e-6.
    EXPECT_NEAR(test::rms(t1[0]), test::rms(mix[0]), 1e-6) << "the mix is the sum of the stems";
}

TEST(RenderCommand, ClippingIsReportedAndFloatFilesKeepThePeaks)
{
    RenderDir d;
    // One chord on all six tracks of the default kit at full kit level: louder than full scale.
    juce::MidiMessageSequence notes;
    // One note on each of channels 1–6, from 52 to 72 in steps of four semitones, at full
    // velocity, held two beats (960 ticks).
    for (int ch = 1; ch <= 6; ++ch)
    {
        notes.addEvent(juce::MidiMessage::noteOn(ch, 48 + ch * 4, 1.0f), 0);
        notes.addEvent(juce::MidiMessage::noteOff(ch, 48 + ch * 4), 960);
    }
    writeNotes(d.file("chord.mid"), notes);
    std::string out, err;
    // kit_lev=100 raises the kit level. The 24-bit render must still exit 0 while reporting
    // clipped samples and a peak in dBFS on the error stream.
    ASSERT_EQ(render({"--midi", d.file("chord.mid").getFullPathName(), "--set", "kit_lev=100", "--tail",
                      "0.2", "--out", d.file("fixed.wav").getFullPathName()},
                     out, err),
              0)
        << err;
    EXPECT_NE(err.find("samples clipped at full scale"), std::string::npos) << err;
    EXPECT_NE(err.find("dBFS"), std::string::npos) << err;

    std::string out2, err2;
    ASSERT_EQ(render({"--midi", d.file("chord.mid").getFullPathName(), "--set", "kit_lev=100", "--tail",
                      "0.2", "--float", "--out", d.file("float.wav").getFullPathName()},
                     out2, err2),
              0)
        << err2;
    // With --float the same render writes 32-bit samples and reports no clipping. Its peak above
    // 1.0 is what the 24-bit file had to cut.
    EXPECT_EQ(err2.find("clipped"), std::string::npos) << err2;
    double rate = 0;
    int bits = 0;
    const auto kept = readWav(d.file("float.wav"), rate, bits);
    EXPECT_EQ(bits, 32);
    ASSERT_EQ(kept.size(), 2u);
    float peak = 0.0f;
    for (float v : kept[0])
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 1.0f) << "the float file keeps what the 24-bit one clips";
}

namespace
{
// The share of dark cells in the picture's LCD, drawn at the opening size in the dark theme.
double fractionEncreEcran(const juce::Image& image)
{
    // An image that failed to load gives 0, so the comparison in the bank test fails rather than
    // reading pixels.
    if (!image.isValid()) return 0.0;
    // A Face is built only to find the display's bounds and map them to window pixels. The
    // snapshot must be drawn at that same opening size for the coordinates to line up.
    test::Face f; // at the opening size, as the snapshot draws by default
    const auto* ecran = ui::plaque::trouveControle("display");
    const auto a = f.editor.toWindow({(float)ecran->x, (float)ecran->y});
    const auto b = f.editor.toWindow({(float)(ecran->x + ecran->w), (float)(ecran->y + ecran->h)});
    int sombres = 0, toutes = 0;
    // A 2-pixel margin inside each edge keeps the display's border out of the count. A pixel
    // counts as dark when its perceived brightness is below 0.3.
    for (int y = (int)a.y + 2; y < (int)b.y - 2; ++y)
        for (int x = (int)a.x + 2; x < (int)b.x - 2; ++x, ++toutes)
            sombres += image.getPixelAt(x, y).getPerceivedBrightness() < 0.3f ? 1 : 0;
    return toutes > 0 ? (double)sombres / toutes : 0.0;
}
} // namespace

// A document naming a bank of the user sample folder plays it; a bank that is not there is
// reported, and the track plays ROM.
TEST(RenderCommand, ReadsTheUserBanksADocumentNames)
{
    RenderDir d;
    // HOME is saved, then set to the test folder so the user sample folder is looked up under it.
    // It is put back only after the render and both snapshots have run.
    const juce::String oldHome = juce::SystemStats::getEnvironmentVariable("HOME", "");
    setenv("HOME", d.dir.getFullPathName().toRawUTF8(), 1);
    // The folder named in the document's BANQUES entry for t1, under the sample folder in the fake
    // home.
    const auto kit = d.dir.getChildFile("Music/Pelmar Audio/ULVEX/Samples/MyKit");
    kit.createDirectory();
    {
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream>(kit.getChildFile("hum.wav"));
        // Once the writer is created it owns the stream, so the unique_ptr gives the stream up
        // only after the writer exists. Had creation failed, the stream would still be freed here.
        std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(stream.get(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE(w, nullptr);
        stream.release();
        juce::AudioBuffer<float> b(1, 24000);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample(0, i, (i / 24) % 2 == 0 ? 0.5f : -0.5f); // a 1 kHz square
        w->writeFromAudioSampleBuffer(b, 0, b.getNumSamples());
    }
    // dp_bbox's index is looked up by id rather than written as a number. Track 1 names MyKit,
    // which exists, and track 2 names Gone, which does not.
    d.file("state.xml")
        .replaceWithText("<ULVEX><PARAM id=\"t1_machine\" value=\"" +
                         juce::String(MachineRegistry::indexOfId("dp_bbox")) +
                         "\"/><BANQUES t1=\"MyKit\" t2=\"Gone\"/></ULVEX>");
    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 48, 1.0f), 0); // the bank's first sound
    notes.addEvent(juce::MidiMessage::noteOff(1, 48), 240);
    writeNotes(d.file("hit.mid"), notes);
    std::string out, err;
    const int rc = render({"--midi", d.file("hit.mid").getFullPathName(), "--state",
                           d.file("state.xml").getFullPathName(), "--out",
                           d.file("hit.wav").getFullPathName(), "--tail", "0.3"},
                          out, err);
    // The sample page draws the user's bank and its sound (a full-height square wave), not a
    // missing bank; track 2's bank is missing.
    const auto encre = [&](int piste)
    {
        std::ostringstream o, e;
        const auto png = d.file("sample.png");
        const juce::String fichier = "state" + juce::String(piste) + ".xml";
        d.file(fichier.toRawUTF8())
            .replaceWithText("<ULVEX><PARAM id=\"t" + juce::String(piste) + "_machine\" value=\"" +
                             juce::String(MachineRegistry::indexOfId("dp_bbox")) +
                             "\"/><BANQUES t1=\"MyKit\" t2=\"Gone\"/></ULVEX>");
        EXPECT_EQ(cli::runSnapshot({"--out", png.getFullPathName(), "--page", "sample", "--state",
                                    d.file(fichier.toRawUTF8()).getFullPathName()},
                                   o, e),
                  0)
            << e.str();
        return fractionEncreEcran(juce::ImageFileFormat::loadFrom(png));
    };
    const double utilisateur = encre(1), manquante = encre(2);
    setenv("HOME", oldHome.toRawUTF8(), 1);
    dp::banquesUtilisateur(true); // forget the fixture folder
    // A margin of 0.2 in dark share separates the drawn wave from the missing bank's display.
    EXPECT_GT(utilisateur, manquante + 0.2)
        << "the user's bank drawn: " << utilisateur << " against " << manquante;
    ASSERT_EQ(rc, 0) << err;
    // Only the missing bank is reported; track 1's bank loads without any message.
    EXPECT_NE(err.find("track 2 names the bank 'Gone'"), std::string::npos) << err;
    EXPECT_EQ(err.find("track 1"), std::string::npos) << err;
    double rate = 0;
    int bits = 0;
    const auto audio = readWav(d.file("hit.wav"), rate, bits);
    ASSERT_FALSE(audio.empty());
    // Samples 2400–9600 are 50 to 200 ms into the note, well inside the half-second sample.
    const std::vector<float> hit(audio[0].begin() + 2400, audio[0].begin() + 9600);
    EXPECT_NEAR(test::zeroCrossingFrequency(hit, rate), 1000.0, 20.0) << "the user's sound, not ROM";
}

// What cannot be replaced by a finished file is refused before anything is written: devices,
// folders, and the very files a command reads. One line, exit 2, nothing left behind.
TEST(CommandLine, OutputsThatMustNotBeReplacedAreRefused)
{
    RenderDir d;
    writeFixture(d.file("in.mid"));
    // s.xml, the empty folder and afile are inputs or targets that every case must leave as they
    // are.
    d.file("s.xml").replaceWithText("<ULVEX/>");
    d.file("empty").createDirectory();
    d.file("afile").replaceWithText("x");
    const auto path = [&](const char* name) { return d.file(name).getFullPathName(); };
    struct Case
    {
        const char* what;
        bool snapshot;
        juce::StringArray args;
    };
    const Case cases[] = {
        {"a device", false, {"--midi", path("in.mid"), "--out", "/dev/null"}},
        {"an empty folder", false, {"--midi", path("in.mid"), "--out", path("empty")}},
        {"the MIDI file read", false, {"--midi", path("in.mid"), "--out", path("in.mid")}},
        {"the state read", false, {"--bars", "1", "--state", path("s.xml"), "--out", path("s.xml")}},
        {"stems into a file",
         false,
         {"--midi", path("in.mid"), "--out", path("o.wav"), "--stems", path("afile")}},
        {"a picture over its state", true, {"--state", path("s.xml"), "--out", path("s.xml")}},
        {"a picture onto a device", true, {"--out", "/dev/null"}},
    };
    // Every file and folder is counted before the cases, so any leftover, partial or temporary,
    // changes the count.
    const auto before = d.dir.findChildFiles(juce::File::findFilesAndDirectories, true).size();
    for (const auto& c : cases)
    {
        std::ostringstream o, e;
        // The flag picks the command, because the picture cases pass no MIDI file.
        const int rc = c.snapshot ? cli::runSnapshot(c.args, o, e) : cli::runRender(c.args, o, e);
        EXPECT_EQ(rc, 2) << c.what;
        const auto message = e.str();
        // Each refusal is one line, counted by its newlines.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.what << ": " << message;
    }
    EXPECT_EQ(d.dir.findChildFiles(juce::File::findFilesAndDirectories, true).size(), before)
        << "nothing left";
    // The state document keeps its text, although both a render and a snapshot named it as their
    // output.
    EXPECT_EQ(d.file("s.xml").loadFileAsString(), "<ULVEX/>");
    EXPECT_TRUE(d.file("empty").isDirectory());
    // /dev/null is a device, not a regular file. The check fails only if it has been replaced by a
    // non-empty file.
    EXPECT_FALSE(juce::File("/dev/null").existsAsFile() && juce::File("/dev/null").getSize() > 0);
}

// A write that never reaches the disk is seen, even when it fails only at the last flush.
TEST(CommandLine, AFullDiskIsNoticed)
{
    // echec is shared with the SortieVerifiee, which sets it when a write fails. Reading it after
    // the scope ends also covers the flush made when the object is destroyed.
    auto echec = std::make_shared<bool>(false);
    {
        // On Linux, /dev/full opens normally but every write to it fails as if the disk were full.
        cli::SortieVerifiee full(juce::File("/dev/full"), echec);
        std::vector<char> bytes(100000, 'x');
        full.write(bytes.data(), bytes.size());
    }
    EXPECT_TRUE(*echec);
    RenderDir d;
    const char text[] = "fine";
    // ecritFichier writes the four bytes to an ordinary file and returns true; the text reads back
    // unchanged.
    EXPECT_TRUE(cli::ecritFichier(d.file("ok.txt"), text, 4));
    EXPECT_EQ(d.file("ok.txt").loadFileAsString(), "fine");
}

// Numbers are whole numbers or finite decimals within the option's range; anything else is one
// line and exit 2, with no file written.
TEST(CommandLine, NumbersAreReadStrictly)
{
    RenderDir d;
    const auto out = d.file("o.wav").getFullPathName();
    struct Case
    {
        const char* option;
        const char* value;
    };
    // Each value is wrong for its option: nan and inf are not finite, 48k has a suffix, 1e9 is too
    // large, 4294967297 is 2^32 + 1 and would be 1 if cut to 32 bits, -1 is below range, 1.5 is
    // not whole, and both --set values lack a plain number.
    const Case render[] = {{"--rate", "nan"},  {"--rate", "48k"},        {"--block", "1e9"},
                           {"--bars", "1e9"},  {"--bars", "4294967297"}, {"--bpm", "inf"},
                           {"--tail", "-1"},   {"--block", "1.5"},       {"--set", "t1_p1=1-2-3"},
                           {"--set", "t1_p1="}};
    for (const auto& c : render)
    {
        std::ostringstream o, e;
        // Each value comes after --bars 1, so only the option under test can be wrong, and the one
        // error line must name that option.
        EXPECT_EQ(cli::runRender({"--bars", "1", c.option, c.value, "--out", out}, o, e), 2)
            << c.option << " " << c.value;
        const auto message = e.str();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find(c.option), std::string::npos) << message;
    }
    // 4294968147 is 2^32 + 851 and would be 851 if cut to 32 bits. 12abc has trailing letters, and
    // -3 is negative.
    for (const char* width : {"4294968147", "12abc", "-3"})
    {
        std::ostringstream o, e;
        EXPECT_EQ(cli::runSnapshot({"--out", d.file("p.png").getFullPathName(), "--width", width}, o, e), 2)
            << width;
    }
    // Neither loop may leave any file or folder behind.
    EXPECT_EQ(d.dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    // Spaces around the number and a minus sign are accepted, so " -12.5 " reads as -12.5.
    const auto ok = cli::nombreStrict(" -12.5 ", true);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(*ok, -12.5);
}

// Inputs are regular files: a device never ends and a FIFO blocks its reader, so both are refused
// before they are opened.
TEST(CommandLine, InputsMustBeRegularFiles)
{
    RenderDir d;
    const auto fifo = d.file("pipe");
    // mkfifo makes a named pipe. Opening it to read would wait for a writer, so the commands must
    // refuse it from its file type alone.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto out = d.file("o.wav").getFullPathName();
    // /dev/zero is a character device that never reaches end of file.
    for (const auto& input : juce::StringArray{"/dev/zero", fifo.getFullPathName()})
    {
        std::ostringstream o, e;
        EXPECT_EQ(cli::runState({"check", input}, o, e), 2) << input;
        EXPECT_EQ(cli::runRender({"--midi", input, "--out", out}, o, e), 2) << input;
        EXPECT_EQ(cli::runRender({"--bars", "1", "--state", input, "--out", out}, o, e), 2) << input;
        // e accumulates over the three calls, so this shows only that at least one message said
        // not a regular file.
        EXPECT_NE(e.str().find("not a regular file"), std::string::npos) << e.str();
    }
    EXPECT_FALSE(d.file("o.wav").exists());
}

// Time divisions that cannot be, and renders longer than the limit, are refused before a file
// is written.
TEST(CommandLine, ImpossibleOrEndlessRendersAreRefused)
{
    RenderDir d;
    // A one-track file: header with the given division, then a note on at `delta` ticks (< 2^28).
    auto smf = [&](const char* name, uint16_t division, uint32_t delta)
    {
        // The header is "MThd", 6 bytes of data, format 0, one track, then the division. A
        // division with its top bit set, such as 0xE700, means SMPTE timing.
        juce::MemoryOutputStream m;
        m.write("MThd", 4);
        m.writeIntBigEndian(6);
        m.writeShortBigEndian(0);
        m.writeShortBigEndian(1);
        m.writeShortBigEndian((short)division);
        juce::MemoryOutputStream track;
        // Shifts 21, 14 and 7 write the three upper 7-bit groups with the continuation bit set,
        // then the lowest group without it, so every delta takes four bytes. 0x0FFFFFFF sets all
        // 28 bits.
        for (int shift = 21; shift > 0; shift -= 7) // a variable-length quantity of four bytes
            track.writeByte((char)(0x80 | ((delta >> shift) & 0x7f)));
        track.writeByte((char)(delta & 0x7f));
        // Note on 60 at velocity 100, note off at delta 0, then the end-of-track meta event with
        // delta 0.
        const unsigned char body[] = {0x90, 60, 100, 0x00, 0x80, 60, 0, 0x00, 0xff, 0x2f, 0x00};
        track.write(body, sizeof(body));
        m.write("MTrk", 4);
        m.writeIntBigEndian((int)track.getDataSize());
        m.write(track.getData(), track.getDataSize());
        d.file(name).replaceWithData(m.getData(), m.getDataSize());
        return d.file(name).getFullPathName();
    };
    const auto out = d.file("o.wav").getFullPathName();
    struct Case
    {
        const char* what;
        juce::StringArray args;
    };
    const Case cases[] = {
        {"a note 77 hours in", {"--midi", smf("far.mid", 480, 0x0FFFFFFFu), "--out", out}},
        {"0 ticks a quarter note", {"--midi", smf("zero.mid", 0, 16), "--out", out}},
        {"SMPTE with 0 ticks a frame", {"--midi", smf("smpte.mid", 0xE700, 16), "--out", out}},
        {"beyond --max-length", {"--bars", "4", "--max-length", "2", "--out", out}},
    };
    // 0x0FFFFFFF ticks at 480 a quarter note and 0.5 s a beat come to about 280000 s, some 77
    // hours. A zero division in either timing, and 4 bars against --max-length 2, are also
    // refused.
    for (const auto& c : cases)
    {
        std::ostringstream o, e;
        EXPECT_EQ(cli::runRender(c.args, o, e), 2) << c.what;
        const auto message = e.str();
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.what << ": " << message;
    }
    // Every case is refused before o.wav is created.
    EXPECT_FALSE(d.file("o.wav").exists());
    std::ostringstream o, e;
    // 0xE728 means 25 frames a second of 40 ticks each, 1000 ticks a second, so the note at tick
    // 40 starts at 40 ms.
    EXPECT_EQ(cli::runRender({"--midi", smf("fine.mid", 0xE728, 40), "--out", out, "--tail", "0.1"}, o, e), 0)
        << "SMPTE at 25 frames of 40 ticks: " << e.str();
}

// A held chord from the MIDI file into an arpeggiated track of the document: the figure's notes, one
// a sixteenth, at the arpeggiator's ticks; a transposed track sounds transposed.
TEST(RenderCommand, MidiPlaysIntoTheRunningPattern)
{
    RenderDir d;
    {
        // The document is made by a processor rather than written by hand. gnd_sin goes on track
        // 1, whose arpeggiator is set to key mode and direction 1 with these values. Track 2 is
        // transposed by 12 and gets a trig on step 8.
        auto processor = std::make_unique<UlvexAudioProcessor>();
        auto* machine = processor->parameters().getParameter(ParamIds::machine(1));
        machine->setValueNotifyingHost(machine->convertTo0to1((float)MachineRegistry::indexOfId("gnd_sin")));
        seq::Pattern p;
        auto& a = p.tracks[0].arp;
        a.mode = a.arme = seq::kArpKey;
        a.sens = 1; // UP
        a.octaves = 0;
        a.spd = 6;
        a.rlen = 1;
        p.tracks[1].transp = 12;
        auto& trig = p.tracks[1].steps[8]; // at one second
        trig.on = true;
        trig.note = 57;
        trig.longueur = 8;
        processor->setPatternAt(0, p);
        auto xml = processor->buildStateXml();
        ASSERT_TRUE(xml->writeTo(d.file("arp.xml")));
    }
    juce::MidiMessageSequence notes;
    // A3, C#4 and E4 on channel 1, all starting at tick 0 and held for 960 ticks.
    for (int n : {57, 61, 64})
    {
        notes.addEvent(juce::MidiMessage::noteOn(1, n, 1.0f), 0);
        notes.addEvent(juce::MidiMessage::noteOff(1, n), 960); // a second: 480 ticks a beat at 120 BPM
    }
    writeNotes(d.file("chord.mid"), notes);
    std::string out, err;
    ASSERT_EQ(render({"--state", d.file("arp.xml").getFullPathName(), "--midi",
                      d.file("chord.mid").getFullPathName(), "--bars", "1", "--tail", "0", "--out",
                      d.file("arp.wav").getFullPathName(), "--stems",
                      d.dir.getChildFile("stems").getFullPathName()},
                     out, err),
              0)
        << err;
    double rate = 0;
    int bits = 0;
    const auto audio = readWav(d.dir.getChildFile("stems/T1.wav"), rate, bits);
    const auto second = readWav(d.dir.getChildFile("stems/T2.wav"), rate, bits);
    ASSERT_FALSE(audio.empty());
    ASSERT_FALSE(second.empty());
    // A sixteenth at 120 BPM is 0.125 s.
    const double sixteenth = 0.125 * rate;
    // The chord lands on the first tick, at sample 0: all three keys are held when it reads them.
    const double expected[] = {220.0, 277.1826, 329.6276, 220.0, 277.1826, 329.6276};
    for (int i = 0; i < 6; ++i)
    {
        // Each window starts 20 ms into its sixteenth and ends 10 ms before the next one. The
        // measured frequency may be off by 1%.
        const auto from = (long)(i * sixteenth + 0.02 * rate), to = (long)((i + 1) * sixteenth - 0.01 * rate);
        const std::vector<float> tick(audio[0].begin() + from, audio[0].begin() + to);
        EXPECT_NEAR(test::zeroCrossingFrequency(tick, rate), expected[i], expected[i] * 0.01) << "tick " << i;
    }
    // 1.2–1.8 s lies inside the trig that starts at 1 s and lasts eight steps (1 s). A3 at 220 Hz
    // raised 12 semitones is 440 Hz.
    const std::vector<float> trig(second[0].begin() + (long)(1.2 * rate),
                                  second[0].begin() + (long)(1.8 * rate));
    EXPECT_NEAR(test::zeroCrossingFrequency(trig, rate), 440.0, 4.0)
        << "track 2's trig transposed up an octave";
}

// Stored presets from the command line: listed favourites first, rendered by name, and a name
// that is no preset refused in one line.
TEST(CommandLine, PresetsAreListedAndRenderedByName)
{
    RenderDir d;
    const juce::String oldHome = juce::SystemStats::getEnvironmentVariable("HOME", "");
    // HOME points at the test folder, so the presets saved here and the commands below use a
    // folder inside it.
    setenv("HOME", d.dir.getFullPathName().toRawUTF8(), 1);
    {
        auto processor = std::make_unique<UlvexAudioProcessor>();
        writeTwoPatterns(d.file("two.xml"));
        auto xml = juce::parseXML(d.file("two.xml"));
        // applyStateXml loads the two-pattern document, so both saved presets hold it.
        processor->applyStateXml(*xml, true);
        ASSERT_TRUE(processor->savePreset("Two Bars"));
        ASSERT_TRUE(processor->savePreset("Another"));
        processor->setFavouritePreset("Two Bars", true);
    }
    std::ostringstream out, err;
    EXPECT_EQ(cli::runPresets({"list"}, out, err), 0);
    // The favourite is listed first with a star. Numbers have two digits, and an unstarred name
    // gets spaces where the star would be.
    EXPECT_EQ(out.str(), "01 * Two Bars\n02   Another\n");
    EXPECT_EQ(cli::runPresets({"frob"}, out, err), 2);

    std::string o, e;
    const int rc = render({"--preset", "Two Bars", "--bars", "1", "--tail", "0", "--out",
                           d.file("preset.wav").getFullPathName()},
                          o, e);
    // A name containing ../ is looked up as a name, not a path, and is refused as unknown.
    const int missing =
        render({"--preset", "../two", "--bars", "1", "--out", d.file("x.wav").getFullPathName()}, o, e);
    // HOME is put back before the checks below, so their early returns do not leave it changed.
    setenv("HOME", oldHome.toRawUTF8(), 1);
    ASSERT_EQ(rc, 0) << e;
    double rate = 0;
    int bits = 0;
    const auto audio = readWav(d.file("preset.wav"), rate, bits);
    ASSERT_FALSE(audio.empty());
    EXPECT_NEAR(pitchOfBar(audio[0], rate, 0), 220.0, 2.0) << "the preset's pattern A1";
    EXPECT_EQ(missing, 2);
    EXPECT_NE(e.find("no preset named '../two'"), std::string::npos) << e;
    EXPECT_FALSE(d.file("x.wav").exists());
}

TEST(CommandLine, SoundsAreListedBySource)
{
    RenderDir d;
    const juce::String oldHome = juce::SystemStats::getEnvironmentVariable("HOME", "");
    setenv("HOME", d.dir.getFullPathName().toRawUTF8(), 1);
    {
        auto processor = std::make_unique<UlvexAudioProcessor>();
        // Saves track 0's sound from a fresh processor; the listing below expects it on sw_saw.
        ASSERT_TRUE(processor->saveSound(0, "Mine"));
    }
    std::ostringstream mine, factory, err;
    EXPECT_EQ(cli::runSounds({"list"}, mine, err), 0);
    EXPECT_EQ(cli::runSounds({"list", "--source", "factory"}, factory, err), 0);
    setenv("HOME", oldHome.toRawUTF8(), 1);
    // The user's list gives the name, a tab and the machine id, one sound per line.
    EXPECT_EQ(mine.str(), "Mine\tsw_saw\n");
    EXPECT_NE(factory.str().find("FM-DUO\tfm_stat\n"), std::string::npos) << factory.str();
    // An unknown source, an unknown subcommand and no arguments at all each exit 2 and point to
    // the sounds help.
    for (const auto& bad :
         {juce::StringArray{"list", "--source", "mine"}, juce::StringArray{"frob"}, juce::StringArray{}})
    {
        std::ostringstream o, e;
        EXPECT_EQ(cli::runSounds(bad, o, e), 2);
        EXPECT_NE(e.str().find("(ulvex sounds --help)"), std::string::npos) << e.str();
    }
}

// A musician's session with files and scripts: a preset saved from a document, a pack imported,
// presets starred, renamed and deleted, a preset rendered at its own tempo, and a sound saved from
// one track and loaded into another.
TEST(CommandLine, PresetsAndSoundsAreKeptFromTheCommandLine)
{
    RenderDir d;
    const juce::String oldHome = juce::SystemStats::getEnvironmentVariable("HOME", "");
    setenv("HOME", d.dir.getFullPathName().toRawUTF8(), 1);
    const juce::String slow = R"(<ULVEX><PARAM id="t1_machine" value="18"/><PARAM id="seq_bpm" value="60"/>
        <MOTIF banque="0"><PISTE i="0"><PAS i="0" note="57" longueur="16"/></PISTE></MOTIF></ULVEX>)";
    d.file("slow.xml").replaceWithText(slow);
    {
        // The pack holds the same document under Pack/Extra.xml. The import is expected to name
        // the preset Extra, without folder or extension.
        juce::ZipFile::Builder builder;
        builder.addEntry(new juce::MemoryInputStream(slow.toRawUTF8(), slow.getNumBytesAsUTF8(), true), 9,
                         "Pack/Extra.xml", juce::Time());
        juce::FileOutputStream zip(d.file("pack.zip"));
        builder.writeToStream(zip, nullptr);
    }
    // A text file that is not a zip, for the refused import.
    d.file("nothing.txt").replaceWithText("hello");

    struct Step
    {
        juce::StringArray args;
        int rc;
        std::string out, err;
    };
    const Step steps[] = {
        {{"presets", "save", "Slow", "--state", d.file("slow.xml").getFullPathName()}, 0, "saved Slow\n", ""},
        {{"presets", "import", d.file("pack.zip").getFullPathName()},
         0,
         "presets copied: 1\nsamples copied: 0\nskipped: 0\n  imported: Extra\n",
         ""},
        {{"presets", "import", d.file("pack.zip").getFullPathName()},
         0,
         "presets copied: 0\nsamples copied: 0\nskipped: 1\n",
         ""},
        {{"presets", "import", d.file("nothing.txt").getFullPathName()},
         2,
         "presets copied: 0\nsamples copied: 0\nskipped: 0\n",
         "ulvex presets: not a preset pack: nothing.txt\n"},
        {{"presets", "favourite", "Slow", "on"}, 0, "01 * Slow\n02   Extra\n", ""},
        {{"presets", "rename", "Slow", "Extra"}, 2, "", "ulvex presets: a preset named 'Extra' exists\n"},
        {{"presets", "rename", "Slow", "Lento"}, 0, "renamed\n", ""},
        {{"presets", "delete", "Extra"},
         0,
         "deleted (moved to " + d.dir.getFullPathName().toStdString() +
             "/.config/Pelmar Audio/ULVEX/Presets/.corbeille)\n",
         ""},
        {{"presets", "delete", "Extra"}, 2, "", "ulvex presets: no preset named 'Extra'\n"},
        {{"presets", "list"}, 0, "01 * Lento\n", ""},
        {{"sounds", "save", "Sine", "--track", "1", "--preset", "Lento"}, 0, "saved Sine (gnd_sin)\n", ""},
        {{"sounds", "load", "Sine", "--track", "3", "--preset", "Lento"},
         0,
         "loaded Sine into track 3 of Lento\n",
         ""},
        {{"sounds", "load", "../Sine", "--track", "2", "--preset", "Lento"},
         2,
         "",
         "ulvex sounds: no readable sound named '../Sine'\n"},
        {{"sounds", "save", "X", "--track", "7", "--demo"}, 2, "", ""},
    };
    // The steps run in order, and each relies on those before it. The second import skips Extra as
    // already present, and renaming onto Extra fails. The first delete moves the file into
    // .corbeille and the second finds nothing, leaving only Lento, with the star it kept from
    // Slow.
    for (const auto& s : steps)
    {
        std::ostringstream out, err;
        // The first word picks the command, and the rest is passed on without it.
        const int rc =
            s.args[0] == "presets"
                ? cli::runPresets(juce::StringArray(s.args.begin() + 1, s.args.size() - 1), out, err)
                : cli::runSounds(juce::StringArray(s.args.begin() + 1, s.args.size() - 1), out, err);
        EXPECT_EQ(rc, s.rc) << s.args.joinIntoString(" ") << "\n" << err.str();
        EXPECT_EQ(out.str(), s.out) << s.args.joinIntoString(" ");
        // The error stream is compared only when a message is expected or the step succeeded. A
        // failing step with an empty expected message, such as track 7, may print anything there.
        if (!s.err.empty() || rc == 0) EXPECT_EQ(err.str(), s.err) << s.args.joinIntoString(" ");
    }

    std::string o, e;
    const int rc = render(
        {"--preset", "Lento", "--bars", "1", "--tail", "0", "--out", d.file("lento.wav").getFullPathName()},
        o, e);
    // A processor made as the commands make one reads the preset back, to check what track 3
    // received.
    auto processor = cli::processeurHorsLigne();
    const bool loaded = processor->loadPreset("Lento", true);
    setenv("HOME", oldHome.toRawUTF8(), 1);
    ASSERT_EQ(rc, 0) << e;
    double rate = 0;
    int bits = 0;
    const auto audio = readWav(d.file("lento.wav"), rate, bits);
    ASSERT_FALSE(audio.empty());
    // One bar at 60 BPM lasts 4 s, so the preset's own tempo was used rather than 120.
    EXPECT_NEAR((double)audio[0].size(), 4.0 * rate, 2.0) << "one bar at the preset's 60 BPM";
    ASSERT_TRUE(loaded);
    // Index 2 is the third track counting from 0, and 18 is the machine value the document gave
    // track 1.
    const auto* machine = processor->parameters().getParameter(ParamIds::machine(2));
    EXPECT_EQ(juce::roundToInt(machine->convertFrom0to1(machine->getValue())), 18)
        << "track 3 now holds the sine";
}

// A knob learned in the document moves with the MIDI file's controller, as in a host: here knob H
// (TUNE on GND-SINE's first page) swept from 0 to 127 in the second half of bar 1. The render is the
// same at every block size.
TEST(RenderCommand, LearnedKnobsFollowTheMidiFilesControllers)
{
    RenderDir d;
    // The MIDILEARN entry ties encoder 7 to controller 20. Track 1 plays A3 on steps 0, 4, 8 and
    // 12.
    d.file("learn.xml").replaceWithText(R"(<ULVEX learnSain="1">
        <PARAM id="t1_machine" value="18"/>
        <MOTIF banque="0"><PISTE i="0"><PAS i="0" note="57" longueur="4"/><PAS i="4" note="57" longueur="4"/>
        <PAS i="8" note="57" longueur="4"/><PAS i="12" note="57" longueur="4"/></PISTE></MOTIF>
        <MIDILEARN encodeur="7" cc="20"/></ULVEX>)");
    juce::MidiMessageSequence sweep;
    // 128 controller values three ticks apart starting at tick 480. At the file's default 0.5 s a
    // beat, a tick is 1/960 s, so the sweep runs from 0.5 s to about 0.9 s.
    for (int i = 0; i <= 127; ++i)
        sweep.addEvent(juce::MidiMessage::controllerEvent(1, 20, i), 480 + i * 3); // from 0.5 s
    writeNotes(d.file("sweep.mid"), sweep);

    std::vector<std::vector<float>> renders[2];
    const int blocks[2] = {64, 512};
    double rate = 0;
    // Rendered with blocks of 64 and of 512 samples. The two files must match exactly, so each
    // controller change lands on the same sample whatever the block boundaries.
    for (int b = 0; b < 2; ++b)
    {
        std::string o, e;
        const auto out = d.file(b == 0 ? "a.wav" : "b.wav");
        ASSERT_EQ(render({"--state", d.file("learn.xml").getFullPathName(), "--midi",
                          d.file("sweep.mid").getFullPathName(), "--bars", "2", "--tail", "0", "--block",
                          juce::String(blocks[b]), "--out", out.getFullPathName()},
                         o, e),
                  0)
            << e;
        int bits = 0;
        renders[b] = readWav(out, rate, bits);
        ASSERT_FALSE(renders[b].empty());
    }
    EXPECT_EQ(renders[0], renders[1]) << "identical at blocks 64 and 512";
    const auto& x = renders[0][0];
    auto pitch = [&](double from, double to)
    {
        return test::zeroCrossingFrequency(
            std::vector<float>(x.begin() + (long)(from * rate), x.begin() + (long)(to * rate)), rate);
    };
    // Up to 0.45 s the knob is untouched and A3 sounds at 220 Hz. From 2.0 to 3.5 s the raised
    // tuning must lift the pitch by more than 4%.
    const double before = pitch(0.1, 0.45), after = pitch(2.0, 3.5);
    EXPECT_NEAR(before, 220.0, 3.0);
    EXPECT_GT(after, before * 1.04) << "the sweep caught the knob and took TUNE up: " << after;
}

TEST(RenderCommand, APatternStopsAfterItsBarsAndTheTailRingsOut)
{
    RenderDir d;
    std::string out, err;
    ASSERT_EQ(render({"--demo", "--bars", "1", "--bpm", "120", "--tail", "1", "--out",
                      d.file("mix.wav").getFullPathName(), "--stems", d.dir.getFullPathName()},
                     out, err),
              0)
        << err;
    double rate = 0;
    int bits = 0;
    const auto mix = readWav(d.file("mix.wav"), rate, bits);
    ASSERT_EQ(mix.size(), 2u);
    // Exactly 144000 samples: 2 s of bar plus 1 s of tail.
    EXPECT_EQ(mix[0].size(), 3u * 48000u)
        << "one bar of two seconds and one second of tail, not a sample more";
    // The hats hit every step while the bar plays (a step is 6000 samples); after it nothing new.
    const auto hats = readWav(d.file("T6.wav"), rate, bits);
    // The peak of the hats stem between two sample indices, end excluded.
    auto crete = [&](size_t from, size_t to)
    {
        float c = 0.0f;
        for (size_t i = from; i < to; ++i)
            c = std::max(c, std::abs(hats[0][i]));
        return c;
    };
    // Samples 90000 to 96000 are the sixteenth and last step of the bar.
    const float dernierPas = crete(90000, 96000);
    ASSERT_GT(dernierPas, 1e-3f);
    // Each whole step after the bar, through the tail, must peak below half of the last step's
    // hit.
    for (size_t pas = 96000; pas + 6000 <= hats[0].size(); pas += 6000)
        EXPECT_LT(crete(pas, pas + 6000), 0.5f * dernierPas) << "no hit at sample " << pas;
}

TEST(RenderCommand, ASilentRenderSaysWhy)
{
    RenderDir d;
    const auto out = d.file("s.wav").getFullPathName();
    struct Case
    {
        juce::StringArray args;
        const char* cause; // empty: no warning
    } cases[] = {
        {{"--bars", "1", "--tail", "0"}, "pattern A1 is empty (no document given"},
        {{"--song", "--tail", "0"}, "the song has no rows"},
        {{"--demo", "--pattern", "B3", "--bars", "1", "--tail", "0"}, "pattern B3 is empty"},
        {{"--demo", "--bars", "1", "--tail", "0"}, ""},
    };
    // Each case still exits 0. The warning must give its cause, and the demo that sounds must not
    // mention silence.
    for (auto& c : cases)
    {
        std::string o, e;
        // The args are copied so the output path can be added without changing the table.
        auto args = c.args;
        args.addArray({"--out", out});
        ASSERT_EQ(render(args, o, e), 0) << e;
        if (juce::String(c.cause).isEmpty())
            EXPECT_EQ(e.find("silent"), std::string::npos) << e;
        else
            EXPECT_NE(e.find(std::string("the render is silent: ") + c.cause), std::string::npos)
                << c.args.joinIntoString(" ") << ": " << e;
    }
}

TEST(RenderCommand, WhatANewUserFirstPlaysStaysUnderFullScale)
{
    RenderDir d;
    // Six notes at full velocity on tracks 1-6 of the default kit, held for a bar.
    juce::MidiMessageSequence accord;
    const int notes[] = {48, 52, 55, 60, 64, 67};
    // Takes kNumTracks notes from the table, so the table needs at least that many. Each note is
    // held 1920 ticks, four beats.
    for (int t = 0; t < kNumTracks; ++t)
    {
        accord.addEvent(juce::MidiMessage::noteOn(t + 1, notes[t], (juce::uint8)127), 0);
        accord.addEvent(juce::MidiMessage::noteOff(t + 1, notes[t]), 1920);
    }
    writeNotes(d.file("accord.mid"), accord);
    std::vector<juce::StringArray> rendus{{"--midi", d.file("accord.mid").getFullPathName()},
                                          {"--demo", "--bars", "4"}};
    // Each embedded factory preset is written to a file named after it and rendered for four bars.
    for (const auto& usine : presetsUsineEmbarques())
    {
        const auto f = d.dir.getChildFile(usine.nom);
        ASSERT_TRUE(f.replaceWithData(usine.donnees, usine.taille));
        rendus.push_back({"--state", f.getFullPathName(), "--bars", "4"});
    }
    for (auto args : rendus)
    {
        std::string out, err;
        // --float keeps values above 1.0, so a peak past full scale shows in the file instead of
        // being cut.
        args.addArray({"--float", "--out", d.file("r.wav").getFullPathName()});
        ASSERT_EQ(render(args, out, err), 0) << err;
        double rate = 0;
        int bits = 0;
        float crete = 0.0f;
        for (const auto& canal : readWav(d.file("r.wav"), rate, bits))
            for (const float x : canal)
                crete = std::max(crete, std::abs(x));
        // The peak must sit under 1.0 yet above 0.1, for the two kits, the demo and every factory
        // preset.
        EXPECT_LT(crete, 1.0f) << args.joinIntoString(" ");
        EXPECT_GT(crete, 0.1f) << "and is heard: " << args.joinIntoString(" ");
    }
}

// A name is stored as one legal file name or refused: control characters are refused with one line
// that shows them as "?", and a sound saved as "a/b" says the name it is listed under.
TEST(CommandLine, NamesAreStoredAsTheListsShowThemOrRefused)
{
    test::MaisonTemporaire maison;
    struct Cas
    {
        bool presets;
        juce::StringArray args;
        int rc;
        const char* sortie;
    } cas[] = {
        {true, {"save", "Bass\n03   Fake", "--demo"}, 2, ""},
        {true, {"save", "Esc\x1b[2J", "--demo"}, 2, ""},
        {false, {"save", "a/b", "--track", "1", "--demo"}, 0, "saved ab (sw_saw)\n"},
        {false, {"save", "tab\there", "--track", "1", "--demo"}, 2, ""},
    };
    // A newline carrying a fake list line, an escape sequence and a tab are refused. The slash in
    // a/b is dropped, so the sound is saved as ab.
    for (const auto& c : cas)
    {
        std::ostringstream out, err;
        const int rc = c.presets ? cli::runPresets(c.args, out, err) : cli::runSounds(c.args, out, err);
        EXPECT_EQ(rc, c.rc) << c.args[1];
        EXPECT_EQ(out.str(), c.sortie) << c.args[1];
        const auto e = err.str();
        if (c.rc != 0)
        {
            EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
            // No control character other than the final newline may reach the error stream, so the
            // name shown cannot move the cursor or clear the screen.
            EXPECT_EQ(
                std::count_if(e.begin(), e.end(), [](char ch) { return ch > 0 && ch < 0x20 && ch != '\n'; }),
                0)
                << "nothing the terminal would act on";
        }
    }
    std::ostringstream out, err;
    EXPECT_EQ(cli::runPresets({"list"}, out, err), 0);
    // The refused name must not show up in the list as a forged entry.
    EXPECT_EQ(out.str().find("Fake"), std::string::npos) << out.str();
}

// A write whose bytes all fit in the last buffer still learns of a full disk, and the hidden
// temporary of a killed save is swept from the presets folder once it is old, never listed.
TEST(CommandLine, TheLastBufferAndLeftoverTemporaries)
{
    auto echec = std::make_shared<bool>(false);
    {
        cli::SortieVerifiee full(juce::File("/dev/full"), echec);
        // Four bytes fit in the buffer, so write reports success. The failure is seen only when
        // the destructor flushes.
        EXPECT_TRUE(full.write("tiny", 4));
    }
    EXPECT_TRUE(*echec) << "the flush at the close failed";

    RenderDir d;
    // The temporary is created next to its target, in the same folder, with a name made of a dot,
    // the target's name and a further dot.
    const pelmar::FichierTemporaire t(d.file("Bass.xml"));
    EXPECT_TRUE(t.fichier().getFileName().startsWith(".Bass.xml.")) << t.fichier().getFileName();
    EXPECT_EQ(t.fichier().getParentDirectory(), d.dir);
    // Two leftover temporaries follow the same naming pattern; only the one dated an hour back is
    // old enough to be swept.
    const auto vieux = d.file(".Old.xml.0123.ulvex-tmp"), recent = d.file(".New.xml.4567.ulvex-tmp");
    vieux.replaceWithText("<ULV");
    recent.replaceWithText("<ULV");
    vieux.setLastModificationTime(juce::Time::getCurrentTime() - juce::RelativeTime::hours(1));
    d.file("Good.xml").replaceWithText("<ULVEX/>");
    // Listing the names sweeps as well: only Good is listed, the old temporary is removed and the
    // recent one is kept.
    EXPECT_EQ(DossierPresets(d.dir).noms(), juce::StringArray({"Good"}));
    EXPECT_FALSE(vieux.exists()) << "swept";
    EXPECT_TRUE(recent.exists()) << "perhaps another instance's save in progress";
}

// Starring a preset whose favourites cannot be written (here a folder stands where the file goes,
// as a full disk would refuse it) is an error, not a silent success.
TEST(CommandLine, AFavouriteThatCannotBeWrittenIsAnError)
{
    test::MaisonTemporaire maison;
    std::ostringstream out, err;
    ASSERT_EQ(cli::runPresets({"save", "Bass", "--demo"}, out, err), 0) << err.str();
    // A folder standing where the .favoris file goes makes the favourites impossible to write.
    DossierPresets(DossierPresets::parDefaut()).racine().getChildFile(".favoris").createDirectory();
    EXPECT_EQ(cli::runPresets({"favourite", "Bass", "on"}, out, err), 2);
    EXPECT_NE(err.str().find("cannot write the favourites"), std::string::npos) << err.str();
}

// A preset that does not read is named in one English warning line; the others' sounds are listed.
TEST(CommandLine, AnUnreadablePresetIsNamedWhenSoundsAreListed)
{
    test::MaisonTemporaire maison;
    std::ostringstream out, err;
    ASSERT_EQ(cli::runPresets({"save", "Good", "--demo"}, out, err), 0) << err.str();
    // Bad.xml holds unclosed XML, so it does not parse.
    DossierPresets(DossierPresets::parDefaut())
        .racine()
        .getChildFile("Bad.xml")
        .replaceWithText("<ULVEX><A>");
    std::ostringstream liste, avis;
    EXPECT_EQ(cli::runSounds({"list", "--source", "presets"}, liste, avis), 0);
    // Sounds from presets are listed per track, as in Good T1, even with Bad in the same folder.
    EXPECT_NE(liste.str().find("Good T1"), std::string::npos) << liste.str();
    EXPECT_EQ(avis.str(),
              "ulvex sounds: warning: the preset 'Bad' cannot be read; its sounds are not listed\n");
}
