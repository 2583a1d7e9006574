#include "Fichiers.h"

#include <sys/stat.h>

namespace ulvex::cli
{

SortieVerifiee::SortieVerifiee(const juce::File& file, std::shared_ptr<bool> e)
    : fichier(std::make_unique<juce::FileOutputStream>(file)), echec(std::move(e))
{
    if (!fichier->openedOk()) *echec = true;
}

SortieVerifiee::~SortieVerifiee()
{
    flush();
}

void SortieVerifiee::verifie()
{
    if (fichier->getStatus().failed()) *echec = true;
}

void SortieVerifiee::flush()
{
    fichier->flush();
    verifie();
}

bool SortieVerifiee::setPosition(juce::int64 position)
{
    const bool ok = fichier->setPosition(position);
    if (!ok) *echec = true;
    verifie();
    return ok;
}

juce::int64 SortieVerifiee::getPosition()
{
    return fichier->getPosition();
}

bool SortieVerifiee::write(const void* data, size_t bytes)
{
    const bool ok = fichier->write(data, bytes);
    if (!ok) *echec = true;
    verifie();
    return ok;
}

bool ecritFichier(const juce::File& target, const void* data, size_t bytes)
{
    juce::TemporaryFile temporary(target);
    auto echec = std::make_shared<bool>(false);
    {
        SortieVerifiee out(temporary.getFile(), echec);
        if (out.ouvert()) out.write(data, bytes);
    }
    return !*echec && temporary.overwriteTargetFileWithTemporary();
}

juce::String sortieRefusee(const juce::File& target)
{
    struct stat s
    {
    };
    if (::stat(target.getFullPathName().toRawUTF8(), &s) != 0) return {}; // a new file
    if (S_ISREG(s.st_mode)) return {};
    if (S_ISDIR(s.st_mode)) return target.getFullPathName() + " is a folder, not a file";
    return target.getFullPathName() + " is not a regular file (a device or a pipe): it is not replaced";
}

bool memeFichier(const juce::File& a, const juce::File& b)
{
    struct stat x
    {
    }, y{};
    if (::stat(a.getFullPathName().toRawUTF8(), &x) != 0 || ::stat(b.getFullPathName().toRawUTF8(), &y) != 0)
        return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace ulvex::cli
