#pragma once

#include "engine/machines/Machine.h"

#include <algorithm>
#include <array>

namespace ulvex
{

// The common frame of the pitched sources: eight knobs kept within 0..127, the note
// frequency and the active flag. prepare() stores the rate and resets.
class KnobMachine : public Machine
{
public:
    void prepare(double rate, int) override
    {
        sampleRate = rate > 0.0 ? rate : 48000.0;
        reset();
    }
    void reset() override
    {
        freq = 0.0f;
        active = false;
        resetState();
    }
    void setParam(int slot, float value) override
    {
        if (slot >= 0 && slot < 8) slots[(size_t)slot] = std::clamp(value, 0.0f, 127.0f);
    }
    void noteOn(float hz, float) override
    {
        freq = hz;
        active = true;
        nouvelleNote = true;
    }
    void noteOff() override { active = false; }
    void setPitch(float hz) override { freq = hz; }
    bool isActive() const override { return active; }

protected:
    // What a machine clears on reset beyond the frame: phases, filters, knobs that restart at 64
    // (most families put TUNE back to the centre, with resetTune()).
    virtual void resetState() {}

    void resetTune() { slots[7] = 64.0f; }

    double sampleRate = 48000.0;
    std::array<float, 8> slots{0, 0, 0, 0, 0, 0, 0, 64}; // TUNE starts centred
    float freq = 0.0f;
    bool active = false;
    // A note started since the last control point: glides start on its pitch, not from the last.
    bool nouvelleNote = false;
    bool prendNouvelleNote()
    {
        const bool n = nouvelleNote;
        nouvelleNote = false;
        return n;
    }
};

} // namespace ulvex
