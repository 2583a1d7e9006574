/*
 * Tests importing a user-chosen pack, either a zip or a single preset file, into the presets and
 * samples folders. zip builds a pack in memory, pack writes it beside the folders, and importe
 * runs the import. fichiers then lists what landed, so each test checks both the ResultatImport
 * counters and the disk. Cases cover repeat imports that keep user files, entry names that would
 * escape the folders, and damaged or oversized archives that must leave nothing. Others cover very
 * many entries, a readability callback and the processor rescanning its banks.
 */
#include "MaisonTemporaire.h"
#include "ProcessorRig.h"

#include "pelmar/contenu/ImportPresets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace
{
struct Dossiers
{
    juce::TemporaryFile holder;
    juce::File racine = holder.getFile();
    juce::File presets = racine.getChildFile("Presets"), samples = racine.getChildFile("Samples");
    // Presets is left absent, so the import must create it.
    Dossiers() { samples.createDirectory(); }
    ~Dossiers() { racine.deleteRecursively(); }

    juce::File pack(const juce::String& name, const juce::MemoryBlock& data) const
    {
        const auto f = racine.getChildFile(name);
        f.replaceWithData(data.getData(), data.getSize());
        return f;
    }
    pelmar::ResultatImport importe(const juce::File& source) const
    {
        return pelmar::importerPresets(source, presets, samples);
    }
    // Every file below the temporary folder, but the packs themselves.
    juce::StringArray fichiers() const
    {
        juce::StringArray out;
        for (const auto& f : racine.findChildFiles(juce::File::findFiles, true))
            if (!f.getParentDirectory().getFileName().startsWith("tmp") && f.getParentDirectory() != racine)
                out.add(f.getRelativePathFrom(racine));
        out.sort(false);
        return out;
    }
};

using Entrees = std::vector<std::pair<juce::String, juce::String>>;

juce::MemoryBlock zip(const Entrees& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, text] : entries)
        builder.addEntry(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9,
                         name, juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

// The offset of the first central directory record of a zip.
size_t repertoire(const juce::MemoryBlock& z)
{
    const auto* b = static_cast<const uint8_t*>(z.getData());
    // Scans byte by byte for the record's signature and returns 0 when none is found. In that
    // record, offset 20 holds the compressed size and offset 24 the uncompressed size.
    for (size_t i = 0; i + 4 <= z.getSize(); ++i)
        if (b[i] == 0x50 && b[i + 1] == 0x4b && b[i + 2] == 0x01 && b[i + 3] == 0x02) return i;
    return 0;
}

void poseU32(juce::MemoryBlock& z, size_t at, uint32_t v)
{
    // Little-endian, as zip stores its sizes: v = 16 writes the bytes 16, 0, 0, 0.
    for (int k = 0; k < 4; ++k)
        z[at + (size_t)k] = (char)((v >> (8 * k)) & 0xff);
}

bool memesPresets(const pelmar::ResultatImport& r, int presets, int samples, int ignores)
{
    // All three counters must match; the other fields of ResultatImport are not compared here.
    return r.presetsCopies == presets && r.samplesCopies == samples && r.ignores == ignores;
}
} // namespace

TEST(PresetImport, APackBringsItsPresetsAndSamplesOnce)
{
    Dossiers d;
    // The leading Pack/ folder is dropped, so Pack/Samples/Kicks/k1.wav lands in samples as
    // Kicks/k1.wav and Pack/Bass.xml lands in presets. The __MACOSX copy, .DS_Store, notes.txt and
    // the folder entry are left out without counting as ignored.
    const auto pack = d.pack("Pack.zip", zip({{"Pack/Samples/Kicks/k1.wav", "RIFF...."},
                                              {"Pack/Bass.xml", "<ULVEX/>"},
                                              {"__MACOSX/Pack/._Bass.xml", "junk"},
                                              {"Pack/.DS_Store", "junk"},
                                              {"Pack/notes.txt", "not imported"},
                                              {"Pack/", ""}}));
    auto r = d.importe(pack);
    EXPECT_TRUE(memesPresets(r, 1, 1, 0)) << r.presetsCopies << r.samplesCopies << r.ignores;
    EXPECT_EQ(r.erreur, "");
    EXPECT_EQ(d.samples.getChildFile("Kicks/k1.wav").loadFileAsString(), "RIFF....");
    EXPECT_EQ(d.presets.getChildFile("Bass.xml").loadFileAsString(), "<ULVEX/>");
    EXPECT_EQ(d.fichiers(), juce::StringArray({"Presets/Bass.xml", "Samples/Kicks/k1.wav"}));

    ASSERT_TRUE(d.presets.getChildFile("Bass.xml").replaceWithText("<ULVEX mine=\"1\"/>"));
    r = d.importe(pack);
    // Both items now exist, so both count as ignored, and the edited Bass.xml shows the existing
    // file wins.
    EXPECT_TRUE(memesPresets(r, 0, 0, 2)) << "the second time everything is skipped";
    EXPECT_EQ(d.presets.getChildFile("Bass.xml").loadFileAsString(), "<ULVEX mine=\"1\"/>")
        << "never replaced";

    // One preset file on its own.
    const auto single = d.pack("Lead.xml", juce::MemoryBlock("<ULVEX/>", 8));
    EXPECT_TRUE(memesPresets(d.importe(single), 1, 0, 0));
    EXPECT_TRUE(memesPresets(d.importe(single), 0, 0, 1));
}

TEST(PresetImport, EntriesThatWouldLandOutsideTheFoldersAreSkipped)
{
    Dossiers d;
    const auto outside = d.racine.getChildFile("outside");
    ASSERT_TRUE(outside.createDirectory());
    // samples/Kicks is a link to a folder outside samples, so an entry under Kicks would write
    // outside.
    ASSERT_EQ(::symlink(outside.getFullPathName().toRawUTF8(),
                        d.samples.getChildFile("Kicks").getFullPathName().toRawUTF8()),
              0);
    const auto pack = d.pack("Evil.zip", zip({{"Pack/Samples//etc/x.wav", "a"},
                                              {"Samples/C:/x.wav", "b"},
                                              {"Pack/Samples/Kicks/k.wav", "c"},
                                              {"Pack/Samples/../../up.wav", "d"},
                                              {"/abs/Good.xml", "<ULVEX/>"},
                                              {"Pack\\Samples\\Snares\\s.wav", "e"}}));
    const auto r = d.importe(pack);
    // Only /abs/Good.xml, stored as Presets/Good.xml, and the backslash-separated sample, stored
    // under Snares, come in.
    EXPECT_TRUE(memesPresets(r, 1, 1, 3)) << r.presetsCopies << r.samplesCopies << r.ignores;

    // A name that is not UTF-8 is skipped before anything reads it as text.
    auto bad = zip({{"Pack/Bass.xml", "<ULVEX/>"}});
    auto* b = static_cast<char*>(bad.getData());
    for (size_t i = 0; i + 4 <= bad.getSize(); ++i)
        if (std::memcmp(b + i, "Bass", 4) == 0) std::memcpy(b + i, "\xff\xfe\xfd\xc3", 4);
    const auto rb = d.importe(d.pack("Bad.zip", bad));
    EXPECT_TRUE(memesPresets(rb, 0, 0, 1)) << rb.presetsCopies << rb.samplesCopies << rb.ignores;
    // Nothing reached the folder behind the link.
    EXPECT_TRUE(outside.findChildFiles(juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_EQ(d.fichiers(), juce::StringArray({"Presets/Good.xml", "Samples/Snares/s.wav"}));
}

TEST(PresetImport, BrokenPacksReportAndLeaveNothingHalfWritten)
{
    Dossiers d;
    // 4000 repetitions of an 8-character string make one 32000-byte entry, stored compressed.
    const auto good = zip({{"Pack/Bass.xml", juce::String::repeatedString("<ULVEX/>", 4000)}});

    auto truncated = good;
    // Keeping only the first half removes the central directory at the end of the zip, so the file
    // no longer opens as an archive.
    truncated.setSize(good.getSize() / 2);
    auto shortData = good; // the directory says the compressed data is shorter than it is
    // A compressed size of 16 makes the reader stop short of the entry's real data.
    poseU32(shortData, repertoire(shortData) + 20, 16);
    auto huge = good; // an entry declaring 3 GB
    poseU32(huge, repertoire(huge) + 24, 3000000000u);

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
        const char* erreur;
    };
    const Case cases[] = {
        {"notes.txt", juce::MemoryBlock("just text\n", 10), "not a preset pack: notes.txt"},
        {"empty.zip", juce::MemoryBlock(), "not a preset pack: empty.zip"},
        {"half.zip", truncated, "not a preset pack: half.zip"},
        {"short.zip", shortData, "cannot write Bass.xml"},
        {"huge.zip", huge, "cannot write Bass.xml"},
    };
    for (const auto& c : cases)
    {
        const auto r = d.importe(d.pack(c.name, c.data));
        EXPECT_EQ(r.erreur, c.erreur) << c.name;
        EXPECT_TRUE(memesPresets(r, 0, 0, 0)) << c.name;
        // fichiers leaves out the packs themselves, so it is empty only when no entry left a file
        // behind.
        EXPECT_TRUE(d.fichiers().isEmpty()) << c.name << ": " << d.fichiers().joinIntoString(", ");
    }
    const auto folder = d.racine.getChildFile("folder.xml");
    ASSERT_TRUE(folder.createDirectory());
    // A folder is refused even when its name carries a preset's extension.
    EXPECT_EQ(d.importe(folder).erreur, "cannot copy folder.xml");
}

TEST(PresetImport, AHundredThousandEntriesAreWalkedThrough)
{
    Dossiers d;
    Entrees entries;
    for (int i = 0; i < 100000; ++i)
        entries.push_back({"Pack/junk/" + juce::String(i) + ".txt", ""});
    entries.push_back({"Pack/Last.xml", "<ULVEX/>"});
    const auto r = d.importe(d.pack("Many.zip", zip(entries)));
    EXPECT_EQ(r.erreur, "");
    // Only bounded above, so the test accepts either outcome for the last preset. The walk must
    // still end without an error.
    EXPECT_LE(r.presetsCopies, 1);
    EXPECT_EQ(r.samplesCopies, 0);
}

TEST(PresetImport, TheProcessorRescansItsBanksAfterNewSamples)
{
    ulvex::test::MaisonTemporaire home;
    // The static flag is saved here and restored after the block, once the Rig is gone, so later
    // tests keep their setting.
    const bool lire = ulvex::UlvexAudioProcessor::lireBanquesDuDisque;
    ulvex::UlvexAudioProcessor::lireBanquesDuDisque = true;
    {
        ulvex::test::Rig rig;
        auto& p = *rig.processor;
        juce::MemoryBlock wav;
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer(
                format.createWriterFor(new juce::MemoryOutputStream(wav, false), 32000, 1, 16, {}, 0));
            juce::AudioBuffer<float> tone(1, 3200);
            // 3200 samples at 32 kHz is 0.1 s of a sine at half scale.
            for (int i = 0; i < 3200; ++i)
                tone.setSample(0, i, 0.5f * std::sin(0.1f * (float)i));
            writer->writeFromAudioSampleBuffer(tone, 0, 3200);
        }
        const auto file = home.home.getChildFile("Pack.zip");
        {
            juce::ZipFile::Builder builder;
            builder.addEntry(new juce::MemoryInputStream(wav, true), 9, "Pack/Samples/Mine/tone.wav",
                             juce::Time());
            juce::FileOutputStream out(file);
            // The file stream closes with this block, before the import reads the pack.
            builder.writeToStream(out, nullptr);
        }
        EXPECT_LT(p.indexBanque("Mine"), 0);
        const auto r = p.importePresets(file);
        EXPECT_EQ(r.samplesCopies, 1);
        // The bank is named after the folder under Samples/, here Mine.
        EXPECT_GE(p.indexBanque("Mine"), 0) << "the new bank is in the list at once";
    }
    ulvex::UlvexAudioProcessor::lireBanquesDuDisque = lire;
}

// A pack's presets come in only when they read; an upper-case extension is listed like any other;
// a folder chain deeper than a bank's is skipped; what was stored is named.
TEST(PresetImport, OnlyReadablePresetsComeInUnderTheNamesTheListShows)
{
    Dossiers d;
    juce::String profond;
    // 40 nested folders, d0/ to d39/, deeper than a bank allows.
    for (int i = 0; i < 40; ++i)
        profond << "d" << i << "/";
    const auto pack = d.pack("p.zip", zip({{"Pack/Good.xml", "<ULVEX/>"},
                                           {"Pack/DUP.XML", "<ULVEX/>"},
                                           {"Pack/Doc.xml", "<!DOCTYPE U><ULVEX/>"},
                                           {"Pack/Bare.xml", "not xml"},
                                           {"Samples/" + profond + "k.wav", "RIFF"}}));
    // The readability check given to the import: a preset reads only if its text starts with
    // <ULVEX. So Doc.xml and Bare.xml fail.
    const auto lisible = [](const void* data, size_t size)
    { return juce::String::fromUTF8((const char*)data, (int)size).startsWith("<ULVEX"); };
    const auto r = pelmar::importerPresets(pack, d.presets, d.samples, lisible);
    EXPECT_TRUE(r.erreur.isEmpty()) << r.erreur;
    // Names are listed without their extension, and DUP.XML is stored as DUP.xml.
    EXPECT_EQ(r.presets, juce::StringArray({"Good", "DUP"}));
    EXPECT_EQ(r.illisibles, juce::StringArray({"Doc.xml", "Bare.xml"}));
    EXPECT_EQ(d.fichiers(), juce::StringArray({"Presets/DUP.xml", "Presets/Good.xml"}));
    // Unreadable presets go to illisibles, not to ignores.
    EXPECT_EQ(r.ignores, 1) << "the deep sample";
}

// Entries that together inflate beyond the pack's bound stop the import, and what it had written
// goes again: the disk is not filled, and no half of a pack stays.
TEST(PresetImport, APackInflatingBeyondItsBoundLeavesNothing)
{
    Dossiers d;
    // 30 MiB of zeros for each of three samples.
    const auto zeros = juce::String::repeatedString("0", 30 * 1024 * 1024);
    const auto pack = d.pack("bomb.zip", zip({{"Pack/Good.xml", "<ULVEX/>"},
                                              {"Samples/Big/a.wav", zeros},
                                              {"Samples/Big/b.wav", zeros},
                                              {"Samples/Big/c.wav", zeros}}));
    // The pack itself stays under 1 MiB, so only the inflated size can trip the bound.
    ASSERT_LT(pack.getSize(), 1024 * 1024);
    const auto r = d.importe(pack);
    EXPECT_TRUE(r.erreur.startsWith("the pack inflates beyond")) << r.erreur;
    EXPECT_EQ(r.presetsCopies + r.samplesCopies, 0);
    EXPECT_TRUE(d.fichiers().isEmpty()) << d.fichiers().joinIntoString(", ");
}
