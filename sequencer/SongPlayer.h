#pragma once

#include "Pattern.h"

#include <array>

namespace ulvex::seq
{

// Walks a song row by row: repeats, loops (nested up to 8), jumps, halts and the end.
struct SongPlayer
{
    static constexpr int kMaxLoops = 8;
    static constexpr int kMaxVisits = 400;

    int row = 0;
    int repeats = -1; // -1: the row has not started
    int depth = 0;
    std::array<int, kMaxLoops> loopRows{}, loopCounts{};
    bool ended = false, halted = false;

    void reset() { *this = SongPlayer{}; }

    // The pattern of the row now playing, following jump rows; -1 at the end or a halt.
    int patternForRow(const Song& song)
    {
        if (ended || halted) return -1;
        for (int visits = 0; visits < kMaxVisits; ++visits)
        {
            if (row < 0 || row >= song.count) break;
            const auto& r = song.rows[(size_t)row];
            if (r.motif >= 0)
            {
                if (repeats < 0) repeats = std::max<int>(1, r.tours);
                return r.motif;
            }
            if (r.motif == -2) break;
            moveBy(song, r);
            if (halted) return -1;
        }
        ended = true;
        return -1;
    }

    // One segment has played.
    void advance()
    {
        if (repeats >= 1)
        {
            if (repeats == 1)
                next();
            else
                --repeats;
        }
        else
            next();
    }

private:
    void next()
    {
        ++row;
        repeats = -1;
    }

    void moveBy(const Song&, const SongRow& r)
    {
        const int target = r.cible;
        repeats = -1;
        if (target > row)
        {
            row = target; // JUMP
            return;
        }
        if (target == row)
        {
            halted = true; // HALT
            return;
        }
        if (r.tours == 0)
        {
            row = target; // LOOP forever
            return;
        }
        if (depth > 0 && loopRows[(size_t)depth - 1] == row)
        {
            if (loopCounts[(size_t)depth - 1]-- <= 1)
            {
                --depth;
                ++row;
            }
            else
                row = target;
            return;
        }
        if (r.tours == 1 || depth >= kMaxLoops)
        {
            ++row;
            return;
        }
        loopRows[(size_t)depth] = row;
        loopCounts[(size_t)depth] = r.tours - 1;
        ++depth;
        row = target;
    }
};

} // namespace ulvex::seq
