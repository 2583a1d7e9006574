// Synthesises the ROM drum bank: 24 one-shot sounds at 32 kHz, 12-bit values (each sound
// peaking at exactly +-2047) as signed 16-bit little-endian samples, back to back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Every voice is evaluated at this rate; the end fade, the filter tuning and the phase steps all
// depend on it.
constexpr double kRate = 32000.0;
constexpr double kTwoPi = 6.283185307179586;

// An xorshift32 generator with a fixed nonzero seed, so every run and every new Noise yields the
// same sequence; a zero state would stay zero.
struct Noise
{
    uint32_t x = 0x1234567u;
    double next()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The top 24 bits divided by 2^23, less 1, spread the output over [-1, 1).
        return (double)(x >> 8) / 8388608.0 - 1.0;
    }
};

// A two-pole resonant band-pass / high-pass, enough to colour noise.
struct Svf
{
    double g, k, ic1 = 0, ic2 = 0;
    // g prewarps the cutoff as tan(pi * hz / kRate), so at 8000 Hz it is tan(pi/4) = 1. The cutoff
    // must stay below half the rate, where the tangent grows without bound. k is the damping, so a
    // higher q rings more.
    Svf(double hz, double q) : g(std::tan(3.141592653589793 * hz / kRate)), k(1.0 / q) {}
    void run(double x, double& lp, double& bp, double& hp)
    {
        // One trapezoidal step of a state-variable filter: ic1 and ic2 carry the two integrator
        // states from sample to sample, so each instance must be fed one continuous signal.
        const double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
    double band(double x)
    {
        double l, b, h;
        run(x, l, b, h);
        return b;
    }
    double high(double x)
    {
        double l, b, h;
        run(x, l, b, h);
        return h;
    }
};

double env(double t, double tau)
{
    // At t = tau the level is about 0.37; both values are in seconds.
    return std::exp(-t / tau);
}

using Voice = std::function<double(int n, double t)>;

std::vector<double> render(int length, const Voice& voice)
{
    std::vector<double> s((size_t)length);
    // Samples are asked for in order because voices keep phase, filter and noise state between
    // calls.
    for (int n = 0; n < length; ++n)
        s[(size_t)n] = voice(n, n / kRate);
    // A 1 ms fade at the end so no sound stops with a click.
    const int fade = std::min(length, 32);
    for (int i = 0; i < fade; ++i)
        s[(size_t)(length - 1 - i)] *= (double)i / fade;
    return s;
}

Voice kick(double top, double bottom, double sweep, double decay)
{
    // The phase is summed sample by sample because the pitch falls during the sound; it sits
    // behind a shared_ptr so the const lambda can advance it, and copies of the Voice step the
    // same phase.
    auto phase = std::make_shared<double>(0.0);
    return [=](int, double t)
    {
        // The pitch glides from top toward bottom with time constant sweep: BD1 starts at 160 Hz
        // and is near 52 Hz at 0.1 s (48 + 112 × e^-3.33).
        const double f = bottom + (top - bottom) * env(t, sweep);
        *phase += f / kRate;
        // A 0.4 step falling to zero over the first 2 ms adds the beater's attack.
        const double click = t < 0.002 ? (1.0 - t / 0.002) * 0.4 : 0.0;
        return std::sin(kTwoPi * *phase) * env(t, decay) + click;
    };
}

Voice tom(double top, double bottom, double decay)
{
    auto phase = std::make_shared<double>(0.0);
    return [=](int, double t)
    {
        // A fixed 40 ms glide, with a second harmonic at 0.2 for body.
        const double f = bottom + (top - bottom) * env(t, 0.04);
        *phase += f / kRate;
        return (std::sin(kTwoPi * *phase) + 0.2 * std::sin(2 * kTwoPi * *phase)) * env(t, decay);
    };
}

Voice snare(double tone, double toneDecay, double noiseDecay, double bright)
{
    auto noise = std::make_shared<Noise>();
    auto filter = std::make_shared<Svf>(bright, 0.7);
    return [=](int, double t)
    {
        // The body is the tone plus a partial at 1.5 times it that dies faster; the noise is
        // high-passed at bright.
        const double body = std::sin(kTwoPi * tone * t) * env(t, toneDecay) +
                            0.5 * std::sin(kTwoPi * tone * 1.5 * t) * env(t, toneDecay * 0.7);
        return 0.6 * body + filter->high(noise->next()) * env(t, noiseDecay);
    };
}

Voice hat(double decay, double cutoff)
{
    auto noise = std::make_shared<Noise>();
    auto filter = std::make_shared<Svf>(cutoff, 1.2);
    // Six square partials at inharmonic ratios give the metallic sheen.
    static constexpr double kRatios[6] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
    return [=](int, double t)
    {
        // Each partial is a square wave, the sign of a sine, at 205.3 Hz times its ratio, so metal
        // ranges from -6 to 6 before weighting.
        double metal = 0.0;
        for (double r : kRatios)
            metal += std::sin(kTwoPi * 205.3 * r * t) > 0.0 ? 1.0 : -1.0;
        return filter->high(0.6 * noise->next() + 0.1 * metal) * env(t, decay);
    };
}

Voice bell(std::vector<std::pair<double, double>> partials, double decay)
{
    return [=](int, double t)
    {
        double s = 0.0;
        for (const auto& [f, a] : partials)
            s += a * std::sin(kTwoPi * f * t) * env(t, decay / (1.0 + f / 4000.0));
        return s;
    };
}
} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2 and a write failure with 1.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ulvex_drumgen OUT.bin\n");
        return 2;
    }
    struct Sound
    {
        const char* name;
        int length;
        Voice voice;
    };
    // This generator and these filters are shared by the inline voices. Sounds render in list
    // order, so the noise each one draws depends on the sounds before it; reordering or
    // lengthening one changes the noise of later sounds.
    auto noise = std::make_shared<Noise>();
    auto clapFilter = std::make_shared<Svf>(1200.0, 1.5);
    auto rimFilter = std::make_shared<Svf>(2000.0, 3.0);
    auto cowFilter = std::make_shared<Svf>(900.0, 2.0);
    auto rideFilter = std::make_shared<Svf>(6000.0, 0.8);
    auto crashFilter = std::make_shared<Svf>(3500.0, 0.6);
    auto shakeFilter = std::make_shared<Svf>(5000.0, 1.0);
    auto maraFilter = std::make_shared<Svf>(7000.0, 1.0);
    auto snapFilter = std::make_shared<Svf>(2500.0, 1.2);
    // Lengths are in samples, so 12800 is 0.4 s at 32 kHz.
    const std::vector<Sound> sounds = {
        {"BD1", 12800, kick(160.0, 48.0, 0.03, 0.18)},
        {"SD1", 7040, snare(190.0, 0.05, 0.07, 1800.0)},
        {"TOM1", 11200, tom(140.0, 105.0, 0.16)},
        {"TOM2", 9600, tom(200.0, 150.0, 0.13)},
        {"BONG", 5760, tom(420.0, 390.0, 0.05)},
        {"CLAP", 10240,
         [=](int, double t)
         {
             // Three quick claps, then the room.
             const double burst = (std::fmod(t, 0.011) < 0.004 && t < 0.033) ? 1.0 : 0.0;
             // burst is on for the first 4 ms of every 11 ms until 33 ms, giving claps at 0, 11
             // and 22 ms; from 33 ms on, the band-passed noise decays with an 80 ms time constant.
             return clapFilter->band(noise->next()) *
                    (burst + env(std::max(0.0, t - 0.033), 0.08) * (t >= 0.033)) * 2.0;
         }},
        {"RIM", 2560,
         [=](int, double t)
         { return (std::sin(kTwoPi * 1700.0 * t) * 0.6 + rimFilter->band(noise->next())) * env(t, 0.008); }},
        {"COWB", 9600,
         [=](int, double t)
         {
             const double sq = (std::sin(kTwoPi * 540.0 * t) > 0 ? 1.0 : -1.0) +
                               (std::sin(kTwoPi * 800.0 * t) > 0 ? 1.0 : -1.0);
             return cowFilter->band(sq) * (0.7 * env(t, 0.03) + 0.3 * env(t, 0.12));
         }},
        {"CHH", 1600, hat(0.012, 7000.0)},
        {"OHH", 11200, hat(0.12, 6500.0)},
        {"RIDE", 28486,
         [=](int, double t)
         {
             double ping = 0.0;
             for (double f : {520.0, 742.0, 1310.0, 2891.0, 3700.0})
                 ping += std::sin(kTwoPi * f * t);
             // The last factor rises from 0 over about a millisecond, so the partials do not start
             // with a step.
             return (0.15 * ping * env(t, 0.5) + rideFilter->high(noise->next()) * 0.5 * env(t, 0.35)) *
                    (1.0 - std::exp(-t / 0.001));
         }},
        {"CRSH", 34267,
         [=](int, double t)
         { return crashFilter->high(noise->next()) * (0.6 * env(t, 0.25) + 0.4 * env(t, 0.7)); }},
        {"BD2", 11200, kick(120.0, 55.0, 0.05, 0.14)},
        {"SD2", 8000, snare(230.0, 0.04, 0.1, 2500.0)},
        {"TIMB", 8000, bell({{330.0, 1.0}, {660.0, 0.4}, {1050.0, 0.3}}, 0.09)},
        {"AGGO", 12800, bell({{910.0, 1.0}, {1365.0, 0.5}, {2730.0, 0.2}}, 0.12)},
        {"TIMP", 25600,
         [](int, double t)
         {
             // The pitch starts 4% high, about 95.7 Hz, and settles on 92 Hz.
             const double f = 92.0 * (1.0 + 0.04 * std::exp(-t / 0.05));
             return (std::sin(kTwoPi * f * t) + 0.4 * std::sin(kTwoPi * f * 1.5 * t) +
                     0.25 * std::sin(kTwoPi * f * 1.98 * t)) *
                    env(t, 0.45);
         }},
        {"SNAP", 3200, [=](int, double t) { return snapFilter->band(noise->next()) * env(t, 0.015) * 3.0; }},
        {"WOOD", 1466, [](int, double t) { return std::sin(kTwoPi * 1250.0 * t) * env(t, 0.012); }},
        {"TRIA", 31795, bell({{4200.0, 1.0}, {6350.0, 0.35}, {8870.0, 0.2}}, 0.9)},
        {"SHAK", 4480,
         [=](int, double t)
         {
             // A 40 ms linear rise, then a 30 ms decay.
             const double shape = t < 0.04 ? t / 0.04 : env(t - 0.04, 0.03);
             return shakeFilter->band(noise->next()) * shape * 2.0;
         }},
        {"MARA", 3200, [=](int, double t) { return maraFilter->high(noise->next()) * env(t, 0.02); }},
        {"WHIS", 14400,
         [](int, double t)
         {
             const double vib = 1.0 + 0.01 * std::sin(kTwoPi * 6.0 * t);
             // A 20 ms rise and, after 0.35 s, a 30 ms release; the vibrato above is 6 Hz and 1%
             // deep.
             const double shape = std::min(1.0, t / 0.02) * (t > 0.35 ? env(t - 0.35, 0.03) : 1.0);
             return std::sin(kTwoPi * 2300.0 * vib * t) * shape;
         }},
        {"BLIP", 3200,
         [](int, double t) { return (std::sin(kTwoPi * 1000.0 * t) > 0.0 ? 1.0 : -1.0) * env(t, 0.03); }},
    };

    std::vector<int16_t> data;
    for (const auto& s : sounds)
    {
        // Each sound is scaled by its own peak so its largest sample lands on ±2047; the clamp
        // keeps rounding inside the 12-bit range.
        const auto x = render(s.length, s.voice);
        double peak = 0.0;
        for (double v : x)
            peak = std::max(peak, std::abs(v));
        for (double v : x)
            data.push_back((int16_t)std::lround(std::clamp(v / peak * 2047.0, -2047.0, 2047.0)));
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr)
    {
        std::fprintf(stderr, "ulvex_drumgen: cannot write %s\n", argv[1]);
        return 1;
    }
    for (int16_t v : data)
    {
        // The low byte goes first and bytes are written one at a time, so the file is
        // little-endian whatever the host's byte order.
        const unsigned char bytes[2] = {(unsigned char)(v & 0xff), (unsigned char)((v >> 8) & 0xff)};
        std::fwrite(bytes, 1, 2, f);
    }
    // fclose flushes the buffer, so its result also reports a failed write of the buffered tail.
    return std::fclose(f) == 0 ? 0 : 1;
}
