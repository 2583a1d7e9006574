// Feeds arbitrary bytes to the readers of outside files other than state documents: the first byte
// chooses a sound element (applied to a track) or a preset pack (imported into fresh folders).
// Nothing may crash or hang, every parameter stays within its range, and an import writes nothing
// outside its presets and samples folders.
#include "pelmar/contenu/ImportPresets.h"
#include "ProcesseurFuzz.h"

#include <cmath>

using namespace ulvex;

namespace
{
// The packs land in a folder of their own, removed when the run ends.
struct Harness : fuzz::ProcesseurFuzz
{
    juce::File racine = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("ulvex-fuzz-import", "", false);
    Harness() { racine.createDirectory(); }
    ~Harness() { racine.deleteRecursively(); }
};

Harness& harness()
{
    static Harness h;
    return h;
}

void sonDepuis(const uint8_t* data, size_t size, int track)
{
    auto& p = *harness().processor;
    const auto xml = xmlDepuisTexte(data, size); // as a sound file is read
    if (xml == nullptr) return;
    p.applySoundXml(track, *xml);
    for (auto* param : p.getParameters())
    {
        const float v = param->getValue();
        if (!std::isfinite(v) || v < 0.0f || v > 1.0f) __builtin_trap();
    }
}

void paquetDepuis(const uint8_t* data, size_t size)
{
    const auto& racine = harness().racine;
    const auto pack = racine.getChildFile("pack.zip");
    pack.replaceWithData(data, size);
    const auto presets = racine.getChildFile("Presets"), samples = racine.getChildFile("Samples");
    samples.createDirectory();
    pelmar::importerPresets(pack, presets, samples);
    // Only the pack and the two folders may be there; everything is cleared for the next input.
    for (const auto& f : racine.findChildFiles(juce::File::findFilesAndDirectories, false))
        if (f != pack && f != presets && f != samples) __builtin_trap();
    presets.deleteRecursively();
    samples.deleteRecursively();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (data[0] & 1)
        paquetDepuis(data + 1, size - 1);
    else
        sonDepuis(data + 1, size - 1, (data[0] >> 1) % kNumTracks);
    return 0;
}
