#include "pelmar/fichiers/LectureSure.h"
#include "processor/lien/Datagramme.h"
#include "processor/presets/DossierPresets.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using pelmar::Lecture;

namespace
{
struct Dossier
{
    juce::TemporaryFile holder;
    juce::File racine = holder.getFile();
    Dossier() { racine.createDirectory(); }
    ~Dossier() { racine.deleteRecursively(); }
    juce::File f(const char* nom) const { return racine.getChildFile(nom); }
    juce::File fifo(const char* nom) const
    {
        ::mkfifo(f(nom).getFullPathName().toRawUTF8(), 0600);
        return f(nom);
    }
    juce::File lien(const char* nom, const char* vers) const
    {
        ::symlink(vers, f(nom).getFullPathName().toRawUTF8());
        return f(nom);
    }
};
} // namespace

// Whatever a user folder holds under a name, reading it neither waits nor runs away: a FIFO with no
// writer, a link to an endless device, a folder, a file past its bound are refused at once.
TEST(LectureSure, OnlyRegularFilesWithinTheirBoundAreRead)
{
    Dossier d;
    d.f("ok.xml").replaceWithText("<ULVEX/>");
    d.f("gros.xml").replaceWithText(juce::String::repeatedString("x", 2000));
    d.f("dossier").createDirectory();
    struct Cas
    {
        juce::File fichier;
        Lecture attendue;
    } cas[] = {
        {d.f("ok.xml"), Lecture::faite},
        {d.lien("lien.xml", d.f("ok.xml").getFullPathName().toRawUTF8()), Lecture::faite},
        {d.fifo("fifo.xml"), Lecture::pasOrdinaire},
        {d.lien("zero.xml", "/dev/zero"), Lecture::pasOrdinaire},
        {d.f("dossier"), Lecture::pasOrdinaire},
        {d.f("gros.xml"), Lecture::tropGrande},
        {d.f("absent.xml"), Lecture::absente},
    };
    for (const auto& c : cas)
    {
        juce::MemoryBlock octets;
        EXPECT_EQ(pelmar::litFichier(c.fichier, 1000, octets), c.attendue) << c.fichier.getFileName();
    }
    juce::MemoryBlock octets;
    ASSERT_EQ(pelmar::litFichier(d.f("ok.xml"), 1000, octets), Lecture::faite);
    EXPECT_EQ(octets.toString(), "<ULVEX/>");
}

// The readers of the shared link folder and of the presets folder's last-preset note meet the same
// special files without stopping.
TEST(LectureSure, TheLinkFolderAndTheLastPresetNoteSkipSpecialFiles)
{
    Dossier d;
    EXPECT_EQ(ulvex::lien::lisFichierPort(d.fifo("4242.port")), 0);
    EXPECT_EQ(ulvex::lien::lisFichierPort(d.lien("zero.port", "/dev/zero")), 0);
    d.f("ok.port").replaceWithText("50123\n");
    EXPECT_EQ(ulvex::lien::lisFichierPort(d.f("ok.port")), 50123);
    d.fifo(".dernier");
    EXPECT_EQ(ulvex::DossierPresets(d.racine).dernier(), "");
}
