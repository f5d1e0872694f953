// Reading the workshop's plain-text replies: fields split at a separator, whole numbers as the client reads
// them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace destruct {

/// Every field between separators, empty ones included ("a||b" is three fields; "" is one).
std::vector<std::string> splitReply(std::string_view text, char separator);
/// Server text the client may show as it is: UTF-8 without control characters, at most
/// `kLongestShownText` bytes. Anything else (binary garbage, a page of text) is never put on screen.
inline constexpr std::size_t kLongestShownText = 120;
bool shownText(std::string_view text);
/// A whole number in 32 bits: optional blanks around it, an optional sign, decimal digits; else nothing.
std::optional<int> wholeNumber(std::string_view text);

} // namespace destruct
