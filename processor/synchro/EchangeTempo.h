#pragma once

#include <optional>

namespace ulvex
{

// The two-way tempo exchange between the tempo parameter and the Link group, one 30 ms service
// tick at a time. After switching on, a grace period of 60 ticks (about 1.8 s) waits for peers:
// peers found adopt the group's tempo, none found push ours. Nothing is pushed before the group
// has been heard or has had its chance to answer: joining a session never imposes our tempo.
struct EchangeTempo
{
    static constexpr int kGrace = 60;
    static constexpr double kEcart = 0.005; // bpm: smaller differences are the same tempo

    int grace = 0;
    std::optional<double> dernierPousse; // none until the group was heard or took ours

    struct Action
    {
        std::optional<double> pousse; // a tempo to ask of the group
        std::optional<double> pose;   // a tempo for the parameter, clamped to 20..300
    };
    void commence()
    {
        grace = kGrace;
        dernierPousse.reset();
    }
    void arrete()
    {
        grace = 0;
        dernierPousse.reset();
    }
    // c: the tempo parameter; a: the Link tempo last seen by the audio thread (0 for none).
    Action pas(double c, double a, int pairs);
};

} // namespace ulvex
