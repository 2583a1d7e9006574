/*
 * A tempo-synced stereo echo. prepare sizes an interleaved 4.5 s line and must come first.
 * setBlock runs at each control point and works out send, mode, feedback, target time and filter
 * coefficients, reusing results whose knobs did not change. processBlock or advance then covers
 * the samples up to the next point: processBlock reads the interpolated tap, feeds it filtered
 * back with the input, and adds it to the output. advance only moves the write position and the
 * time glide. Counting how long the line has been written with zeros drives holdsSound and idle.
 */
#include "engine/voix/Delay.h"

namespace ulvex
{

double Delay::timeSamples(float dtim, float bpm, double sampleRate)
{
    // Tempos below 30 BPM use a 2 s beat, and tempos above 300 are capped. Example: at 120 BPM a
    // DTIM of 64 gives 0.5 s, or 24000 samples at 48 kHz.
    const double beat = bpm < 30.0f ? 2.0 : 60.0 / std::min(bpm, 300.0f);
    return std::clamp(dtim, 0.0f, 127.0f) / 64.0 * beat * sampleRate;
}

void Delay::prepare(double rate)
{
    sampleRate = rate;
    coeffsBas = coeffsLargeur = -1.0f;
    dtimVu = std::numeric_limits<float>::quiet_NaN(); // the target depends on the rate
    // The longest time, 127/64 of a 2 s beat, is about 3.97 s, so it fits well inside the line.
    lineLength = (int)(4.5 * rate) + 4;
    line.assign(2 * (size_t)lineLength, 0.0f);
    // One-pole glide coefficient per sample, with a 150 ms time constant.
    smoothing = 1.0 - std::exp(-1.0 / (0.15 * rate));
    clear();
}

void Delay::clear()
{
    std::fill(line.begin(), line.end(), 0.0f);
    writePos = 0;
    for (auto* s : {&fbHpL, &fbLpL, &fbHpR, &fbLpR})
        s->reset();
    filtresRinces = false;
    wroteSound = false;
    writtenSinceSet = 0;
    // A cleared line counts as fully silent.
    silentCount = lineLength;
    jumpTime = true;
}

void Delay::setBlock(const Settings& s)
{
    // Any sound written since the last call restarts the silence count. Otherwise the samples
    // written are added, capped at the line length, at which point holdsSound turns false.
    if (wroteSound)
        silentCount = 0;
    else
        silentCount = std::min(lineLength, silentCount + writtenSinceSet);
    wroteSound = false;
    writtenSinceSet = 0;

    // The sign of DSND picks the mode (positive means ping-pong) and its size the send. -64 gives
    // 1.0 and 63 gives about 0.98.
    send = std::abs(s.dsnd) / 64.0f;
    pingPong = s.dsnd > 0.0f;
    // The NaN left by prepare never compares equal, so the first call always works out the target.
    if (s.dtim != dtimVu || s.bpm != bpmVu)
    {
        target = std::clamp(timeSamples(s.dtim, s.bpm, sampleRate), 1.0, (double)lineLength - 4.0);
        dtimVu = s.dtim;
        bpmVu = s.bpm;
    }
    // 64 is unity feedback, and higher values exceed 1; only the soft limit bounds the loop.
    feedback = std::clamp(s.dfb, 0.0f, 127.0f) / 64.0f;
    if (jumpTime)
    {
        time = target;
        jumpTime = false;
    }

    if (s.dbas != coeffsBas || s.dwid != coeffsLargeur)
    {
        // Worked out again only when the knobs move: control points come every few samples.
        coeffsBas = s.dbas;
        coeffsLargeur = s.dwid;
        // The high-pass corner is 20 Hz doubled every 8 DBAS steps, and DWID places the low-pass
        // that many eighth-octaves above it. Example: DBAS 64 gives 5120 Hz.
        const double hpHz = s.dbas <= 0.0f ? 20.0 : 20.0 * std::exp2(s.dbas / 8.0);
        const double lpHz = hpHz * (s.dwid <= 0.0f ? 1.0 : std::exp2(s.dwid / 8.0));
        hpCoeffs = svfCoeffs(svfGain(hpHz, sampleRate), 1.414f);
        lpCoeffs = svfCoeffs(svfGain(lpHz, sampleRate), 1.414f);
    }

    // With feedback at or above unity the echo never fades, so it is never flushed.
    flush = s.envelopeIdle && feedback < 1.0f;
    // Only the lines' processing moves the feedback filters: once flushed they stay so.
    if (flush && !filtresRinces)
    {
        for (auto* st : {&fbHpL, &fbLpL, &fbHpR, &fbLpR})
        {
            if (std::abs(st->ic1) < 1e-15f) st->ic1 = 0.0f;
            if (std::abs(st->ic2) < 1e-15f) st->ic2 = 0.0f;
        }
        filtresRinces = true;
    }
}

void Delay::advance(int n)
{
    if (lineLength <= 0) return;
    // The modulo is only needed when the jump wraps, and it is done in long so the sum cannot
    // overflow int.
    writePos = n < lineLength - writePos ? writePos + n : (int)((writePos + (long)n) % lineLength);
    writtenSinceSet += n;
    // The per-sample glide of processBlock applied n times in one step, without its final snap.
    if (time != target) time = target + (time - target) * std::pow(1.0 - smoothing, (double)n);
    if (time < 1.0) time = 1.0;
}

namespace
{
// The soft limit on what enters the lines, and the flush of the last traces of a dying echo.
// `nonNul` gathers the lanes that wrote sound.
inline Voies limite(Voies v, bool flushing, MasqueVoies& nonNul)
{
    // Lanes above magnitude 1 pass through tanh, so 2 becomes about 0.96, and smaller lanes are
    // untouched.
    const Voies taille = valeurAbsolue(v);
    const MasqueVoies grand = taille > 1.0f;
    if (unDesDeux(grand))
        for (int c = 0; c < 2; ++c)
            if (grand[c]) v[c] = std::tanh(v[c]);
    // A lane the limit took was above 1, so it is never below the flush threshold.
    if (flushing) v = annule(v, taille < 1e-15f);
    // Records the lanes that are still nonzero after the flush.
    nonNul |= v != 0.0f;
    return v;
}
} // namespace

void Delay::processBlock(float* l, float* r, int n)
{
    float* lignes = line.data();
    const int length = lineLength;
    const float fb = feedback, sendGain = send;
    const bool ping = pingPong, flushing = flush;
    // The two channels run as the lanes of one register.
    const SvfCoeffsVoies hc(hpCoeffs), lc(lpCoeffs);
    const Voies fbGain = canaux(fb, fb), sendCanaux = canaux(sendGain, sendGain);
    SvfStageVoies hp(fbHpL, fbHpR), lp(fbLpL, fbLpR);
    int w = writePos;
    double t = time;
    const double goal = target, glide = smoothing;
    MasqueVoies nonNul{};

    for (int k = 0; k < n; ++k)
    {
        // The same glide as advance, snapping to the goal once within 1e-6 samples.
        if (t != goal)
        {
            t += (goal - t) * glide;
            if (std::abs(goal - t) < 1e-6) t = goal;
            if (t < 1.0) t = 1.0;
        }
        // The tap sits t samples behind the write position, wrapped into the line.
        double pos = (double)w - t;
        if (pos < 0.0) pos += length;
        const int i = (int)pos;
        const float frac = (float)(pos - i);
        const int j = i + 1 >= length ? 0 : i + 1;
        const Voies avant = chargeCanaux(lignes + 2 * i);
        // Linear interpolation between the two neighbouring sample pairs.
        const Voies tap = avant + canaux(frac, frac) * (chargeCanaux(lignes + 2 * j) - avant);
        Voies back = canaux(0.0f, 0.0f);
        if (fb > 0.0f)
        {
            Voies high, unused;
            hp.process(tap, hc, high);
            // Feedback is the tap high-passed, then low-passed, then scaled.
            back = lp.process(high, lc, unused) * fbGain;
        }
        const float inL = l[k], inR = r[k];
        // In ping-pong, the mono input at -3 dB enters the right lane and each lane receives the
        // other's feedback, so echoes alternate sides. Otherwise each channel feeds itself.
        const Voies entre = ping ? canaux(back[1], (inL + inR) * sendGain * 0.70710677f + back[0])
                                 : sendCanaux * canaux(inL, inR) + back;
        rangeCanaux(lignes + 2 * w, limite(entre, flushing, nonNul));
        if (++w >= length) w = 0;
        // The dry input passes through unchanged, and the echo is added to it.
        l[k] = inL + tap[0];
        r[k] = inR + tap[1];
    }

    hp.rend(fbHpL, fbHpR);
    lp.rend(fbLpL, fbLpR);
    // Processing has moved the filter states, so setBlock must check them again before flushing.
    filtresRinces = false;
    writePos = w;
    time = t;
    // Feeds the silence accounting in setBlock.
    writtenSinceSet += n;
    wroteSound = wroteSound || unDesDeux(nonNul);
}

} // namespace ulvex
