// Feeds arbitrary bytes to the readers of outside files other than state documents; the first byte
// chooses which (mod 4): a sound element applied to a track, a preset pack imported into fresh
// folders, a MIDI learn or profile document, a shortcut file. Nothing may crash or hang, every
// parameter stays within its range, an import writes nothing outside its presets and samples
// folders, and the bindings read keep their rules (controllers 0..127, one slot per control name,
// one key per control and one control per key).
#include "pelmar/contenu/ImportPresets.h"
#include "ProcesseurFuzz.h"

#include <cmath>
#include <set>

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

void liensDepuis(const uint8_t* data, size_t size)
{
    auto& p = *harness().processor;
    const auto xml = xmlDepuisTexte(data, size);
    if (xml == nullptr) return;
    p.appliqueLiensMidiXml(*xml);
    const auto l = p.liensMidi();
    for (int cc : l.controleurs)
        if (cc < -1 || cc > 127) __builtin_trap();
    std::set<juce::String> noms;
    for (const auto& n : l.noms)
        if (n.isNotEmpty() && !noms.insert(n).second) __builtin_trap();
}

void raccourcisDepuis(const uint8_t* data, size_t size)
{
    const auto xml = xmlDepuisTexte(data, size);
    if (xml == nullptr) return;
    TableRaccourcis table;
    table.depuisXml(*xml);
    std::set<int> codes;
    std::set<juce::String> controles;
    for (const auto& l : table.liens())
    {
        if (l.code == 0 || l.controle.isEmpty()) continue;
        if (!codes.insert(l.code).second || !controles.insert(l.controle).second) __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    switch (data[0] % 4)
    {
    case 0:
        sonDepuis(data + 1, size - 1, (data[0] >> 2) % kNumTracks);
        break;
    case 1:
        paquetDepuis(data + 1, size - 1);
        break;
    case 2:
        liensDepuis(data + 1, size - 1);
        break;
    default:
        raccourcisDepuis(data + 1, size - 1);
    }
    return 0;
}
