// Feeds arbitrary bytes to the state readers: as a host state block and as XML text.
// Nothing may crash or hang, and every stored pattern must come out within its ranges.
#include "ProcesseurFuzz.h"

#include <cstring>

using namespace ulvex;

namespace
{
UlvexAudioProcessor& processor()
{
    static fuzz::ProcesseurFuzz harness;
    return *harness.processor;
}

void checkRanges(UlvexAudioProcessor& p)
{
    for (int i = 0; i < seq::kNumPatterns; ++i)
    {
        seq::Pattern clamped = p.storedPattern(i);
        seq::clampPattern(clamped);
        if (std::memcmp(&clamped, &p.storedPattern(i), sizeof(seq::Pattern)) != 0) __builtin_trap();
    }
    auto& song = p.getSong();
    if (song.count < 1 || song.count > seq::kSongRows) __builtin_trap();
    for (const auto& row : song.rows)
    {
        seq::SongRow r = row;
        seq::clampSongRow(r);
        if (std::memcmp(&r, &row, sizeof(r)) != 0) __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& p = processor();
    p.setStateInformation(data, (int)size);
    checkRanges(p);
    if (auto xml = xmlDepuisTexte(data, size))
    {
        p.applyStateXml(*xml, false);
        checkRanges(p);
    }
    return 0;
}
