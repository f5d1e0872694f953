// Numbers as the weapon menu reads and writes them: typed custom values, plain decimals, one-decimal cuts.
#pragma once

#include <optional>
#include <string>

namespace destruct {

/// A decimal number with an optional sign, fraction after '.', exponent and blanks around; nothing else.
/// Empty when the text is not such a number or does not fit a finite float.
std::optional<float> parseDecimal(const std::string& text);

/// What a custom-value field means: every ',' read as '.', then parsed; text that does not parse is 0.
float customValue(std::string typed);

/// The shortest plain decimal that reads back as `v`: '.' as the point, no exponent, no trailing zeros.
std::string plainDecimal(float v);

/// The whole part cut toward zero, '.', and the first decimal digit cut likewise ("2.236" -> "2.2").
std::string tenthsText(float v);

} // namespace destruct
