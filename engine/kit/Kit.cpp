#include "engine/kit/Kit.h"

#include "engine/dsp/DspCommon.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

float Kit::kitLevelTarget() const
{
    if (kitLev == nullptr) return 1.0f;
    const float v = std::clamp(kitLev->load(std::memory_order_relaxed), 0.0f, 127.0f) * 0.01f;
    return v * v;
}

void Kit::prepare(double rate, int block)
{
    sampleRate = rate;
    maxBlock = std::max(1, block);
    for (int t = 0; t < kNumTracks; ++t)
    {
        trackL[(size_t)t].assign((size_t)maxBlock, 0.0f);
        trackR[(size_t)t].assign((size_t)maxBlock, 0.0f);
    }
    mainL.assign((size_t)maxBlock, 0.0f);
    mainR.assign((size_t)maxBlock, 0.0f);
    zerosDevant.fill(0);
    endormies.fill(false);
    levelRamp.length = (int)std::floor(0.02 * rate);
    levelRamp.target = kitLevelTarget();
    levelRamp.jumpToTarget();
    phaseGrille = 0;
    premierBloc = true;
    for (auto& t : tracks)
        t.prepare(rate, maxBlock);
}

void Kit::reset()
{
    for (auto& t : tracks)
        t.reset();
}

bool Kit::anyActive() const
{
    for (const auto& t : tracks)
        if (!t.envelopeIdle()) return true;
    return false;
}

bool Kit::toutEstMuet() const
{
    for (const auto& t : tracks)
        if (t.machine() != nullptr && !t.silencieuse()) return false;
    return true;
}

bool Kit::isSilenced(int t) const
{
    const auto bit = (uint8_t)(1u << t);
    const uint8_t solo = soloMask.load(std::memory_order_relaxed);
    return muted[(size_t)t].load(std::memory_order_relaxed) != 0 ||
           (muteMask.load(std::memory_order_relaxed) & bit) != 0 || (solo != 0 && (solo & bit) == 0);
}

int Kit::sourceDe(int track) const
{
    const auto* src = sources[(size_t)track];
    const int v = src ? (int)std::lround(src->load(std::memory_order_relaxed)) : 0;
    if (v == 0) return track - 1; // "Prev"; none for track 1
    if (v < 1 || v > 6 || v - 1 == track) return -1;
    return v - 1;
}

void Kit::rendUne(int t, int source, int n, int jusquALaGrille, bool grille)
{
    const Track::AFiltrer a = commenceUne(t, source, n, jusquALaGrille, grille);
    tracks[(size_t)t].filtre(a, n);
    termineUne(t, n);
}

// A track that sleeps through the call renders it at once and is left out of its stretches; its
// buffers stay at zero for whoever listens to it.
void Kit::endortLesSilencieuses(int n)
{
    for (int t = 0; t < kNumTracks; ++t)
    {
        auto& track = tracks[(size_t)t];
        endormies[(size_t)t] = track.dortToutLAppel();
        if (!endormies[(size_t)t]) continue;
        track.rendEndormie(n, phaseGrille);
        const int stretch = std::min(maxBlock, kBlocControle);
        if (zerosDevant[(size_t)t] >= stretch) continue;
        std::fill(trackL[(size_t)t].begin(), trackL[(size_t)t].begin() + stretch, 0.0f);
        std::fill(trackR[(size_t)t].begin(), trackR[(size_t)t].begin() + stretch, 0.0f);
        zerosDevant[(size_t)t] = stretch;
    }
}

// Every track sleeps through the call: nothing is added to the outputs (adding zeros would leave
// them as they are), and the kit's level takes its steps as it would.
void Kit::traverseLeSilence(int n)
{
    parTranches(n, phaseGrille,
                [this](int, int k, int, bool grille)
                {
                    if (grille) niveauALaGrille();
                    for (int j = 0; j < k && levelRamp.remaining > 0; ++j)
                        levelRamp.next();
                });
}

Track::AFiltrer Kit::commenceUne(int t, int source, int n, int jusquALaGrille, bool grille)
{
    if (endormies[(size_t)t]) return {};
    auto& l = trackL[(size_t)t];
    auto& r = trackR[(size_t)t];
    if (zerosDevant[(size_t)t] < n)
    {
        std::fill(l.begin(), l.begin() + n, 0.0f);
        std::fill(r.begin(), r.begin() + n, 0.0f);
    }
    auto& track = tracks[(size_t)t];
    if (source >= 0)
        track.setAudioInput(trackL[(size_t)source].data(), trackR[(size_t)source].data());
    else
        track.setAudioInput(nullptr, nullptr);
    float neighbour = 0.0f;
    if (t > 0 && tracks[(size_t)t - 1].currentNote() >= 0)
        neighbour = noteToHz(tracks[(size_t)t - 1].currentPitch());
    track.setNeighbourPitch(neighbour);
    return track.commence(l.data(), r.data(), n, jusquALaGrille, grille);
}

void Kit::termineUne(int t, int n)
{
    if (endormies[(size_t)t]) return;
    auto& l = trackL[(size_t)t];
    auto& r = trackR[(size_t)t];
    tracks[(size_t)t].termine(l.data(), r.data(), n);
    if (isSilenced(t))
    {
        // Still rendered so envelopes and delays advance; a listener to it hears silence.
        std::fill(l.begin(), l.begin() + n, 0.0f);
        std::fill(r.begin(), r.begin() + n, 0.0f);
    }
    // A silent track wrote nothing over the zeros it started from.
    auto& zeros = zerosDevant[(size_t)t];
    zeros = tracks[(size_t)t].silencieuse() ? std::max(zeros, n) : 0;
}

bool Kit::pistesIndependantes() const
{
    for (const auto& t : tracks)
    {
        const auto* m = t.machine();
        if (m != nullptr && (m->isEffect() || m->consommeSource())) return false;
    }
    return true;
}

// Each track in order up to its filters (a track reads the pitch of the one before it once that
// one has moved on), then all the filters side by side, then each track's rest.
void Kit::rendCoteACote(int n, int jusquALaGrille, bool grille)
{
    std::array<Filter*, 2 * kNumTracks> filtres{};
    std::array<float*, 2 * kNumTracks> signaux{};
    int nombre = 0;
    for (int k = 0; k < kNumTracks; ++k)
    {
        const Track::AFiltrer a = commenceUne(k, k - 1, n, jusquALaGrille, grille);
        for (int c = 0; c < a.nombre; ++c, ++nombre)
        {
            filtres[(size_t)nombre] = a.filtres[c];
            signaux[(size_t)nombre] = a.signaux[c];
        }
    }
    Filter::processLanes(filtres.data(), signaux.data(), nombre, n);
    for (int k = 0; k < kNumTracks; ++k)
        termineUne(k, n);
}

void Kit::render(float* outL, float* outR, int n, float* const* sepL, float* const* sepR, int offset)
{
    if (n < 1 || n > maxBlock) return;
    for (auto& track : tracks)
        track.nouveauBloc();
    endortLesSilencieuses(n);
    if (std::all_of(endormies.begin(), endormies.end(), [](bool e) { return e; }))
    {
        traverseLeSilence(n);
        return;
    }
    parTranches(
        n, phaseGrille,
        [&](int debut, int k, int jusquALaGrille, bool grille)
        { rendTranche(outL + debut, outR + debut, k, sepL, sepR, offset + debut, jusquALaGrille, grille); });
}

void Kit::rendTranche(float* outL, float* outR, int n, float* const* sepL, float* const* sepR, int offset,
                      int jusquALaGrille, bool grille)
{
    std::fill(mainL.begin(), mainL.begin() + n, 0.0f);
    std::fill(mainR.begin(), mainR.begin() + n, 0.0f);
    const std::array<bool, kNumTracks> consumed = sourcesEcoutees();
    if (pistesIndependantes())
        rendCoteACote(n, jusquALaGrille, grille);
    else if (enChaine())
        for (int k = 0; k < kNumTracks; ++k)
            rendUne(k, k - 1, n, jusquALaGrille, grille);
    else
        rendParLesSources(n, jusquALaGrille, grille);
    if (grille) niveauALaGrille();
    melange(outL, outR, n, sepL, sepR, offset, consumed);
}

// Track k when the machine after it consumes its sound: it is heard only through that one.
std::array<bool, kNumTracks> Kit::sourcesEcoutees() const
{
    std::array<bool, kNumTracks> consumed{};
    for (int k = 1; k < kNumTracks; ++k)
    {
        auto* m = tracks[(size_t)k].machine();
        consumed[(size_t)k - 1] = m != nullptr && m->consommeSource();
    }
    return consumed;
}

// Every effect listens to the track before it (its source knob at "Prev").
bool Kit::enChaine() const
{
    for (int k = 0; k < kNumTracks; ++k)
    {
        auto* m = tracks[(size_t)k].machine();
        const auto* src = sources[(size_t)k];
        if (m != nullptr && m->isEffect() && src != nullptr &&
            std::lround(src->load(std::memory_order_relaxed)) != 0)
            return false;
    }
    return true;
}

// The sources first, then each effect once the track it listens to has rendered.
void Kit::rendParLesSources(int n, int jusquALaGrille, bool grille)
{
    std::array<bool, kNumTracks> done{}, waiting{};
    for (int k = 0; k < kNumTracks; ++k)
    {
        auto* m = tracks[(size_t)k].machine();
        if (m != nullptr && m->isEffect())
        {
            waiting[(size_t)k] = true;
            continue;
        }
        rendUne(k, k > 0 && done[(size_t)k - 1] ? k - 1 : -1, n, jusquALaGrille, grille);
        done[(size_t)k] = true;
    }
    for (int pass = 0; pass < kNumTracks; ++pass)
        for (int k = 0; k < kNumTracks; ++k)
        {
            if (!waiting[(size_t)k]) continue;
            const int src = sourceDe(k);
            if (src < 0 || done[(size_t)src])
            {
                rendUne(k, src, n, jusquALaGrille, grille);
                done[(size_t)k] = true;
                waiting[(size_t)k] = false;
            }
        }
    // A cycle of effects: each hears nothing.
    for (int k = 0; k < kNumTracks; ++k)
        if (waiting[(size_t)k]) rendUne(k, -1, n, jusquALaGrille, grille);
}

void Kit::niveauALaGrille()
{
    const float target = kitLevelTarget();
    if (std::abs(target - levelRamp.target) > 1e-7f) levelRamp.setTarget(target);
    // Nothing sounds: the level stands at its knob for the next note.
    if (premierBloc || toutEstMuet()) levelRamp.jumpToTarget();
    premierBloc = false;
}

void Kit::melange(float* outL, float* outR, int n, float* const* sepL, float* const* sepR, int offset,
                  const std::array<bool, kNumTracks>& consumed)
{
    std::array<bool, kNumTracks> separate{};
    for (int k = 0; k < kNumTracks; ++k)
    {
        separate[(size_t)k] = sepL != nullptr && sepR != nullptr && sepL[k] != nullptr && sepR[k] != nullptr;
        // A silent track left its buffer at zero: nothing to add.
        if (consumed[(size_t)k] || separate[(size_t)k] || tracks[(size_t)k].silencieuse()) continue;
        const float* l = trackL[(size_t)k].data();
        const float* r = trackR[(size_t)k].data();
        for (int j = 0; j < n; ++j)
        {
            mainL[(size_t)j] += l[j];
            mainR[(size_t)j] += r[j];
        }
    }

    // A stretch never crosses a control point: its gains fit in one control block.
    std::array<float, kBlocControle> gains;
    for (int j = 0; j < n; ++j)
        gains[(size_t)j] = levelRamp.next();
    for (int j = 0; j < n; ++j)
    {
        outL[j] += mainL[(size_t)j] * gains[(size_t)j];
        outR[j] += mainR[(size_t)j] * gains[(size_t)j];
    }
    for (int k = 0; k < kNumTracks; ++k)
    {
        if (!separate[(size_t)k]) continue;
        const float* l = trackL[(size_t)k].data();
        const float* r = trackR[(size_t)k].data();
        float* sl = sepL[k] + offset;
        float* sr = sepR[k] + offset;
        for (int j = 0; j < n; ++j)
        {
            sl[j] += l[j] * gains[(size_t)j];
            sr[j] += r[j] * gains[(size_t)j];
        }
    }
}

} // namespace ulvex
