/*
 * Ramps a value linearly toward its target over `length` samples: setTarget plans the slope, next
 * takes one step per sample, and advance skips ahead by many; the last step lands exactly on the
 * target.
 */
#pragma once

namespace ulvex
{

// A linear ramp that restarts only when its target changes (20 ms in the voice chain).
struct Ramp
{
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0;
    int length = 0;

    void setTarget(float t)
    {
        if (t == target) return;
        target = t;
        if (length < 1)
        {
            jumpToTarget();
            return;
        }
        remaining = length;
        step = (target - current) / (float)length;
    }
    void jumpToTarget()
    {
        current = target;
        remaining = 0;
        step = 0.0f;
    }
    float next()
    {
        if (remaining > 0)
        {
            current += step;
            // Snapping on the last step removes the drift left by repeated float additions.
            if (--remaining == 0) current = target;
        }
        return current;
    }
    void advance(int n)
    {
        if (remaining <= 0) return;
        if (n >= remaining)
            jumpToTarget();
        else
        {
            current += step * (float)n;
            remaining -= n;
        }
    }
};

} // namespace ulvex
