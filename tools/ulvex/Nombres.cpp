#include "Nombres.h"

#include <climits>

namespace ulvex::cli
{

std::optional<double> nombreStrict(const juce::String& text, bool decimales)
{
    const auto t = text.trim();
    int chiffres = 0, points = 0;
    for (int i = 0; i < t.length(); ++i)
    {
        const auto c = t[i];
        if (c >= '0' && c <= '9')
            ++chiffres;
        else if (c == '.' && decimales)
            ++points;
        else if ((c == '-' || c == '+') && i == 0)
            continue;
        else
            return std::nullopt;
    }
    if (chiffres == 0 || chiffres > 15 || points > 1) return std::nullopt;
    return t.getDoubleValue();
}

int entierBorne(double v)
{
    if (v >= (double)INT_MAX) return INT_MAX;
    if (v <= (double)INT_MIN) return INT_MIN;
    return (int)v;
}

} // namespace ulvex::cli
