#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ulvex::cli
{

// A whole number, or with `decimales` a finite decimal ("-12", "0.5"), and nothing else:
// "1e9", "nan", "1-2-3", "12abc" and numbers of more than 15 digits are refused.
std::optional<double> nombreStrict(const juce::String& text, bool decimales);

// A whole number held in an int: values beyond the int range come out as the nearest end, so
// that the option's own range check refuses them instead of a wrapped value passing.
int entierBorne(double v);

} // namespace ulvex::cli
