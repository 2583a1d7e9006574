/*
 * Checks the drum machine's embedded ROM bank, how a MIDI note picks a sound and an octave, the
 * playback length under the pitch, start and retrigger knobs, the insert reverb and gate, and how
 * user folders on disk become banks. The playback tests prepare a DpBbox at 48 kHz with 512-sample
 * blocks, set knobs by slot number, choose a note, call noteOn and render through test::bloc. The
 * insert tests call processInsert directly and poll insertSonne after each call. The user-bank
 * tests write temporary sound files, call dp::chargeBanques on the root, delete the folder and
 * then inspect the returned banks, which must therefore hold their own samples.
 */
#include "AllocTrap.h"
#include "Measure.h"

#include "BinaryData.h"
#include "engine/machines/Banques.h"
#include "engine/machines/dp/DrumMachine.h"
#include "engine/machines/MachineRegistry.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace ulvex;

TEST(RomBank, LayoutOfTheEmbeddedSounds)
{
    // The size of the embedded blob is pinned, so any change to the data fails here before the
    // layout checks below.
    EXPECT_EQ(BinaryData::drums_binSize, 543388);
    const auto rom = dp::banqueRom();
    // An ASSERT rather than an EXPECT, because the loop below indexes 24 sounds and must not run
    // on a shorter bank.
    ASSERT_EQ(rom->sounds.size(), 24u);
    EXPECT_EQ(rom->name, "ROM");
    const char* names[] = {"BD1",  "SD1",  "TOM1", "TOM2", "BONG", "CLAP", "RIM",  "COWB",
                           "CHH",  "OHH",  "RIDE", "CRSH", "BD2",  "SD2",  "TIMB", "AGGO",
                           "TIMP", "SNAP", "WOOD", "TRIA", "SHAK", "MARA", "WHIS", "BLIP"};
    int total = 0;
    for (int i = 0; i < 24; ++i)
    {
        const auto& s = rom->sounds[(size_t)i];
        EXPECT_EQ(s.name, names[i]);
        EXPECT_EQ(s.sampleRate, 32000.0);
        float peak = 0.0f;
        double energy = 0.0;
        for (int n = 0; n < s.length; ++n)
        {
            peak = std::max(peak, std::abs(s.samples[n]));
            energy += s.samples[n] * s.samples[n];
        }
        // Each ROM sound is normalised so that its largest absolute sample is exactly 1.0.
        EXPECT_FLOAT_EQ(peak, 1.0f) << s.name << ": every sound peaks at +-2047";
        // A mean square above 1e-4 is an RMS above 0.01.
        EXPECT_GT(energy / s.length, 1e-4) << s.name << " is not silent";
        total += s.length;
    }
    EXPECT_EQ(total, 271694);
}

TEST(DrumMachine, SoundNamesByNote)
{
    struct Case
    {
        int note;
        const char* name;
    } cases[] = {{48, "BD1"}, {72, "BD1+1"}, {47, "BLIP-1"}, {71, "BLIP"},
                 {49, "SD1"}, {0, "BD1-2"},  {96, "BD1+2"}};
    for (const auto& c : cases)
        EXPECT_EQ(DpBbox::nomDuSon(c.note, nullptr), c.name) << c.note;
    // With a two-sound bank, note 49 is index 1 ("HAT") and note 52 is index 4, past the end,
    // which names as "--".
    dp::Banque small;
    small.sounds.resize(2);
    small.sounds[1].name = "HAT";
    EXPECT_EQ(DpBbox::nomDuSon(49, &small), "HAT");
    EXPECT_EQ(DpBbox::nomDuSon(52, &small), "--");
}

namespace
{
// Samples until the machine falls silent for good.
int soundingLength(std::initializer_list<std::pair<int, float>> knobs, int note, int limit = 96000)
{
    DpBbox m;
    m.prepare(48000.0, 512);
    for (const auto& [slot, value] : knobs)
        m.setParam(slot, value);
    m.setMidiNote(note);
    m.noteOn(0.0f, 1.0f);
    // The buffer starts zeroed. The last block is shorter when limit is not a multiple of 512:
    // 96000 leaves 256.
    std::vector<float> out((size_t)limit, 0.0f);
    for (int i = 0; i < limit; i += 512)
        test::bloc(m, out.data() + i, std::min(512, limit - i));
    // The length runs to the last non-zero sample, so silent gaps inside a sound still count. A
    // sound that never sounds gives 0.
    int last = -1;
    for (int i = 0; i < limit; ++i)
        if (out[(size_t)i] != 0.0f) last = i;
    return last + 1;
}
} // namespace

TEST(DrumMachine, NotesPickSoundsAndOctaves)
{
    // BD1 is 12 800 samples at 32 kHz: 19 200 at 48 kHz at its own pitch.
    EXPECT_NEAR(soundingLength({}, 48), 19200, 3);
    // BLIP (3200 samples) at its pitch, and two octaves lower one group down.
    EXPECT_NEAR(soundingLength({}, 71), 4800, 3);
    // BLIP is 3200 samples at 32 kHz, which is 4800 at 48 kHz. Two octaves down is four times
    // longer, 19200, with a looser tolerance.
    EXPECT_NEAR(soundingLength({}, 47), 19200, 6);
    EXPECT_NEAR(soundingLength({{0, 0}}, 71), 19200, 6) << "PTCH at 0 is two octaves down";
    EXPECT_NEAR(soundingLength({{1, 127}}, 48), 9600, 3) << "STRT 127 starts at the middle";
    // The limit is cut to one second. A result equal to it means a sample was still non-zero at
    // the very end.
    EXPECT_EQ(soundingLength({{4, 127}, {5, 40}}, 71, 48000), 48000) << "RTRG 127 never stops";
}

TEST(DrumMachine, ReverbRingsAndTheGateCloses)
{
    DpBbox m;
    m.prepare(48000.0, 512);
    m.setParam(2, 100); // REV
    // Setting REV at 100 must make the machine report that it has an insert stage.
    EXPECT_TRUE(m.aUnInsert());
    std::vector<float> l(512, 0.0f), r(512, 0.0f);
    // A single impulse on the first sample of the first block. It is cleared after that block, so
    // the remaining three blocks carry only the tail.
    l[0] = r[0] = 1.0f;
    for (int b = 0; b < 4; ++b) // the shortest line is 30 ms long
    {
        m.processInsert(l.data(), r.data(), 512);
        l[0] = r[0] = 0.0f;
    }
    EXPECT_TRUE(m.insertSonne());
    m.setParam(2, 0);
    std::fill(l.begin(), l.end(), 0.0f);
    std::fill(r.begin(), r.end(), 0.0f);
    m.processInsert(l.data(), r.data(), 512);
    // A single silent block after REV drops to 0 is enough for the insert to stop reporting sound.
    EXPECT_FALSE(m.insertSonne()) << "REV at 0 clears the tail";

    m.setParam(6, 1); // a 0.03 s gate
    m.noteOn(0.0f, 1.0f);
    // A constant 1.0 input fed in 20 calls of 480 samples (10 ms each), 0.2 s in all, so the
    // gate's closing shows on a steady signal.
    std::vector<float> gl(9600, 1.0f), gr(9600, 1.0f);
    for (int i = 0; i < 9600; i += 480)
        m.processInsert(gl.data() + i, gr.data() + i, 480);
    EXPECT_GT(gl[100], 0.9f);
    // Sample 9500 is near 0.198 s, long after the 0.03 s gate.
    EXPECT_LT(gl[9500], 0.01f);
}

// The reverb's tail is heard to its end however short the calls: between its first echoes the
// output is silent for a while, and a track that judged each call alone cut the tail there.
TEST(DrumMachine, TheReverbRingsBetweenItsEchoesInCallsOfOneSample)
{
    DpBbox m;
    m.prepare(48000.0, 512);
    m.setParam(2, 100); // REV
    m.setParam(3, 100); // a long tail
    int lastRinging = -1;
    for (int i = 0; i < 5 * 48000; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        m.processInsert(&l, &r, 1);
        if (m.insertSonne())
        {
            // lastRinging starts at -1, so the tail must ring from sample 0 and every ringing
            // sample must directly follow the previous one. Any silent gap fails the test.
            ASSERT_EQ(lastRinging, i - 1)
                << "the tail stopped at sample " << lastRinging + 1 << " and rang again";
            lastRinging = i;
        }
    }
    EXPECT_GT(lastRinging, 48000) << "the tail lasts longer than a second";
    EXPECT_LT(lastRinging, 5 * 48000 - 1) << "and ends";
}

namespace
{
// Writes a 16-bit file with 0.5 on channel 0 and -0.25 on every other channel. The writer flushes
// and closes the file when it goes out of scope.
void writeSound(const juce::File& f, int channels, int samples, double rate = 44100.0, bool aiff = false)
{
    f.getParentDirectory().createDirectory();
    std::unique_ptr<juce::AudioFormat> format;
    if (aiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    auto stream = std::make_unique<juce::FileOutputStream>(f);
    std::unique_ptr<juce::AudioFormatWriter> w(
        format->createWriterFor(stream.get(), rate, (unsigned)channels, 16, {}, 0));
    ASSERT_NE(w, nullptr);
    // JUCE's writer takes ownership of the stream only once it has been created. If creation
    // fails, the ASSERT returns first and the unique_ptr still frees the stream.
    stream.release();
    juce::AudioBuffer<float> b(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample(c, i, c == 0 ? 0.5f : -0.25f);
    w->writeFromAudioSampleBuffer(b, 0, samples);
}
} // namespace

TEST(UserBanks, FoldersBecomeBanks)
{
    juce::TemporaryFile holder;
    const auto root = holder.getFile();
    root.createDirectory();
    writeSound(root.getChildFile("Kit/KIT_BD.wav"), 1, 100);
    writeSound(root.getChildFile("Kit/KIT_SD.aiff"), 2, 200, 48000.0, true);
    writeSound(root.getChildFile("Kit/.hidden.wav"), 1, 100);
    root.getChildFile("Kit/KIT_broken.wav").replaceWithText("not audio at all");
    root.getChildFile("Kit/notes.txt").replaceWithText("ignored");
    // Thirty sounds in one folder must split into banks of 24: "Big 1" with 24 and "Big 2" with 6.
    for (int i = 1; i <= 30; ++i)
        writeSound(root.getChildFile("Big/s" + juce::String(i) + ".wav"), 1, 10);
    writeSound(root.getChildFile("Pair/A.wav"), 1, 10);
    writeSound(root.getChildFile("Pair/AB.wav"), 1, 10);
    root.getChildFile("Empty").createDirectory();
    // A hidden folder, like the empty one above, must yield no bank.
    writeSound(root.getChildFile(".secret/x.wav"), 1, 10);

    const auto banks = dp::chargeBanques(root);
    root.deleteRecursively();
    // Four banks: Big in two parts, Kit and Pair, in that order.
    ASSERT_EQ(banks.size(), 4u);
    EXPECT_EQ(banks[0]->name, "Big 1");
    EXPECT_EQ(banks[0]->sounds.size(), 24u);
    // In natural order s1, s2, … s10 rather than s1, s10, s11, so index 1 is s2. The shared "s" is
    // stripped, which leaves "2".
    EXPECT_EQ(banks[0]->sounds[1].name, "2") << "natural order: s2 before s10; the common prefix goes";
    EXPECT_EQ(banks[1]->name, "Big 2");
    EXPECT_EQ(banks[1]->sounds.size(), 6u);
    EXPECT_EQ(banks[2]->name, "Kit");
    ASSERT_EQ(banks[2]->sounds.size(), 2u) << "the broken and hidden files leave no gap";
    // The shared "KIT_" prefix is dropped from each name.
    EXPECT_EQ(banks[2]->sounds[0].name, "BD");
    EXPECT_EQ(banks[2]->sounds[1].name, "SD");
    EXPECT_EQ(banks[2]->sounds[0].sampleRate, 44100.0);
    // 200 written frames plus one trailing zero.
    EXPECT_EQ(banks[2]->sounds[1].length, 201) << "one zero past the end";
    // The mono mix is the channel mean: (0.5 + -0.25) / 2 = 0.125, within 16-bit rounding.
    EXPECT_NEAR(banks[2]->sounds[1].samples[10], 0.125f, 1e-3f) << "stereo mixed to mono";
    EXPECT_EQ(banks[2]->sounds[1].samples[200], 0.0f);
    EXPECT_EQ(banks[3]->name, "Pair");
    // Here, where one name is the whole of the other's prefix, both names stay whole.
    EXPECT_EQ(banks[3]->sounds[0].name, "A");
    EXPECT_EQ(banks[3]->sounds[1].name, "AB");
}

TEST(DrumMachine, RetriggerPeriodFollowsRtim)
{
    for (const float rtim : {0.0f, 64.0f})
    {
        DpBbox m;
        m.prepare(48000.0, 512);
        m.setParam(4, 127); // endless retriggers
        m.setParam(5, rtim);
        m.setMidiNote(48);
        m.noteOn(0.0f, 1.0f);
        std::vector<float> out(48000, 0.0f);
        for (int i = 0; i < 48000; i += 512)
            test::bloc(m, out.data() + i, std::min(512, 48000 - i));
        // The kick restarts at every period: its first samples repeat there.
        const double period = 0.0008 * std::pow(625.0, rtim / 127.0) * 48000.0;
        // One sample past the rounded-up period: 40 at rtim 0, 986 at rtim 64.
        const int at = (int)std::ceil(period) + 1;
        EXPECT_NEAR(out[(size_t)at + 40], out[40], 0.05f) << rtim;
    }
}

namespace
{
// A PCM WAV whose header declares `declaredBytes` of 16-bit data while the file holds `heldBytes`.
void writeLyingWav(const juce::File& f, int channels, uint32_t rate, uint32_t declaredBytes, int heldBytes)
{
    // Builds the 44-byte RIFF/WAVE header by hand, so the declared sizes are free to disagree with
    // the zero bytes that follow.
    juce::MemoryOutputStream out;
    const auto blockAlign = (uint16_t)(channels * 2);
    out.write("RIFF", 4);
    // The RIFF chunk size covers the 36 header bytes after it plus the declared data.
    out.writeInt((int)(36u + declaredBytes));
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(1); // PCM
    out.writeShort((short)channels);
    out.writeInt((int)rate);
    // The byte rate is the rate times bytes per frame, so a huge rate makes this field huge too.
    out.writeInt((int)(rate * blockAlign));
    out.writeShort((short)blockAlign);
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt((int)declaredBytes);
    out.writeRepeatedByte(0, (size_t)heldBytes);
    f.getParentDirectory().createDirectory();
    ASSERT_TRUE(f.replaceWithData(out.getData(), out.getDataSize()));
}
} // namespace

// A file is believed only as far as its size bears it out: small files declaring huge lengths,
// rates or channel counts are skipped before anything is allocated for them.
TEST(UserBanks, FilesThatDeclareMoreThanTheyHoldAreSkipped)
{
    juce::TemporaryFile holder;
    const auto root = holder.getFile();
    // About 4 GB declared, 4 bytes held.
    writeLyingWav(root.getChildFile("Kit/a_length.wav"), 2, 48000, 0xFFFFFFF0u, 4);
    writeLyingWav(root.getChildFile("Kit/b_rate.wav"), 2, 10000000, 80, 80);
    // 64 channels at 10 MHz declaring nearly 2 GB while holding 640 bytes.
    writeLyingWav(root.getChildFile("Kit/c_channels.wav"), 64, 10000000, 0x7FFFFF00u, 640);
    writeLyingWav(root.getChildFile("Kit/d_fine.wav"), 1, 44100, 200, 200);
    const auto banks = dp::chargeBanques(root);
    root.deleteRecursively();
    ASSERT_EQ(banks.size(), 1u);
    ASSERT_EQ(banks[0]->sounds.size(), 1u) << "only the honest file";
    // 200 bytes of mono 16-bit data is 100 frames, plus the trailing zero.
    EXPECT_EQ(banks[0]->sounds[0].length, 101);
}
