#include "Bureau.h"

#include "pelmar/fichiers/EcritureSure.h"

#include <cerrno>
#include <unistd.h>

namespace pelmar
{

bool reveleDossier(const juce::File& folder)
{
    if (!folder.isDirectory()) return false;
    juce::ChildProcess process;
    // An argument list, not a command line: whatever the path holds stays one argument.
    return process.start(juce::StringArray{"xdg-open", folder.getFullPathName()}, 0);
}

juce::File dossierCorbeille()
{
    const auto donnees = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    const auto base =
        donnees.startsWithChar('/')
            ? juce::File(donnees)
            : juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
    return base.getChildFile("Trash");
}

namespace
{
// The origin path as the trash info file wants it: percent-encoded bytes but for the unreserved
// characters and the slashes.
juce::String encodeChemin(const juce::String& path)
{
    juce::String out;
    const auto utf8 = path.toRawUTF8();
    for (const char* c = utf8; *c != 0; ++c)
    {
        const auto b = (unsigned char)*c;
        if (juce::CharacterFunctions::isLetterOrDigit((char)b) || b == '/' || b == '-' || b == '_' ||
            b == '.' || b == '~')
            out << (char)b;
        else
            out << "%" << juce::String::toHexString((int)b).paddedLeft('0', 2).toUpperCase();
    }
    return out;
}

// Writes the info file whole beside the trash's entries, then gives it the first free name by a
// hard link, which never replaces a file another program created meanwhile; returns that name,
// or empty.
juce::String reserveNom(const juce::File& info, const juce::String& nom, const juce::String& contenu)
{
    const auto brouillon =
        info.getChildFile(".ulvex-" + juce::String::toHexString(juce::Random().nextInt64()));
    if (!ecritTexte(brouillon, contenu)) return {};
    const auto base = juce::File::createFileWithoutCheckingPath("/x/" + nom).getFileNameWithoutExtension();
    const auto extension = juce::File::createFileWithoutCheckingPath("/x/" + nom).getFileExtension();
    juce::String reserve;
    for (int n = 1; n < 10000 && reserve.isEmpty(); ++n)
    {
        const auto essai = n == 1 ? nom : base + " " + juce::String(n) + extension;
        const auto chemin = info.getChildFile(essai + ".trashinfo").getFullPathName();
        if (::link(brouillon.getFullPathName().toRawUTF8(), chemin.toRawUTF8()) == 0)
            reserve = essai;
        else if (errno != EEXIST)
            break;
    }
    brouillon.deleteFile();
    return reserve;
}
} // namespace

bool metALaCorbeille(const juce::File& item)
{
    if (!item.exists() && !item.isSymbolicLink()) return false;
    const auto corbeille = dossierCorbeille();
    const auto fichiers = corbeille.getChildFile("files"), info = corbeille.getChildFile("info");
    if (!fichiers.createDirectory() || !info.createDirectory()) return false;
    const auto contenu = "[Trash Info]\nPath=" + encodeChemin(item.getFullPathName()) +
                         "\nDeletionDate=" + juce::Time::getCurrentTime().formatted("%Y-%m-%dT%H:%M:%S") +
                         "\n";
    const auto nom = reserveNom(info, item.getFileName(), contenu);
    if (nom.isEmpty()) return false;
    const auto destination = fichiers.getChildFile(nom);
    // One rename: the item is either still in place or in the trash, never half copied.
    if (!destination.exists() &&
        ::rename(item.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return true;
    info.getChildFile(nom + ".trashinfo").deleteFile();
    return false;
}

} // namespace pelmar
