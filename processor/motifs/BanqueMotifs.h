#pragma once

#include "sequencer/Pattern.h"
#include "sequencer/SongPlayer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>

namespace ulvex
{

// The 128 stored patterns with the chain and the song, and where a switch between them stands.
// Message thread; the pattern that plays lives in the sequencer, and the bank's copy of the
// current pattern is brought up to date when it leaves.
struct BanqueMotifs
{
    std::array<seq::Pattern, seq::kNumPatterns> motifs{}; // held inline: the processor lives on the heap
    seq::Chain chain;
    seq::Song song;
    seq::SongPlayer player;

    // A chain or song switch asked for at a segment crossing and not yet landed.
    struct SongSwitch
    {
        bool pending = false;
        int from = -1, to = -1, targetLength = 1, segmentAtRequest = 0;
    };
    SongSwitch songSwitch;
    // A pattern change waiting for the playing pattern's end, or -1.
    int waitingIndex = -1;
    std::atomic<int> waitingShared{-1};
    int currentSongPattern = -1;
    int songLastSegment = 0;
    int chainPosition = 0, chainPending = -1, chainLastSegment = 0;
    bool chainAtTarget = false;

    // A bank that only reads documents (a private processor nobody edits) empties, before the
    // next read, only the patterns the last one filled (the upgrades leave an empty pattern
    // empty): 14 MB less to write per document.
    bool lecteurPrive = false;
    std::bitset<seq::kNumPatterns> remplis = std::bitset<seq::kNumPatterns>().set();
    void videAvantLecture()
    {
        for (int i = 0; i < seq::kNumPatterns; ++i)
            if (!lecteurPrive || remplis.test((size_t)i)) motifs[(size_t)i] = seq::Pattern{};
    }

    seq::Pattern& at(int index) { return motifs[(size_t)std::clamp(index, 0, seq::kNumPatterns - 1)]; }
    const seq::Pattern& at(int index) const
    {
        return motifs[(size_t)std::clamp(index, 0, seq::kNumPatterns - 1)];
    }
};

} // namespace ulvex
