#pragma once

#include "Pattern.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ulvex::seq
{

enum ArpMode : int
{
    kArpOff = 0,
    kArpKey,
    kArpSid,
    kArpAdd
};

// The running state of one track's arpeggiator (audio thread).
struct Arp
{
    static constexpr uint32_t kSeed = 0x2545F491u;

    std::array<uint8_t, 8> notes{};
    int count = 0;
    std::array<bool, 128> held{};
    bool anyHeld = false, started = false, firstNotePlayed = false;
    int position = 0;
    bool goingUp = true;
    int octave = 0;
    int rhythmPosition = 0;
    uint32_t random = kSeed;
    int sounding = -1;

    void restart()
    {
        position = 0;
        octave = 0;
        goingUp = true;
        rhythmPosition = 0;
        firstNotePlayed = false;
    }

    void noteOn(int note, int mode)
    {
        if (mode == kArpOff || note < 0 || note > 127) return;
        if (mode == kArpSid && !anyHeld)
        {
            count = 0;
            position = 0;
            octave = 0;
        }
        bool present = false;
        for (int i = 0; i < count; ++i)
            present = present || notes[(size_t)i] == note;
        if (!present && count < 8) notes[(size_t)count++] = (uint8_t)note;
        held[(size_t)note] = true;
        anyHeld = true;
        if (!started && count >= (mode == kArpSid ? 2 : 1))
        {
            restart();
            started = true;
        }
    }

    // The key is released. Returns the note that must now be silenced, or -1.
    int retire(int note, int mode)
    {
        if (note < 0 || note > 127) return -1;
        held[(size_t)note] = false;
        anyHeld = false;
        for (bool h : held)
            anyHeld = anyHeld || h;
        if (mode == kArpKey)
        {
            for (int i = 0; i < count; ++i)
                if (notes[(size_t)i] == note)
                {
                    for (int j = i; j + 1 < count; ++j)
                        notes[(size_t)j] = notes[(size_t)j + 1];
                    --count;
                    break;
                }
            if (position >= count) position = 0;
            if (count == 0) started = false;
        }
        else if (mode == kArpAdd && !anyHeld)
        {
            count = 0;
            started = false;
        }
        if ((count == 0 || !started) && sounding >= 0)
        {
            const int off = sounding;
            sounding = -1;
            return off;
        }
        return -1;
    }

    void clear() { *this = Arp{}; }

    // The next note of the figure; advances the position, the octave and the random state.
    int prochaineNote(const ArpSettings& settings);
    // Where the rhythm stands: the position this tick plays; the counter moves on.
    int prochainePositionRythme(const ArpSettings& settings);
};

// How many octaves the figure spans (1..4).
int octavesArp(const ArpSettings& settings);

} // namespace ulvex::seq
