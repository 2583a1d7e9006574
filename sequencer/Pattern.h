#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace ulvex::seq
{

constexpr int kMaxLocks = 32;
constexpr int kMaxSteps = 64;

// One parameter lock of a step.
struct Lock
{
    uint8_t cible = 0;   // page * 8 + cell, 0..55
    uint8_t ref = 255;   // bit 7 set: absolute; else the knob position * 127 when recorded
    float valeur = 0.0f; // normalised

    bool isRelative() const { return (ref & 0x80) == 0; }
};

// One step of one sequencer track.
struct Step
{
    bool on = false;
    uint8_t note = 60;
    uint8_t longueur = 1;
    float vel = 0.8f;
    int8_t micro = 0;
    bool amp = true;
    bool filtre = true;
    bool lfo = true;
    uint8_t prob = 100;
    uint8_t lockCount = 0;
    std::array<Lock, kMaxLocks> locks{};
    bool mute = false;
    bool accent = false;
    bool slide = false;
    uint8_t ratch = 1;
    uint8_t cond = 0;
    bool trnOn = false;
    int8_t trn = 0;
};

static_assert(std::is_trivially_copyable_v<Step>);

} // namespace ulvex::seq
