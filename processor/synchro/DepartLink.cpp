/*
 * Finds the Link beat where local play starts and counts beats from it, block by block.
 */
#include "DepartLink.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

double debutAligne(double b)
{
    const double barre = std::ceil(b / 4.0) * 4.0;
    // Example: b = 5.3 gives 8; b = 8.0 stays 8, so pressing play exactly on a bar line starts
    // there.
    return barre - b <= 1e-9 ? b : barre;
}

DepartLink::Position DepartLink::avance(double b, double tempo, bool localPlay, int numSamples,
                                        double sampleRate)
{
    if (!capture)
    {
        *this = {};
        capture = true;
    }
    if (!localPlay)
    {
        departConnu = demarre = false;
        return {};
    }
    if (!demarre)
    {
        if (!departConnu)
        {
            departBeat = debutAligne(b);
            departConnu = true;
        }
        const double longueur = numSamples * (tempo / 60.0) / std::max(sampleRate, 1.0);
        // The block that reaches departBeat starts play, so its beats can come out a little below
        // zero.
        if (b + longueur <= departBeat) return {};
        demarre = true;
    }
    return {true, b - departBeat};
}

} // namespace ulvex
