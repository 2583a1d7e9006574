#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ulvex::cli
{

// A number as the standard library reads it, the whole text and nothing else: "-12", "0.5",
// "1e-1", "+3". Without `decimales` it must be whole ("1.5" is refused, "1e3" is 1000). "nan",
// "inf", "1-2-3" and "12abc" are refused; a number too large for a double comes out as the largest
// one of its sign, so that the option's own range check names the range.
std::optional<double> nombreStrict(const juce::String& text, bool decimales);

// A whole number held in an int: values beyond the int range come out as the nearest end, so
// that the option's own range check refuses them instead of a wrapped value passing.
int entierBorne(double v);

} // namespace ulvex::cli
