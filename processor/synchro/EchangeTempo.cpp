#include "EchangeTempo.h"

#include <algorithm>
#include <cmath>

namespace ulvex
{

EchangeTempo::Action EchangeTempo::pas(double c, double a, int pairs)
{
    Action action;
    if (grace > 0)
    {
        --grace;
        if (pairs == 0)
        {
            if (grace > 0) return action;
            action.pousse = c; // nobody answered: the group takes our tempo
            dernierPousse = c;
            return action;
        }
        grace = 0; // peers found: their tempo is adopted below
    }
    const double p = std::clamp(a, 20.0, 300.0);
    if (!dernierPousse)
    {
        // Joining a session: its tempo, once heard, becomes ours; ours is never pushed first.
        if (a <= 0.0) return action;
        if (std::abs(p - c) > kEcart) action.pose = p;
        dernierPousse = p;
        return action;
    }
    if (std::abs(c - *dernierPousse) > kEcart)
        action.pousse = c; // the user moved the tempo
    else if (a > 0.0 && std::abs(p - c) > kEcart)
        action.pose = p; // another member moved it
    dernierPousse = action.pose.value_or(c);
    return action;
}

} // namespace ulvex
