/*
 * Parses option numbers with std::from_chars: the whole text must be one number. Out-of-range
 * results are mapped to zero or to the largest double. `entierBorne` then clamps such a double
 * into an int.
 */
#include "Nombres.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace ulvex::cli
{

std::optional<double> nombreStrict(const juce::String& text, bool decimales)
{
    std::string t = text.trim().toStdString();
    // Only one '+' is dropped, so "++3" still starts with '+' and is refused on the next line.
    if (!t.empty() && t[0] == '+') t.erase(0, 1); // the standard reader takes no plus sign
    if (t.empty() || t[0] == '+') return std::nullopt;
    double v = 0.0;
    const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // Trailing text such as "12abc" or "1-2-3" leaves `fin` short of the end.
    if (fin != t.data() + t.size()) return std::nullopt;
    if (erreur == std::errc::result_out_of_range)
    {
        // Beyond a double: tiny ones are zero, huge ones the largest of their sign.
        const bool grand = t.find_first_of("eE") == std::string::npos ||
                           t.find('-', t.find_first_of("eE")) == std::string::npos;
        if (!grand) return decimales ? std::optional<double>(0.0) : std::nullopt;
        return t[0] == '-' ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
    }
    // from_chars accepts "nan" and "inf"; isfinite refuses them here.
    if (erreur != std::errc() || !std::isfinite(v)) return std::nullopt;
    if (!decimales && std::floor(v) != v) return std::nullopt;
    return v;
}

// 3e9 gives INT_MAX and -3e9 gives INT_MIN. Values in range are truncated toward zero, which is
// exact for the whole numbers nombreStrict lets through.
int entierBorne(double v)
{
    if (v >= (double)INT_MAX) return INT_MAX;
    if (v <= (double)INT_MIN) return INT_MIN;
    return (int)v;
}

} // namespace ulvex::cli
