/*
 * Checks output paths with POSIX stat. sortieRefusee gives a reason to refuse a path that exists
 * but is not a regular file; memeFichier compares device and inode numbers.
 */
#include "Fichiers.h"

#include <sys/stat.h>

namespace ulvex::cli
{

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
    // A path that cannot be stat'ed, such as one not created yet, never counts as the same file.
    if (::stat(a.getFullPathName().toRawUTF8(), &x) != 0 || ::stat(b.getFullPathName().toRawUTF8(), &y) != 0)
        return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace ulvex::cli
