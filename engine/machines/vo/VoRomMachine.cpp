/*
 * VoRom plays up to four oscillator voices, plus a fifth and an octave carrier for each voice in
 * vocoder mode, shaped by a vowel position. controle runs once per control block: it aims the
 * voice pitches using a detune spread or chord ratios, picks the wavetable band that bounds the
 * highest partial, and fills the per-band vowel weights for CHOR and ROBO. process splits the host
 * block into chunks the size of work and sends each chunk to one of five renderers by MODE. It
 * then applies the crusher (skipped in TABL) and the chorus, and adds half the result to the
 * output. noteOn sets jumpPosition, and the first chunk clears it, so only a new note's first
 * chunk snaps its vowel and weights instead of gliding. prepare must come first, because it sizes
 * the buffers and designs the filter banks.
 */
#include "engine/machines/vo/VoRomMachine.h"

#include "engine/dsp/DspCommon.h"
#include "engine/machines/Rapports.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

namespace
{
// Below this note, CHOR and ROBO raise their gain; FORM scales its gain by sqrt(kLowNote/f) at
// every pitch.
constexpr float kLowNote = 207.6f;

// sin(phi + theta) for the chorus taps' three phase offsets, from one rotating phasor.
constexpr std::array<float, 3> kTapCos{1.0f, -0.5f, -0.5f};
constexpr std::array<float, 3> kTapSin{0.0f, 0.8660254f, -0.8660254f};

// This linearly interpolates a table of kLowSize points. The & wrap assumes kLowSize is a power of
// two, so the last point interpolates towards the first.
float lowResolution(const std::array<float, vorom::kLowSize>& w, float phase)
{
    const float x = phase * (float)vorom::kLowSize;
    const int i = std::min(vorom::kLowSize - 1, (int)x);
    const int j = (i + 1) & (vorom::kLowSize - 1);
    return w[(size_t)i] + (x - (float)i) * (w[(size_t)j] - w[(size_t)i]);
}

// Both waves are read at the same phase and mixed by frac.
float blend(const float* lower, const float* upper, float frac, float phase)
{
    const float a = vorom::readWave(lower, phase);
    return a + frac * (vorom::readWave(upper, phase) - a);
}

// The phasor is scaled back to unit length; a zero phasor restarts at 1+0i instead of dividing by
// zero.
void renormalise(float& re, float& im)
{
    const float m = std::sqrt(re * re + im * im);
    if (m > 0.0f)
    {
        re /= m;
        im /= m;
    }
    else
    {
        re = 1.0f;
        im = 0.0f;
    }
}
} // namespace

VoRom::VoRom()
{
    slots = {64, 0, 60, 44, 25, 0, 0, 64}; // as the catalogue opens it
}

void VoRom::prepare(double rate, int maxBlock)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    const double sr = sampleRate;
    (void)vorom::tables(); // built here, on the message thread, never on the audio thread

    // The chorus line is the next power of two of at least 20 ms plus 4 samples, which is 1024 at
    // 48 kHz, so indexes can wrap with a mask.
    int lineSize = 1;
    while (lineSize < (int)(0.02 * sr) + 4)
        lineSize <<= 1;
    chorusLine.assign((size_t)lineSize, 0.0f);
    work.assign((size_t)std::max(1, maxBlock), 0.0f);

    // These are one-pole coefficients with a 40 ms time constant for the vowel glide and a 12 ms
    // one for the vocoder envelopes.
    vowelCoef = (float)(1.0 - std::exp(-1000.0 / (40.0 * sr)));
    followCoef = (float)(1.0 - std::exp(-1000.0 / (12.0 * sr)));
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen bands are spaced logarithmically from 180 Hz to about 6.5 kHz; the stored
        // centres, used for vowel-weight lookup, are capped at 0.45 of the rate.
        bands.design(i, 180.0 * std::pow(36.11111, i / 15.0), sr, 8.64);
        bandCentres[(size_t)i] = (float)std::min(180.0 * std::pow(36.11111, i / 15.0), 0.45 * sr);
    }
    // The chorus LFOs turn at 0.6 Hz and 6.1 Hz.
    const double w1 = kTwoPi * 0.6 / sr, w2 = kTwoPi * 6.1 / sr;
    rot1Re = (float)std::cos(w1);
    rot1Im = (float)std::sin(w1);
    rot2Re = (float)std::cos(w2);
    rot2Im = (float)std::sin(w2);
    KnobMachine::prepare(rate, maxBlock);
}

void VoRom::resetState()
{
    resetTune();
    for (auto& v : voices)
        v.reset();
    for (auto& v : extra)
        v.reset();
    position = 0.0f;
    jumpPosition = true;
    // Starting at -1 makes the first noteOn land on step 0.
    sequencePosition = -1;
    lowpass6k = 0.0f;
    bands.clear();
    weights.fill(0.0f);
    for (auto& voice : grains)
        voice.fill(Grain{});
    sixteenthCount = stepCounter = 0;
    wseqFrom = wseqTo = 0.0f;
    wseqFade = 1.0f;
    analysis.clear();
    synthesis.clear();
    envelopes.fill(0.0f);
    // This forces the next vocoder block to redesign its bands.
    vocoderShift = kUndesigned;
    holdPhase = 0.0;
    held = 0.0f;
    std::fill(chorusLine.begin(), chorusLine.end(), 0.0f);
    chorusWrite = 0;
    chorusPas = 0;
    lfo1Re = lfo2Re = 1.0f;
    lfo1Im = lfo2Im = 0.0f;
}

int VoRom::mode() const
{
    return choiceIndexOf(slots[1], 6);
}

int VoRom::voiceCount() const
{
    // A chord overrides VOIC; otherwise the four VOIC choices give 1 to 4 voices.
    return chordCount > 0 ? chordCount : choiceIndexOf(slots[3], 4) + 1;
}

namespace
{
// VSEQ: OFF, or a cycle of 2..5 vowel steps.
int sequenceLength(float knob)
{
    const int c = choiceIndexOf(knob, 5);
    // Choice 0 is OFF and gives 0; choices 1..4 give cycles of 2..5 steps.
    return c == 0 ? 0 : c + 1;
}
} // namespace

float VoRom::targetPosition() const
{
    // The step counts only while VSEQ is on; the max guards the -1 held before the first note.
    const float step = sequenceLength(slots[6]) > 0 ? (float)std::max(0, sequencePosition) : 0.0f;
    return vorom::vowelPosition(slots[0], step);
}

void VoRom::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    jumpPosition = true;
    const int m = sequenceLength(slots[6]);
    // With VSEQ off, the step stays 0.
    sequencePosition = m > 0 ? (sequencePosition + 1) % m : 0;
}

void VoRom::setChord(const std::array<float, kMaxVoices>& ratios, int count)
{
    chordRatios = ratios;
    chordCount = std::clamp(count, 0, kMaxVoices);
}

void VoRom::setupVoices(int count, float f, int n)
{
    const float tune = tuneRatio(slots[7]);
    const float detune = knobUnit(slots[4]) * 60.0f;
    const bool vocoder = mode() == kVoco;
    auto aim = [&](BankOsc& o, float hz)
    {
        // A new note starts on its pitch rather than gliding from the last one.
        o.target((float)(hz / sampleRate), 1.0f, n, true, jumpPosition);
    };
    for (int k = 0; k < kMaxVoices; ++k)
    {
        // Dropped voices are reset along with their two vocoder carriers.
        if (k >= count)
        {
            voices[(size_t)k].reset();
            extra[(size_t)(2 * k)].reset();
            extra[(size_t)(2 * k + 1)].reset();
            continue;
        }
        const float ratio = chordCount > 0 ? chordRatios[(size_t)k] : 1.0f;
        // Without a chord, the cents spread evenly across ±D/2 for a detune of D; four voices sit
        // at -D/2, -D/6, +D/6 and +D/2.
        const float cents =
            (count > 1 && chordCount == 0) ? ((float)k / (float)(count - 1) - 0.5f) * detune : 0.0f;
        const float hz = f * ratio * std::exp2(cents / 1200.0f) * tune;
        aim(voices[(size_t)k], hz);
        if (vocoder)
        {
            // The carriers sit slightly off an exact fifth (1.4983) and octave (2.003).
            aim(extra[(size_t)(2 * k)], hz * 1.4983f);
            aim(extra[(size_t)(2 * k + 1)], hz * 2.003f);
        }
    }
}

void VoRom::followPosition(float target, int n)
{
    // This is the closed form of n per-sample one-pole steps, which moves the position as far as n
    // samples of glide would.
    if (jumpPosition)
        position = target;
    else
        position = target + (position - target) * std::pow(1.0f - vowelCoef, (float)n);
}

int VoRom::bandFor(int count, int n) const
{
    // The band that holds no partial above the highest voice reaches in this block.
    float highest = 0.0f;
    for (int k = 0; k < count; ++k)
        highest =
            std::max(highest, (voices[(size_t)k].inc + voices[(size_t)k].incStep * n) * (float)sampleRate);
    return vorom::bandFor(highest);
}

void VoRom::controle(int n)
{
    // Without a note nothing is aimed, and process also outputs nothing.
    if (freq <= 0.0f) return;
    n = std::max(n, 1);
    const int count = voiceCount();
    setupVoices(count, freq, n);
    band = bandFor(count, n);
    const int md = mode();
    // Only CHOR and ROBO use bandAims; TABL and FORM glide the position per sample in their
    // renderers.
    if (md == kChor || md == kRobo)
    {
        const float target = targetPosition();
        followPosition(target, n);
        // The band weights the vowel asks for, held for the control block.
        const auto pair = vorom::vowelPair(target);
        // The floor keeps every band faintly present, at 0.03 in ROBO and 0.05 in CHOR.
        const float floorWeight = md == kRobo ? 0.03f : 0.05f;
        for (int b = 0; b < 16; ++b)
        {
            const float centre = bandCentres[(size_t)b];
            const float lo = vorom::vowelWeight(pair.lower, centre);
            bandAims[(size_t)b] =
                lo + pair.frac * (vorom::vowelWeight(pair.upper, centre) - lo) + floorWeight;
        }
    }
}

void VoRom::process(float* out, int n)
{
    if (n <= 0 || freq <= 0.0f || work.empty()) return;
    const float f = freq;
    const int md = mode();
    for (int done = 0; done < n;)
    {
        const int m = std::min(n - done, (int)work.size());
        const int count = voiceCount();
        float* y = work.data();
        // The inputs are moved to this chunk's slice for renderVocoder, then restored so the next
        // chunk offsets from the block start again.
        const float* savedL = inputL;
        const float* savedR = inputR;
        if (inputL != nullptr) inputL += done;
        if (inputR != nullptr) inputR += done;
        switch (md)
        {
        case kTabl:
            renderTable(y, m, count);
            break;
        case kChor:
            renderFiltered(y, m, count, false, f);
            break;
        case kRobo:
            renderFiltered(y, m, count, true, f);
            break;
        case kForm:
            renderGrains(y, m, count, f);
            break;
        case kWseq:
            renderSequence(y, m, count);
            break;
        default:
            renderVocoder(y, m, count);
            break;
        }
        inputL = savedL;
        inputR = savedR;
        // TABL is excluded because GRIT already drives its own crushed path.
        if (md != kTabl && slots[2] > 0.0f) crush(y, m);
        if (slots[5] > 0.0f) chorus(y, m);
        for (int i = 0; i < m; ++i)
            out[done + i] += 0.5f * y[i];
        // Clearing this after the first chunk limits the snap to that chunk.
        jumpPosition = false;
        done += m;
    }
}

void VoRom::renderTable(float* y, int n, int count)
{
    const auto& tables = vorom::tables();
    // Scaling by 1/sqrt(count) keeps the level steadier as voices are added: four voices give 0.5.
    const float s = 1.0f / std::sqrt((float)count);
    const float grit = slots[2];
    // The grit mix reaches its full value at a quarter of the knob's travel.
    const float g = std::min(1.0f, 4.0f * knobUnit(grit));
    const float q = vorom::gritLevels(grit);
    // This is a one-pole lowpass coefficient at 6 kHz for the crushed path.
    const float lpCoef = (float)std::exp(-kTwoPi * 6000.0 / sampleRate);
    const float target = targetPosition();
    if (jumpPosition) position = target;

    for (int i = 0; i < n; ++i)
    {
        position += (target - position) * vowelCoef;
        const auto pair = vorom::vowelPair(position);
        const float* lower = tables.waveA(pair.lower, band);
        const float* upper = tables.waveA(pair.upper, band);
        float clean = 0.0f, low = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            auto& o = voices[(size_t)k];
            o.step();
            const float p = o.p();
            clean += o.amp * blend(lower, upper, pair.frac, p);
            if (g > 0.0f)
            {
                // The low-resolution tables are read only while grit is on.
                const float a = lowResolution(tables.low[(size_t)pair.lower], p);
                low += o.amp * (a + pair.frac * (lowResolution(tables.low[(size_t)pair.upper], p) - a));
            }
            o.advance();
        }
        float v = s * clean;
        if (g > 0.0f)
        {
            const float crushed = vorom::quantiseLevels(s * low, q);
            // The crushed signal is lowpassed before it is mixed in.
            lowpass6k = crushed + lpCoef * (lowpass6k - crushed);
            v = (1.0f - g) * v + g * lowpass6k;
        }
        y[i] = 0.7f * v;
    }
}

void VoRom::renderFiltered(float* y, int n, int count, bool robot, float f)
{
    const float s = 1.0f / std::sqrt((float)count);
    const auto& aim = bandAims;
    // A new note starts from the aimed weights instead of gliding to them.
    if (jumpPosition) weights = aim;
    float gain = robot ? 0.62f : 0.72f;
    // For example, an octave below kLowNote raises the gain by 2^0.6, about 1.52.
    if (f < kLowNote) gain *= std::pow(kLowNote / f, 0.6f);

    for (int i = 0; i < n; ++i)
    {
        float x = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            auto& o = voices[(size_t)k];
            o.step();
            const float p = o.p();
            float v = blepSaw(p, o.inc);
            // ROBO adds a 40% duty pulse to 0.6 of the saw.
            if (robot) v = 0.6f * v + blepPulse(p, 0.4f, o.inc);
            x += o.amp * v;
            o.advance();
        }
        bands.run(x * s, bandOut.data());
        float sum = 0.0f;
        for (int b = 0; b < 16; ++b)
        {
            weights[(size_t)b] += (aim[(size_t)b] - weights[(size_t)b]) * vowelCoef;
            sum += weights[(size_t)b] * bandOut[(size_t)b];
        }
        y[i] = sum * gain;
    }
}

// This restarts a voice's five grains as decaying complex oscillators with formant frequency,
// bandwidth and gain interpolated between two vowels. The per-sample decay d = exp(-π·bw/sr) is
// about 0.9935 for 100 Hz at 48 kHz, and the gain in dB becomes linear, so -6 dB gives about 0.5.
void VoRom::relanceFof(int voice)
{
    const auto pair = vorom::vowelPair(position);
    const double sr = sampleRate;
    for (int j = 0; j < 5; ++j)
    {
        const auto& a = vorom::kVowels5[(size_t)pair.lower][(size_t)j];
        const auto& b = vorom::kVowels5[(size_t)pair.upper][(size_t)j];
        // Formant frequencies are capped at 0.45 of the rate.
        const double hz = std::min((double)(a.hz + pair.frac * (b.hz - a.hz)), 0.45 * sr);
        const double bw = a.bw + pair.frac * (b.bw - a.bw);
        const double db = a.gain + pair.frac * (b.gain - a.gain);
        const double d = std::exp(-3.141592653589793 * bw / sr);
        const double w = kTwoPi * hz / sr;
        auto& g = grains[(size_t)voice][(size_t)j];
        g.re = 1.0f;
        g.im = 0.0f;
        g.rotRe = (float)(d * std::cos(w));
        g.rotIm = (float)(d * std::sin(w));
        g.amp = (float)std::pow(10.0, db / 20.0);
    }
}

void VoRom::renderGrains(float* y, int n, int count, float f)
{
    const float s = 1.0f / std::sqrt((float)count);
    // For example, a note two octaves above kLowNote halves this gain.
    const float gain = 0.47f * s * std::sqrt(kLowNote / f);
    const float target = targetPosition();
    if (jumpPosition) position = target;

    for (int i = 0; i < n; ++i)
    {
        position += (target - position) * vowelCoef;
        float sum = 0.0f;
        for (int k = 0; k < kMaxVoices; ++k)
        {
            if (k < count)
            {
                auto& o = voices[(size_t)k];
                o.step();
                // The phase is advanced by hand here; each wrap, once per period, restarts that
                // voice's grains. A voice with no increment never restarts them.
                if (o.inc > 0.0f)
                {
                    o.phase += o.inc;
                    if (o.phase >= 1.0)
                    {
                        o.phase -= std::floor(o.phase);
                        relanceFof(k);
                    }
                }
            }
            // A grain that is not restarted keeps ringing out, even from a voice just dropped.
            for (auto& g : grains[(size_t)k])
            {
                // The output is the imaginary part, a decaying sine that starts at zero.
                sum += g.amp * g.im;
                const float re = g.re * g.rotRe - g.im * g.rotIm;
                g.im = g.re * g.rotIm + g.im * g.rotRe;
                g.re = re;
            }
        }
        y[i] = sum * gain;
    }
}

void VoRom::renderSequence(float* y, int n, int count)
{
    const auto& tables = vorom::tables();
    const float s = 1.0f / std::sqrt((float)count);
    // A sixteenth at 120 bpm and 48 kHz is 6000 samples.
    const int sixteenth = std::max(1, (int)std::lround(sampleRate * 60.0 / (4.0 * tempo)));
    const int m = sequenceLength(slots[6]);
    auto stepTarget = [&](int counter)
    {
        // With VSEQ off, the steps follow the eight-entry kWseqMotif; otherwise they cycle 0..m-1.
        const int o = m == 0 ? vorom::kWseqMotif[(size_t)(counter % 8)] : counter % m;
        return vorom::vowelPosition(slots[0], (float)o);
    };
    // Vowel changes crossfade over 8 ms, which is 384 samples at 48 kHz.
    const float fadeStep = 1.0f / std::max(1.0f, (float)(0.008 * sampleRate));
    auto moveTo = [&](float t)
    {
        // An unchanged target does not restart the fade.
        if (t == wseqTo) return;
        wseqFrom = wseqTo;
        wseqTo = t;
        wseqFade = 0.0f;
    };
    if (jumpPosition)
    {
        // A new note restarts the sequence at step 0 with no fade.
        sixteenthCount = stepCounter = 0;
        wseqFrom = wseqTo = stepTarget(0);
        wseqFade = 1.0f;
    }
    else
        moveTo(stepTarget(stepCounter)); // the VOWL knob moved

    for (int i = 0; i < n; ++i)
    {
        if (sixteenthCount >= sixteenth)
        {
            sixteenthCount = 0;
            ++stepCounter;
            moveTo(stepTarget(stepCounter));
        }
        ++sixteenthCount;
        const auto to = vorom::vowelPair(wseqTo);
        const auto from = vorom::vowelPair(wseqFrom);
        const bool fading = wseqFade < 1.0f;
        float sum = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            auto& o = voices[(size_t)k];
            o.step();
            const float p = o.p();
            float v = blend(tables.waveB(to.lower, band), tables.waveB(to.upper, band), to.frac, p);
            if (fading)
            {
                const float old =
                    blend(tables.waveB(from.lower, band), tables.waveB(from.upper, band), from.frac, p);
                v = old + wseqFade * (v - old);
            }
            sum += o.amp * v;
            o.advance();
        }
        if (fading) wseqFade = std::min(1.0f, wseqFade + fadeStep);
        y[i] = 0.53f * s * sum;
    }
    // The reported position becomes the sequencer's current target vowel.
    position = wseqTo;
}

void VoRom::renderVocoder(float* y, int n, int count)
{
    const float s = 1.0f / std::sqrt((float)count);
    // VOWL shifts every vocoder band by -1 to almost +1 octave.
    const float shift = (slots[0] - 64.0f) / 64.0f;
    if (shift != vocoderShift)
    {
        vocoderShift = shift;
        for (int i = 0; i < kVocoderBands; ++i)
        {
            // Twenty bands are spaced logarithmically from 150 Hz to about 8 kHz before the shift.
            const double hz = 150.0 * std::pow(53.333, i / 19.0) * std::exp2((double)shift);
            analysis.design(i, hz, sampleRate, 11.52);
            synthesis.design(i, hz, sampleRate, 11.52);
        }
    }
    for (int i = 0; i < n; ++i)
    {
        float carrier = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            auto& o = voices[(size_t)k];
            auto& fifth = extra[(size_t)(2 * k)];
            auto& octave = extra[(size_t)(2 * k + 1)];
            o.step();
            fifth.step();
            octave.step();
            carrier += o.amp * blepSaw(o.p(), o.inc) + 0.7f * fifth.amp * blepSaw(fifth.p(), fifth.inc) +
                       0.5f * octave.amp * blepSaw(octave.p(), octave.inc);
            o.advance();
            fifth.advance();
            octave.advance();
        }
        float modulator = 0.0f;
        // The modulator is the mono average, and only when both inputs are connected; otherwise
        // the bands see silence.
        if (inputL != nullptr && inputR != nullptr) modulator = 0.5f * (inputL[i] + inputR[i]);
        analysis.run(modulator, analysisOut.data());
        synthesis.run(carrier * s, synthesisOut.data());
        float sum = 0.0f;
        for (int b = 0; b < kVocoderBands; ++b)
        {
            // Each band's envelope follows the rectified analysis output with the 12 ms
            // coefficient and scales the matching carrier band.
            envelopes[(size_t)b] += (std::abs(analysisOut[(size_t)b]) - envelopes[(size_t)b]) * followCoef;
            sum += envelopes[(size_t)b] * synthesisOut[(size_t)b];
        }
        y[i] = 8.0f * sum;
    }
}

void VoRom::crush(float* y, int n)
{
    const double sr = sampleRate;
    // The hold rate falls from the full sample rate at GRIT 0 to 8000 Hz at full grit; at 48 kHz,
    // full grit takes a new value every 6 samples.
    const double rate = (8000.0 + (sr - 8000.0) * (1.0 - knobUnit(slots[2]))) / sr;
    const float q = vorom::gritLevels(slots[2]);
    for (int i = 0; i < n; ++i)
    {
        holdPhase += rate;
        if (holdPhase >= 1.0)
        {
            holdPhase -= std::floor(holdPhase);
            held = vorom::quantiseLevels(y[i], q);
        }
        y[i] = held;
    }
}

void VoRom::chorus(float* y, int n)
{
    const float c = knobUnit(slots[5]);
    const int mask = (int)chorusLine.size() - 1;
    const float perMs = (float)(sampleRate / 1000.0);
    for (int i = 0; i < n; ++i)
    {
        // The write index advances first, so the newest sample sits at chorusWrite.
        chorusWrite = (chorusWrite + 1) & mask;
        chorusLine[(size_t)chorusWrite] = y[i];
        float taps = 0.0f;
        for (int t = 0; t < 3; ++t)
        {
            // The angle-addition rule gives each tap the LFO sine shifted by 0°, 120° or 240°.
            const float s1 = lfo1Im * kTapCos[(size_t)t] + lfo1Re * kTapSin[(size_t)t];
            const float s2 = lfo2Im * kTapCos[(size_t)t] + lfo2Re * kTapSin[(size_t)t];
            // The delay stays between 4.8 and 9.2 ms, inside the line of at least 20 ms.
            const float delay = (7.0f + 1.8f * s1 + 0.4f * s2) * perMs;
            float pos = (float)chorusWrite - delay;
            // A negative read position wraps by the line length.
            if (pos < 0.0f) pos += (float)(mask + 1);
            const int i0 = (int)pos;
            const float frac = pos - (float)i0;
            const float a = chorusLine[(size_t)(i0 & mask)];
            taps += a + frac * (chorusLine[(size_t)((i0 + 1) & mask)] - a);
        }
        // The wet signal is the average of the three taps.
        y[i] = (1.0f - c) * y[i] + c * taps / 3.0f;
        const float r1 = lfo1Re * rot1Re - lfo1Im * rot1Im;
        lfo1Im = lfo1Re * rot1Im + lfo1Im * rot1Re;
        lfo1Re = r1;
        const float r2 = lfo2Re * rot2Re - lfo2Im * rot2Im;
        lfo2Im = lfo2Re * rot2Im + lfo2Im * rot2Re;
        lfo2Re = r2;
        // Renormalising at every 32nd sample keeps the LFO phasors on the unit circle.
        if (++chorusPas == kChorusPasNormalise)
        {
            renormalise(lfo1Re, lfo1Im);
            renormalise(lfo2Re, lfo2Im);
            chorusPas = 0;
        }
    }
}

} // namespace ulvex
