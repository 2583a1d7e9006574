/*
 * Plays DpBbox's one-shot drums. A MIDI note picks a sound of the bank and an octave group. noteOn
 * arms playback from a start point, and process reads the sound by linear interpolation at a
 * pitch-scaled speed, adding it into out. processInsert then runs the stereo insert stage: the
 * Fdn4 reverb and a gate. prepare has to run first, because it sets the ROM bank when none was
 * given and sizes the reverb for the rate. ringing and pasMuets carry the reverb tail from one
 * call to the next. nomDuSon repeats setMidiNote's note mapping to label sounds.
 */
#include "engine/machines/dp/DrumMachine.h"

#include <cmath>

namespace ulvex
{

namespace dp
{
const char* romSoundName(int index);
}

void DpBbox::prepare(double rate, int maxBlock)
{
    if (banque == nullptr) banque = dp::banqueRom();
    reverb.prepare(rate > 0.0 ? rate : 48000.0);
    KnobMachine::prepare(rate, maxBlock);
    slots[0] = 64.0f; // PTCH centred
}

void DpBbox::resetState()
{
    playing = false;
    position = startPoint = retrigTimer = 0.0;
    retrigLeft = 0;
    reverb.clear();
    ringing = false;
    // pasMuets starts at its full count, so a just-cleared reverb counts as silent.
    pasMuets = reverb.tourComplet();
    gateTime = 0.0;
    gateGain = 1.0f;
}

void DpBbox::setMidiNote(int note)
{
    const int m = note - 48;
    // The groups are 24 notes wide, starting at note 48. Note 75 gives m = 27, group 1 and sound
    // 3. Note 30 gives m = -18, group -1 and sound 6. The sound index is always in [0, 23].
    group = (int)std::floor(m / 24.0);
    soundIndex = m - 24 * group;
}

void DpBbox::noteOn(float hz, float velocity)
{
    KnobMachine::noteOn(hz, velocity);
    const dp::SonBanque* sound = banque != nullptr && soundIndex < (int)banque->sounds.size()
                                     ? &banque->sounds[(size_t)soundIndex]
                                     : nullptr;
    const int length = sound != nullptr ? sound->length : 0;
    playing = true;
    // For example, a 10000-sample sound with slots[1] at 127 starts at sample 5000.
    startPoint = std::floor(length * slots[1] / 127.0 * 0.5); // at most the middle of the sound
    position = startPoint;
    retrigTimer = 0.0;
    gateGain = 1.0f;
    gateTime = 0.0;
    const int k = (int)(slots[4] + 0.5f);
    // Zero means no retrigger and -1 means unlimited. Otherwise the count is 16k/127 + 1: k = 64
    // gives 8 + 1 = 9 retriggers.
    retrigLeft = k < 1 ? 0 : (k >= 127 ? -1 : 16 * k / 127 + 1);
}

void DpBbox::process(float* out, int n)
{
    if (!playing || banque == nullptr || soundIndex >= (int)banque->sounds.size()) return;
    const auto& sound = banque->sounds[(size_t)soundIndex];
    if (sound.samples == nullptr || sound.length < 2) return;
    // c runs from -1 up to about 0.98, which is ±2 octaves. Each group adds 2 more octaves.
    const double c = slots[0] <= 0.0f ? -1.0 : (slots[0] - 64.0) / 64.0;
    // Example: group 0, PTCH at 64, and a 44100 Hz sound played at 48000 Hz gives a speed of
    // 0.91875.
    const double speed = std::exp2(2.0 * group + 2.0 * c) * (sound.sampleRate / sampleRate);
    const double retrigStep =
        1.0 / ((slots[5] <= 0.0f ? 0.0008 : 0.0008 * std::pow(625.0, slots[5] / 127.0)) * sampleRate);
    for (int i = 0; i < n && playing; ++i)
    {
        // The bound keeps p + 1 inside the sound for the interpolation. Once the end is reached,
        // playback stops only if no retriggers are left.
        if (position + 1.0 < sound.length)
        {
            const int p = (int)position;
            const float frac = (float)(position - p);
            out[i] += 0.5f * (sound.samples[p] + frac * (sound.samples[p + 1] - sound.samples[p]));
            position += speed;
        }
        else if (retrigLeft == 0)
            playing = false;
        // The timer keeps running after the sound has run out, so a pending retrigger can still
        // restart it from startPoint.
        if (retrigLeft != 0)
        {
            retrigTimer += retrigStep;
            if (retrigTimer >= 1.0)
            {
                retrigTimer -= 1.0;
                position = startPoint;
                if (retrigLeft > 0) --retrigLeft;
            }
        }
    }
}

void DpBbox::processInsert(float* left, float* right, int n)
{
    const float a = slots[2] / 127.0f;
    // Turning the amount to 0 while a tail still rings clears the reverb, so no stale tail comes
    // back when the amount is raised again.
    if (a <= 0.0f && ringing)
    {
        reverb.clear();
        ringing = false;
        pasMuets = reverb.tourComplet();
    }
    if (a > 0.0f)
    {
        const float d = slots[7] / 127.0f;
        // Feedback runs from 0.2 to 0.98 as slots[3] rises, and is scaled down by up to a quarter
        // as d rises. d also lowers the damping coefficient from 0.9 to 0.05, which darkens the
        // tail.
        const float feedback = (slots[3] / 127.0f * 0.78f + 0.2f) * (1.0f - 0.25f * d);
        const float damping = 0.9f - 0.85f * d;
        const int tour = reverb.tourComplet();
        for (int i = 0; i < n; ++i)
        {
            float t[4];
            const float entree = 0.5f * (left[i] + right[i]);
            reverb.next(entree, damping, feedback, t);
            const float plusFort =
                std::max(std::max(std::abs(t[0]), std::abs(t[1])),
                         std::max(std::max(std::abs(t[2]), std::abs(t[3])), std::abs(entree)));
            // Any audible tap or input resets the count. Silence counts up to the reverb's
            // tourComplet, and ringing ends once the count reaches it.
            pasMuets = plusFort > 1e-6f ? 0 : std::min(pasMuets + 1, tour);
            const float wl = 0.5f * (t[0] + t[2]), wr = 0.5f * (t[1] + t[3]);
            left[i] += a * wl;
            right[i] += a * wr;
        }
        ringing = pasMuets < tour;
    }
    if (slots[6] > 0.0f)
    {
        // The gate stays open for 0.02 s to 1.22 s after noteOn. It applies to the whole insert
        // output, dry signal included.
        const double length = slots[6] / 127.0 * 1.2 + 0.02;
        // Rate-corrected so that the smoothing takes the same time at any rate. At 48000 Hz,
        // follow is 0.0008.
        const float follow = 1.0f - (float)std::pow(0.9992, 48000.0 / sampleRate);
        for (int i = 0; i < n; ++i)
        {
            gateTime += 1.0 / sampleRate;
            gateGain += ((gateTime < length ? 1.0f : 0.0f) - gateGain) * follow;
            left[i] *= gateGain;
            right[i] *= gateGain;
        }
    }
}

juce::String DpBbox::nomDuSon(int note, const dp::Banque* bank)
{
    const int m = note - 48;
    // The same mapping as setMidiNote, so note 75 is labelled with sound 3 plus "+1".
    const int g = (int)std::floor(m / 24.0);
    const int index = m - 24 * g;
    juce::String name;
    if (bank == nullptr)
        name = dp::romSoundName(index);
    else
        name = index < (int)bank->sounds.size() ? bank->sounds[(size_t)index].name : juce::String("--");
    if (g > 0) name << "+" << g;
    if (g < 0) name << "-" << -g;
    return name;
}

} // namespace ulvex
