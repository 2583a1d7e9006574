#pragma once

#include "engine/dsp/Ramp.h"
#include "engine/voix/Track.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace ulvex
{

// The six tracks, their routing into one another, mutes and solo, and the main mix.
class Kit
{
public:
    void bindKitLevel(std::atomic<float>* level) { kitLev = level; }
    void bindSource(int track, std::atomic<float>* src) { sources[(size_t)track] = src; }

    void prepare(double sampleRate, int maxBlock);
    void reset();
    bool anyActive() const;

    void render(float* outL, float* outR, int n) { render(outL, outR, n, nullptr, nullptr, 0); }
    void render(float* outL, float* outR, int n, float* const* sepL, float* const* sepR, int offset);

    // The FX input of a track as a track index, or -1.
    int sourceDe(int track) const;

    bool isSilenced(int track) const;

    std::array<Track, kNumTracks> tracks;
    std::array<std::atomic<uint8_t>, kNumTracks> muted{};
    std::atomic<uint8_t> muteMask{0};
    std::atomic<uint8_t> soloMask{0};

    int getMaxBlock() const { return maxBlock; }

private:
    float kitLevelTarget() const;
    // One stretch that never crosses a control point.
    void rendTranche(float* outL, float* outR, int n, float* const* sepL, float* const* sepR, int offset,
                     int jusquALaGrille, bool grille);
    void melange(float* outL, float* outR, int n, float* const* sepL, float* const* sepR, int offset,
                 const std::array<bool, kNumTracks>& consumed);
    bool toutEstMuet() const;
    // No track listens to another: every track can render up to its filters before any goes on.
    bool pistesIndependantes() const;
    std::array<bool, kNumTracks> sourcesEcoutees() const;
    bool enChaine() const;
    void rendParLesSources(int n, int jusquALaGrille, bool grille);
    void rendUne(int track, int source, int n, int jusquALaGrille, bool grille);
    void niveauALaGrille();
    void rendCoteACote(int n, int jusquALaGrille, bool grille);
    Track::AFiltrer commenceUne(int track, int source, int n, int jusquALaGrille, bool grille);
    void termineUne(int track, int n);
    void endortLesSilencieuses(int n);
    void traverseLeSilence(int n);

    std::atomic<float>* kitLev = nullptr;
    std::array<std::atomic<float>*, kNumTracks> sources{};
    std::array<std::vector<float>, kNumTracks> trackL, trackR;
    std::vector<float> mainL, mainR;
    // How many of a track's first samples are known to be zero (it was silent since they were).
    std::array<int, kNumTracks> zerosDevant{};
    std::array<bool, kNumTracks> endormies{}; // asleep through the present call
    int maxBlock = 0;
    double sampleRate = 48000.0;
    Ramp levelRamp;
    int phaseGrille = 0;     // samples since the last control point
    bool premierBloc = true; // the kit level starts where it stands
};

} // namespace ulvex
