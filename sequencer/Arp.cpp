/*
 * Steps one track's arpeggiator: picks notes from the held keys by direction, shifts them by
 * octave, and cycles through the rhythm's positions.
 */
#include "Arp.h"

namespace ulvex::seq
{

int octavesArp(const ArpSettings& settings)
{
    // Example: octaves 0 gives 1, 64 gives 2 and 127 gives 4.
    return (std::min<int>(settings.octaves, 127) * 1551) / 65536 + 1;
}

int Arp::prochainePositionRythme(const ArpSettings& settings)
{
    const int n = std::clamp<int>(settings.rlen, 1, 16);
    // Keeps p in 0..n-1 even if rlen shrank since the last tick.
    const int p = ((rhythmPosition % n) + n) % n;
    rhythmPosition = (p + 1) % n;
    return p;
}

int Arp::prochaineNote(const ArpSettings& settings)
{
    const int len = std::clamp(count, 1, (int)notes.size());
    if (count <= 0) return 60;
    // Removing keys can leave position past the end.
    position = std::clamp(position, 0, len - 1);

    std::array<uint8_t, 8> ascending = notes;
    std::sort(ascending.begin(), ascending.begin() + len);

    const int c = position;
    int picked = 0, octaveIndex = c;
    switch (settings.sens)
    {
    case 0: // TRUE: in the order the keys came
        picked = notes[(size_t)c];
        break;
    case 2: // DOWN
        picked = ascending[(size_t)(len - 1 - c)];
        break;
    case 4: // RND
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        octaveIndex = (int)(random % (uint32_t)len);
        picked = ascending[(size_t)octaveIndex];
        break;
    default: // UP, CYCL
        picked = ascending[(size_t)c];
        break;
    }

    // Sens 3 bounces: with three notes, positions run 0, 1, 2, 1, 0, 1.
    if (settings.sens == 3)
    {
        if (len > 1)
        {
            position += goingUp ? 1 : -1;
            if (position >= len - 1) goingUp = false;
            if (position <= 0) goingUp = true;
        }
    }
    else if (settings.sens != 4)
        position = (position + 1) % len;

    // The note plays in the octave held before this step moves it on.
    const int octaveNow = octave;
    const int s = settings.saut % len;
    // The octave moves on from the last saut+1 positions. Example: with four notes and saut 1,
    // that happens at indices 2 and 3.
    if (octaveIndex >= len - s - 1)
    {
        ++octave;
        if (octave >= octavesArp(settings)) octave = 0;
    }
    return std::clamp(picked + 12 * octaveNow, 0, 127);
}

} // namespace ulvex::seq
