// Corrects the LV2 descriptions the framework wrote into a bundle: lv2ttl BUNDLE_DIR.
#include "CorrigeTtl.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Reads the whole file, writes the corrected text to a .tmp file beside it and renames that over
// the original; a missing input returns false before anything is written.
bool corrige(const std::filesystem::path& fichier, std::string (*correction)(const std::string&))
{
    std::ifstream entree(fichier, std::ios::binary);
    if (!entree) return false;
    std::stringstream texte;
    texte << entree.rdbuf();
    // Written beside and renamed into place.
    const auto brouillon = fichier.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream sortie(brouillon, std::ios::binary | std::ios::trunc);
        sortie << correction(texte.str());
        if (!sortie.flush()) return false;
    }
    std::error_code e;
    std::filesystem::rename(brouillon, fichier, e);
    return !e;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ulvex_lv2ttl BUNDLE_DIR\n");
        return 2;
    }
    const std::filesystem::path bundle(argv[1]);
    using namespace ulvex::lv2ttl;
    // The && chain stops at the first failure, leaving the later files as they were.
    const bool ok = corrige(bundle / "dsp.ttl", corrigeDsp) && corrige(bundle / "ui.ttl", corrigeUi) &&
                    corrige(bundle / "manifest.ttl", corrigeManifeste);
    // Exits with 2 on wrong usage and with 1 if any file could not be corrected.
    if (!ok) std::fprintf(stderr, "ulvex_lv2ttl: could not correct the descriptions in %s\n", argv[1]);
    return ok ? 0 : 1;
}
