/*
 * Plays a Track on its own, with parameter values held in atomics that the rig owns. Each cell and
 * assign pointer in params aims at these arrays, so set and setAssign change what the track reads
 * on its next render. The constructor fills the values, binds params, installs the machine,
 * prepares the track and sets 120 BPM, in that order. render splits the output into blocks of
 * blockSize.
 */
#pragma once

#include "engine/voix/Cells.h"
#include "engine/voix/Track.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace ulvex::test
{

// A Track with its own parameter values, played without a processor.
struct TrackRig
{
    explicit TrackRig(std::unique_ptr<Machine> machine, int machineIndex = 0, double rate = 48000.0,
                      int block = 512)
        : sampleRate(rate), blockSize(block)
    {
        for (int c = 0; c < kNumCells; ++c)
        {
            // Every cell starts from its fallback before the ones below are overridden.
            cellValues[(size_t)c] = cellFallback(c);
            params.cells[(size_t)c] = &cellValues[(size_t)c];
        }
        // Eight values, written into the cells from kCellAtk onward.
        const float defaults[] = {0, 0, 100, 64, 0, 100, 0, 0}; // AMP page
        for (int k = 0; k < 8; ++k)
            cellValues[(size_t)(kCellAtk + k)] = defaults[k];
        cellValues[kCellFdec] = 64;
        cellValues[kCellEqf] = 64;
        cellValues[7] = 64;
        for (int a = 0; a < kNumAssigns; ++a)
        {
            // Assigns 12 and above start at 1, the others at 0.
            assignValues[(size_t)a] = a >= 12 ? 1.0f : 0.0f;
            params.assigns[(size_t)a] = &assignValues[(size_t)a];
        }
        params.lev = &lev;
        params.port = &cellValues[kCellPort];
        // The bound pointers aim at this object's members. Its atomic members make the rig
        // non-copyable, so no copy can be left pointing at another rig.
        track.bind(params);
        track.installMachine(std::move(machine), machineIndex);
        track.prepare(rate, block);
        track.setTempo(120.0f);
    }

    void set(int cell, float v) { cellValues[(size_t)cell] = v; }
    void setAssign(int index, float v) { assignValues[(size_t)index] = v; }

    // Renders `seconds` of stereo output in blocks.
    void render(double seconds, std::vector<float>& left, std::vector<float>& right)
    {
        // Truncates the length. For example, 0.3013 s at 48 kHz gives 14462 samples.
        const int total = (int)(seconds * sampleRate);
        left.assign((size_t)total, 0.0f);
        right.assign((size_t)total, 0.0f);
        for (int i = 0; i < total; i += blockSize)
        {
            // The last block holds what remains, so it may be shorter than blockSize.
            const int n = std::min(blockSize, total - i);
            track.render(left.data() + i, right.data() + i, n);
        }
    }
    std::vector<float> renderLeft(double seconds)
    {
        std::vector<float> l, r;
        render(seconds, l, r);
        return l;
    }

    std::array<std::atomic<float>, kNumCells> cellValues{};
    std::array<std::atomic<float>, kNumAssigns> assignValues{};
    std::atomic<float> lev{100.0f};
    TrackParams params;
    Track track;
    double sampleRate;
    int blockSize;
};

} // namespace ulvex::test
