// Splitting replies and reading whole numbers the way the workshop client expects.
#include "workshop/reply_text.h"

#include <unicode/utf8.h>

#include <charconv>

namespace destruct {

// These stateless helpers turn reply text into fields, a yes or no on showing it, or an integer,
// and report unusable input through the return value.
std::vector<std::string> splitReply(std::string_view text, char separator) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        out.emplace_back(
            text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        // After a trailing separator this equals the text's length, where find and substr are
        // still valid, so "a|" gives "a" and "".
        from = at + 1;
    }
}

bool shownText(std::string_view text) {
    if (text.size() > kLongestShownText) return false;
    const auto n = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return false; // not UTF-8 (c < 0), or a control
    }
    return true;
}

std::optional<int> wholeNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand; the next check
    // then stops "+-5" from passing as -5.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests matter: "12x" parses but stops at the x, while 2147483648 consumes every digit
    // yet is out of range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace destruct
