#pragma once

namespace ulvex
{

// Where the local transport starts on the Link timeline: on the next bar line (4 beats) at or
// after the beat where play was pressed, so every member's first step falls on the same bar.
struct DepartLink
{
    double departBeat = 0.0;
    bool departConnu = false, demarre = false, capture = false;

    struct Position
    {
        bool joue = false;
        double beats = 0.0; // since the bar-aligned start
    };
    // One captured block: b is the Link beat at the block's start, tempo the Link tempo.
    Position avance(double b, double tempo, bool localPlay, int numSamples, double sampleRate);
    // A block without capture: the next capture starts over.
    void interrompt() { capture = false; }
};

// The next multiple of 4 beats at or after b; b itself when that multiple is within 1e-9 of it.
double debutAligne(double b);

} // namespace ulvex
