/*
 * Names the per-track parameter cells and converts their values. The cells are laid out in pages
 * of eight: the envelope and mix page from 8, the filter page from 16, the EQ and delay page from
 * 24, and three LFO pages from 32, 40 and 48. LfoField gives the offset within an LFO page.
 * Clamping, normalising and conversion back all branch on cellIsSigned, and cellFallback supplies
 * the values used when a cell's parameter is absent.
 */
#pragma once

#include "sequencer/Emplacements.h"

#include <algorithm>
#include <array>

namespace ulvex
{

enum CellIndex : int
{
    kCellP1 = 0,
    kCellAtk = 8,
    kCellHold,
    kCellDec,
    kCellRel,
    kCellDist,
    kCellVol,
    kCellPan,
    kCellPort,
    kCellBase = 16,
    kCellWdth,
    kCellHpq,
    kCellLpq,
    kCellFatk,
    kCellFdec,
    kCellBofs,
    kCellWofs,
    kCellEqf = 24,
    kCellEqg,
    kCellSrr,
    kCellDtim,
    kCellDsnd,
    kCellDfb,
    kCellDbas,
    kCellDwid,
    kCellLfo1 = 32,
    kCellLfo2 = 40,
    kCellLfo3 = 48
};

enum LfoField : int
{
    // Added to kCellLfo1, kCellLfo2 or kCellLfo3 to address one LFO's field.
    kLfoPage = 0,
    kLfoDest,
    kLfoTrig,
    kLfoWave,
    kLfoMult,
    kLfoSpd,
    kLfoIntl,
    kLfoDpth
};

// DIST, PAN, EQG and DSND run -64..63; every other cell 0..127.
constexpr bool cellIsSigned(int cell)
{
    return cell == kCellDist || cell == kCellPan || cell == kCellEqg || cell == kCellDsnd;
}

inline float clampCell(int cell, float v)
{
    return cellIsSigned(cell) ? std::clamp(v, -64.0f, 63.0f) : std::clamp(v, 0.0f, 127.0f);
}

inline float cellToNormalised(int cell, float v)
{
    // Example: PAN -64 gives 0 and 63 gives 1, while DTIM 64 gives about 0.504.
    return std::clamp((cellIsSigned(cell) ? v + 64.0f : v) / 127.0f, 0.0f, 1.0f);
}

inline float cellFromNormalised(int cell, float n)
{
    // The inverse of cellToNormalised, without its clamp. For a signed cell, n = 0.5 gives -0.5.
    return n * 127.0f - (cellIsSigned(cell) ? 64.0f : 0.0f);
}

// Value used when a cell's parameter is absent.
constexpr float cellFallback(int cell)
{
    // Five cells have nonzero fallbacks; every other cell falls back to 0.
    switch (cell)
    {
    case kCellVol:
        return 100.0f;
    case kCellWdth:
        return 127.0f;
    case kCellDtim:
        return 64.0f;
    case kCellDfb:
        return 40.0f;
    case kCellDwid:
        return 127.0f;
    default:
        return 0.0f;
    }
}

constexpr float kLevFallback = 100.0f;

inline constexpr std::array<const char*, 5> kLfoTrigNames{"FREE", "TRIG", "HOLD", "ONE", "HALF"};
inline constexpr std::array<const char*, 11> kLfoWaveNames{"TRI", "iTRI", "SAW", "iSAW", "SQR", "iSQR",
                                                           "EXP", "iEXP", "RMP", "iRMP", "RND"};
// The label at index m is the multiplier 2^m.
inline constexpr std::array<const char*, 12> kLfoMultNames{"1X",  "2X",   "4X",   "8X",   "16X",   "32X",
                                                           "64X", "128X", "256X", "512X", "1024X", "2048X"};

} // namespace ulvex
