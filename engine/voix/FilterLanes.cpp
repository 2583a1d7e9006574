/*
 * Runs several filters side by side, four to a register, and lets a stereo voice's right filter
 * follow its left. processLanes cuts the list into groups of at most four. processFour loads each
 * filter's stage memories, coefficients, envelope and drive into one lane each. Every sample it
 * steps all the envelopes, refreshes a lane's coefficients through that filter's own
 * updateCoefficients when the lane's counter reaches 0, and runs the four stages once for all
 * lanes. Afterwards it writes back the stages, envelope, attack flag and counter.
 */
#include "engine/voix/Filter.h"
#include "engine/dsp/SvfVoies.h"

namespace ulvex
{

void Filter::suit(const Filter& gauche)
{
    // `*this = gauche` also copies the left channel's stage memories, so the right channel's own
    // are saved here and put back after it.
    const SvfStage a = s1, b = s2, c = s3, d = s4;
    *this = gauche;
    s1 = a;
    s2 = b;
    s3 = c;
    s4 = d;
}

void Filter::processLanes(Filter* const* filtres, float* const* signaux, int nombre, int n)
{
    // Six filters, for example, run as a group of four and then a group of two.
    for (int premier = 0; premier < nombre; premier += 4)
        processFour(filtres + premier, signaux + premier, std::min(4, nombre - premier), n);
}

namespace
{
// What tick and drive keep per filter, one lane each. Unused lanes filter silence.
struct Conduite
{
    Voies envLevel{}, attackIncrement{}, decayFactor{}, driveGain = partout(1.0f), driveNorm = partout(1.0f);
    MasqueVoies attacking{}, counter{}, attenue{}, sature{};
    bool saturation = false;

    // stepEnvelope in every lane.
    void stepEnvelope()
    {
        const Voies monte = envLevel + attackIncrement;
        const MasqueVoies haut = monte >= 1.0f;
        // The same three cases as Filter::stepEnvelope: attack lanes climb and clamp at 1, the
        // others decay or drop to 0 below 1e-9.
        const Voies descend = choisit(envLevel > 1e-9f, envLevel * decayFactor, Voies{});
        envLevel = choisit(attacking, choisit(haut, partout(1.0f), monte), descend);
        attacking &= ~haut;
    }

    // drive in every lane.
    Voies drive(Voies v) const
    {
        Voies out = choisit(attenue, v * driveGain, v);
        // The tangent is only worked out when at least one lane saturates.
        if (saturation) out = choisit(sature, fastTanhVoies(driveGain * v) * driveNorm, out);
        return out;
    }
};
} // namespace

// Each lane steps its own envelope and refreshes its own coefficients as tick does; the four
// stages then run once for all the lanes.
void Filter::processFour(Filter* const* filtres, float* const* signaux, int nombre, int n)
{
    SvfStageVoies a, b, c, d;
    SvfCoeffsVoies k[4];
    Conduite q;
    auto poseCoeffs = [&k](int v, const Filter& f)
    {
        k[0].pose(v, f.hpCoarse);
        k[1].pose(v, f.hpRes);
        k[2].pose(v, f.lpCoarse);
        k[3].pose(v, f.lpRes);
    };
    for (int v = 0; v < nombre; ++v)
    {
        const Filter& f = *filtres[v];
        a.pose(v, f.s1);
        b.pose(v, f.s2);
        c.pose(v, f.s3);
        d.pose(v, f.s4);
        poseCoeffs(v, f);
        q.envLevel[v] = f.envLevel;
        q.attackIncrement[v] = f.attackIncrement;
        q.decayFactor[v] = f.decayFactor;
        // True is stored as -1 (all bits set), so `attacking &= ~haut` clears exactly the lanes
        // that reached the top.
        q.attacking[v] = f.attacking ? -1 : 0;
        q.counter[v] = f.counter;
        q.driveGain[v] = f.driveGain;
        q.driveNorm[v] = f.driveNorm;
        q.attenue[v] = f.driveMode < 0 ? -1 : 0;
        q.sature[v] = f.driveMode > 0 ? -1 : 0;
        q.saturation = q.saturation || f.driveMode > 0;
    }
    for (int i = 0; i < n; ++i)
    {
        q.stepEnvelope();
        const MasqueVoies refresh = q.counter == 0;
        // Each filter keeps its own counter, so the lanes need not refresh on the same sample.
        if (uneDesQuatre(refresh))
            for (int v = 0; v < nombre; ++v)
                if (refresh[v])
                {
                    Filter& f = *filtres[v];
                    // updateCoefficients reads envLevel, so the lane's current level goes back
                    // into the filter first.
                    f.envLevel = q.envLevel[v];
                    f.updateCoefficients();
                    poseCoeffs(v, f);
                }
        q.counter = (q.counter + 1) & 15;
        // Lanes past `nombre` stay at zero and filter silence.
        Voies x{};
        for (int v = 0; v < nombre; ++v)
            x[v] = signaux[v][i];
        Voies hp1, hp2, unused;
        a.process(q.drive(x), k[0], hp1);
        b.process(hp1, k[1], hp2);
        const Voies y = d.process(c.process(hp2, k[2], unused), k[3], unused);
        for (int v = 0; v < nombre; ++v)
            signaux[v][i] = y[v];
    }
    for (int v = 0; v < nombre; ++v)
    {
        Filter& f = *filtres[v];
        a.rend(v, f.s1);
        b.rend(v, f.s2);
        c.rend(v, f.s3);
        d.rend(v, f.s4);
        // The loop kept the envelope, attack flag and counter only in the lanes, so the filters
        // take them back here.
        f.envLevel = q.envLevel[v];
        f.attacking = q.attacking[v] != 0;
        f.counter = q.counter[v];
    }
}

} // namespace ulvex
