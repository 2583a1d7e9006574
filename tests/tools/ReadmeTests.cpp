// The README's command-line examples, run as a newcomer types them: in order, from a folder that
// looks like the project's, in a fresh home. Each must succeed, and every WAV it writes must sound.
#include "MaisonTemporaire.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
// The lines of the README's shell blocks that call the command-line program, continuations joined.
juce::StringArray commandesDuReadme(const juce::File& readme)
{
    // Commands are collected in README order, because the test runs them one after another and
    // later examples may use files written by earlier ones.
    juce::StringArray commandes;
    bool dansUnBloc = false;
    juce::String enCours;
    for (const auto& ligne : juce::StringArray::fromLines(readme.loadFileAsString()))
    {
        // Every fence line resets the state. Only a fence reading exactly ```sh opens a block, so
        // a closing ``` or a fence in another language leaves block mode.
        if (ligne.startsWith("```"))
        {
            dansUnBloc = ligne.trim() == "```sh";
            continue;
        }
        if (!dansUnBloc) continue;
        // Between commands, only a line starting with build/bin/ulvex begins one. Other shell
        // lines in the block are skipped, while continuation lines of a command in progress are
        // kept.
        if (enCours.isEmpty() && !ligne.startsWith("build/bin/ulvex ")) continue;
        enCours << ligne.trimEnd();
        // A trailing backslash joins the next line: it is dropped and replaced by a space. "render
        // \\" followed by "--demo" becomes "render  --demo", which sh reads the same way. A
        // command still continued at the end of the file is never added.
        if (enCours.endsWithChar('\\'))
        {
            enCours = enCours.dropLastCharacters(1) + " ";
            continue;
        }
        commandes.add(enCours);
        enCours.clear();
    }
    return commandes;
}

// Full paths of every WAV below the folder, searched recursively, used to tell newly written files
// from ones already checked.
std::set<juce::String> wavs(const juce::File& dossier)
{
    std::set<juce::String> out;
    for (const auto& f : dossier.findChildFiles(juce::File::findFiles, true, "*.wav"))
        out.insert(f.getFullPathName());
    return out;
}

// The largest absolute value among both ends of the first two channels' level ranges. It returns
// -1 when the file does not open as WAV, so an unreadable file also fails the loudness check.
float crete(const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> lecteur(
        format.createReaderFor(new juce::FileInputStream(wav), true));
    if (lecteur == nullptr) return -1.0f;
    juce::Range<float> niveaux[2];
    lecteur->readMaxLevels(0, lecteur->lengthInSamples, niveaux, 2);
    return std::max({std::abs(niveaux[0].getStart()), std::abs(niveaux[0].getEnd()),
                     std::abs(niveaux[1].getStart()), std::abs(niveaux[1].getEnd())});
}

// Quotes a path for /bin/sh by closing the quote, escaping the apostrophe and reopening it around
// each one, so it's becomes 'it'\''s'.
juce::String entreGuillemets(const juce::String& s)
{
    return "'" + s.replace("'", "'\\''") + "'";
}
} // namespace

TEST(Readme, TheCommandLineExamplesRunInOrderInAFreshHome)
{
    if (!juce::File(ULVEX_BUILD_DIR).getChildFile("bin/ulvex").existsAsFile())
        GTEST_SKIP() << "this build has no command-line program to run the examples with";
    const auto commandes = commandesDuReadme(juce::File(ULVEX_SOURCE_DIR).getChildFile("README.md"));
    // More than 20 commands are required, so a change to the fences or to the program prefix that
    // finds none cannot pass as an empty loop.
    ASSERT_GT(commandes.size(), 20) << "the README's examples were found";
    ulvex::test::MaisonTemporaire maison;
    const auto projet = maison.home.getChildFile("projet");
    ASSERT_TRUE(projet.createDirectory());
    // The project folder as the README's paths see it: the build and the example files.
    ASSERT_TRUE(juce::File(ULVEX_BUILD_DIR).createSymbolicLink(projet.getChildFile("build"), true));
    ASSERT_TRUE(juce::File(ULVEX_SOURCE_DIR)
                    .getChildFile("resources")
                    .createSymbolicLink(projet.getChildFile("resources"), true));
    // WAVs already present before any command runs are recorded, so they are never checked for
    // sound.
    auto vues = wavs(projet);
    for (const auto& commande : commandes)
    {
        // Each command runs through sh from projet. HOME points at the temporary home and the XDG
        // variables are unset, so anything the program keeps lands there. The error stream is
        // merged into the output so a failure shows everything.
        const auto ligne = "cd " + entreGuillemets(projet.getFullPathName()) +
                           " && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_MUSIC_DIR HOME=" +
                           entreGuillemets(maison.home.getFullPathName()) + " " + commande + " 2>&1";
        juce::ChildProcess processus;
        ASSERT_TRUE(processus.start(juce::StringArray{"/bin/sh", "-c", ligne})) << commande;
        // The output is read until the process closes it, and only then waited on, with the wait
        // capped at 120 s.
        const auto sortie = processus.readAllProcessOutput();
        processus.waitForProcessToFinish(120000);
        EXPECT_EQ(processus.getExitCode(), 0u) << commande << "\n" << sortie;
        EXPECT_FALSE(sortie.contains("warning: the render is silent")) << commande << "\n" << sortie;
        // Only WAVs that are new since the previous command are checked. Each is then added to
        // vues, so a later command is not blamed for it.
        for (const auto& wav : wavs(projet))
        {
            if (vues.count(wav) != 0) continue;
            EXPECT_GT(crete(juce::File(wav)), 1e-4f) << commande << " wrote a silent " << wav;
            vues.insert(wav);
        }
    }
    // demo.wav and piped.wav are the files the README's examples are expected to leave in the
    // project folder, the second written by a shell redirection.
    EXPECT_TRUE(projet.getChildFile("demo.wav").existsAsFile());
    EXPECT_TRUE(projet.getChildFile("piped.wav").existsAsFile()) << "a render piped to a file";
}
