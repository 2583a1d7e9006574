/*
 * Moves data between files and the standard streams in 64 KiB pieces. FichierDePassage registers
 * its temporary WAV with the interruption cleanup for as long as the object lives.
 */
#include "FluxStandard.h"

#include "Interruption.h"

#include <cstdio>
#include <ostream>
#include <vector>

namespace ulvex::cli
{

bool lisEntreeStandard(juce::MemoryBlock& donnees, size_t limite)
{
    std::vector<char> morceau(65536);
    while (true)
    {
        const size_t lus = std::fread(morceau.data(), 1, morceau.size(), stdin);
        if (lus > 0) donnees.append(morceau.data(), lus);
        // The limit is checked after each append, so the block can exceed limite by up to one
        // piece before false is returned.
        if (donnees.getSize() > limite) return false;
        // A short read means end of input or an error, and ferror tells which.
        if (lus < morceau.size()) return std::ferror(stdin) == 0;
    }
}

bool copieVers(const juce::File& fichier, std::ostream& out)
{
    juce::FileInputStream in(fichier);
    if (!in.openedOk()) return false;
    std::vector<char> morceau(65536);
    while (!in.isExhausted())
    {
        const int lus = in.read(morceau.data(), (int)morceau.size());
        if (lus <= 0) break;
        out.write(morceau.data(), lus);
        if (!out) return false;
    }
    out.flush();
    return (bool)out;
}

FichierDePassage::FichierDePassage()
{
    // Registered as a file (false), so the handler unlinks it rather than removing a folder.
    retiensAEffacer(fichier(), false);
}

FichierDePassage::~FichierDePassage()
{
    oublieAEffacer(fichier());
}

} // namespace ulvex::cli
