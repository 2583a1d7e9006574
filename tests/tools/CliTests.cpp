// The command line as people expect it: help and version, options with "=", numbers as the
// standard library reads them, standard output, and the commands that keep documents and presets.
#include "MaisonTemporaire.h"

#include "processor/parametres/ParamLayout.h"
#include "tools/ulvex/Commands.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace ulvex;

namespace
{
// The exit code and the full text written to each stream, so a test can check both streams after a
// single call.
struct Resultat
{
    int code;
    std::string out, err;
};

// Runs the command line in-process, with string streams standing in for standard output and error.
// Nothing reaches the terminal, and the bytes written by --out - can be read back from out.
Resultat lance(const juce::StringArray& args)
{
    std::ostringstream o, e;
    const int code = cli::lance(args, o, e);
    return {code, o.str(), e.str()};
}

// Counts newline characters, so a one-line error message ending in a newline gives 1.
int lignes(const std::string& s)
{
    return (int)std::count(s.begin(), s.end(), '\n');
}

// Parses the bytes as a WAV and returns the length its reader reports, or -1 when they do not open
// as WAV. The stream is made with false, so it does not copy the block and wav must outlive the
// reader.
juce::int64 echantillons(const juce::MemoryBlock& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> lecteur(
        format.createReaderFor(new juce::MemoryInputStream(wav, false), true));
    return lecteur != nullptr ? lecteur->lengthInSamples : -1;
}
} // namespace

TEST(CommandLine, HelpVersionAndWrongCommands)
{
    const auto version = lance({"--version"});
    EXPECT_EQ(version.code, 0);
    // The version line is exactly the program name, a space, the build's ULVEX_VERSION and one
    // newline.
    EXPECT_EQ(version.out, std::string("ulvex ") + ULVEX_VERSION + "\n");
    // Each spelling of help must print the full usage, which includes render --bars N, to standard
    // output, with nothing on the error stream.
    for (const juce::StringArray args : {juce::StringArray{"--help"}, {"-h"}, {"help"}})
    {
        const auto r = lance(args);
        EXPECT_EQ(r.code, 0) << args.joinIntoString(" ");
        EXPECT_NE(r.out.find("render --bars N"), std::string::npos);
        EXPECT_TRUE(r.err.empty());
    }
    // Each command is paired with a phrase that only its own usage contains.
    struct Cas
    {
        const char* commande;
        const char* attendu;
    } cas[] = {{"info", "info machines"},     {"render", "--out -"},
               {"state", "state save FILE"},  {"snapshot", "--theme dark|light"},
               {"presets", "presets export"}, {"sounds", "sounds rename"}};
    for (const auto& c : cas)
        for (const char* aide : {"--help", "-h"})
        {
            // The help flag comes after another argument, list, and must still win: exit 0 and the
            // usage printed.
            const auto r = lance({c.commande, "list", aide});
            EXPECT_EQ(r.code, 0) << c.commande;
            EXPECT_NE(r.out.find(c.attendu), std::string::npos) << c.commande << ": " << r.out;
            // render --midi appears only in the render usage, so it tells the full usage from a
            // command's own. It must be present for render and absent for every other command.
            const bool rendu = std::string(c.commande) == "render";
            EXPECT_EQ(r.out.find("render --midi") != std::string::npos, rendu)
                << "only the command's own usage";
        }
    // An unknown command, an unknown state subcommand and a stray argument to info each exit 2,
    // with a single error line that points to --help.
    for (const juce::StringArray args : {juce::StringArray{"bogus"}, {"state", "frob"}, {"info", "x"}})
    {
        const auto r = lance(args);
        EXPECT_EQ(r.code, 2) << args.joinIntoString(" ");
        EXPECT_EQ(lignes(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}

TEST(CommandLine, OptionsAndNumbersAsPeopleWriteThem)
{
    test::MaisonTemporaire maison;
    // wav turns a bare name into a full path inside the temporary home, so every render writes
    // there.
    const auto wav = [&](const char* nom) { return maison.home.getChildFile(nom).getFullPathName(); };
    // Each case gives the arguments, the expected exit code and, for failures, a phrase the single
    // error line must contain.
    struct Cas
    {
        juce::StringArray args;
        int code;
        const char* message; // in the error line, when it fails
    } cas[] = {
        {{"render", "--demo", "--bars=1", "--tail=0", "--out=" + wav("a.wav")}, 0, ""},
        {{"render", "--demo", "--bars", "1", "--tail", "0.5051875386073672", "--out", wav("b.wav")}, 0, ""},
        {{"render", "--demo", "--bars", "1", "--tail", "1e-1", "--out", wav("c.wav"), "--quiet"}, 0, ""},
        {{"render", "--demo", "--bars", "+1", "--tail", "0", "-q", "--out", wav("d.wav")}, 0, ""},
        {{"render", "--demo", "--bars", "1", "--out", wav("e.wav"), "--frobnicate"},
         2,
         "unknown option '--frobnicate'"},
        {{"render", "--demo", "--bars", "1", "--out", wav("f.wav"), "--tail"}, 2, "--tail needs a value"},
        {{"render", "--demo", "--bars", "1.5", "--out", wav("g.wav")}, 2, "--bars takes a whole number"},
        {{"render", "--demo", "--bars", "1e9", "--out", wav("h.wav")},
         2,
         "--bars must lie between 1 and 1000"},
        {{"render", "--demo", "--bpm", "0", "--bars", "1", "--out", wav("i.wav")},
         2,
         "--bpm must lie between"},
        {{"render", "--demo", "--bars", "0x10", "--out", wav("j.wav")}, 2, "--bars takes a whole number"},
    };
    // The four successes cover --name=value, a long decimal, an exponent (1e-1), a leading plus
    // and the short -q. The failures cover an unknown option, an option left without a value at
    // the end, a fraction, 1e9 out of range, a zero tempo, and 0x10 refused as not a whole number.
    for (const auto& c : cas)
    {
        const auto r = lance(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.joinIntoString(" ") << "\n" << r.err;
        // Only failures are held to one line and to their message; a success may print anything.
        if (c.code != 0)
        {
            EXPECT_EQ(lignes(r.err), 1) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
    // The same render with and without -q: the plain one reports rendered on standard output, the
    // quiet one must write nothing to either stream.
    const auto bavard = lance({"render", "--demo", "--bars", "1", "--out", wav("k.wav")});
    const auto silencieux = lance({"render", "--demo", "--bars", "1", "--out", wav("l.wav"), "-q"});
    EXPECT_NE(bavard.out.find("rendered"), std::string::npos);
    EXPECT_TRUE(silencieux.out.empty() && silencieux.err.empty()) << silencieux.out << silencieux.err;
}

TEST(CommandLine, AWavOnStandardOutputIsWhole)
{
    test::MaisonTemporaire maison;
    // --out - sends the WAV bytes to standard output, here the string stream, so r.out holds the
    // whole file.
    const auto r = lance({"render", "--demo", "--bars", "1", "--tail", "0", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    juce::MemoryBlock wav(r.out.data(), r.out.size());
    // A bar at 120 BPM lasts 2 s. At the 48 kHz the render tests expect, that is 96000 samples,
    // with --tail 0 adding none.
    EXPECT_EQ(echantillons(wav), 96000) << "one bar at 120 BPM, the header's length filled in";
    // The status message goes to the error stream so it does not mix with the WAV bytes on
    // standard output.
    EXPECT_NE(r.err.find("to standard output"), std::string::npos) << "what is said goes to the error stream";
    const auto fichier = juce::File::createTempFile(".wav");
    const auto surDisque =
        lance({"render", "--demo", "--bars", "1", "--tail", "0", "--out", fichier.getFullPathName()});
    ASSERT_EQ(surDisque.code, 0);
    juce::MemoryBlock attendu;
    ASSERT_TRUE(fichier.loadFileAsData(attendu));
    // The same render written to a temporary file must give identical bytes, header included.
    EXPECT_TRUE(wav == attendu) << "the same bytes as the file";
    // Removed here because createTempFile leaves the file in place.
    fichier.deleteFile();
}

TEST(CommandLine, DocumentsAndPacksAreMadeFromTheCommandLine)
{
    test::MaisonTemporaire maison;
    const auto fichier = [&](const char* nom) { return maison.home.getChildFile(nom).getFullPathName(); };
    // A document with another machine and tempo, read back as the render reads it.
    ASSERT_EQ(lance({"state", "save", fichier("my.xml"), "--demo", "--machines", "-,FM-TRIO", "--set",
                     "seq_bpm=96"})
                  .code,
              0);
    // The saved document is read back as XML. In --machines, "-" keeps track 1's machine and
    // FM-TRIO goes to track 2, and --set overrides the tempo.
    const auto document = juce::parseXML(juce::File(fichier("my.xml")));
    ASSERT_NE(document, nullptr);
    // Returns the value of the first PARAM child whose id matches, or -1 when there is none, so a
    // missing parameter fails both checks below.
    auto valeur = [&](const char* id)
    {
        for (const auto* p : document->getChildWithTagNameIterator("PARAM"))
            if (p->getStringAttribute("id") == id) return p->getDoubleAttribute("value");
        return -1.0;
    };
    EXPECT_EQ(valeur("seq_bpm"), 96.0);
    // Only a positive machine index is required, not a particular one.
    EXPECT_GT(valeur("t2_machine"), 0.0) << "FM-TRIO on track 2";
    EXPECT_EQ(lance({"state", "check", fichier("my.xml")}).code, 0);
    // Saving onto the same file that --state reads is refused with exit 2.
    EXPECT_EQ(lance({"state", "save", fichier("my.xml"), "--state", fichier("my.xml")}).code, 2)
        << "never over the document it reads";
    // An unknown preset name is refused with exit 2, even with --demo given.
    EXPECT_EQ(lance({"state", "save", fichier("x.xml"), "--demo", "--preset", "Nope"}).code, 2);

    // A pack of presets, exported and imported back after the preset was deleted.
    ASSERT_EQ(lance({"presets", "save", "Bass 1", "--state", fichier("my.xml")}).code, 0);
    ASSERT_EQ(lance({"presets", "export", fichier("Pack.zip"), "Bass 1"}).code, 0);
    juce::ZipFile zip{juce::File(fichier("Pack.zip"))};
    // The pack is a zip with a single entry, named after the preset plus .xml.
    ASSERT_EQ(zip.getNumEntries(), 1);
    EXPECT_EQ(zip.getEntry(0)->filename, "Bass 1.xml");
    // Deleting first means only the import can make the preset appear in the list again.
    ASSERT_EQ(lance({"presets", "delete", "Bass 1"}).code, 0);
    const auto import = lance({"presets", "import", fichier("Pack.zip")});
    EXPECT_EQ(import.code, 0) << import.err;
    EXPECT_NE(lance({"presets", "list"}).out.find("Bass 1"), std::string::npos);

    // Sounds renamed and deleted.
    ASSERT_EQ(lance({"sounds", "save", "Fat", "--track", "1", "--preset", "Bass 1"}).code, 0);
    // The sound saved from track 1 of Bass 1 is renamed and listed under its new name. Deleting it
    // twice makes the second delete fail with exit 2.
    EXPECT_EQ(lance({"sounds", "rename", "Fat", "Round"}).code, 0);
    EXPECT_NE(lance({"sounds", "list"}).out.find("Round"), std::string::npos);
    EXPECT_EQ(lance({"sounds", "delete", "Round"}).code, 0);
    EXPECT_EQ(lance({"sounds", "list"}).out.find("Round"), std::string::npos);
    EXPECT_EQ(lance({"sounds", "delete", "Round"}).code, 2);

    // The faceplate of a stored preset, in the theme its button names.
    EXPECT_EQ(lance({"snapshot", "--preset", "Bass 1", "--theme", "LIGHT", "--out", fichier("f.png")}).code,
              0);
    // The theme is given in capitals and still accepted. Only the picture's existence is checked.
    EXPECT_TRUE(juce::File(fichier("f.png")).existsAsFile());
}
