// Parsing and formatting of the weapon menu's numbers.
#include "weapons/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace destruct {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Skips digits from `i`; returns how many there were.
size_t digits(const std::string& s, size_t& i) {
    size_t from = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    return i - from;
}

/// True when s[from, to) is sign? digits? ('.' digits?)? (e sign? digits)? with at least one mantissa digit.
bool wellFormed(const std::string& s, size_t from, size_t to) {
    std::string t = s.substr(from, to - from);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t mantissa = digits(t, i);
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits(t, i);
    }
    if (mantissa == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits(t, i) == 0) return false;
    }
    return i == t.size();
}

} // namespace

std::optional<float> parseDecimal(const std::string& text) {
    size_t from = 0, to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    if (!wellFormed(text, from, to)) return std::nullopt;
    // The shape is checked above, so strtod sees only a plain decimal (no hex, inf or nan forms).
    std::string number = text.substr(from, to - from);
    double d = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(d) || std::fabs(d) > double(3.4028234e38f)) return std::nullopt;
    return float(d);
}

float customValue(std::string typed) {
    std::replace(typed.begin(), typed.end(), ',', '.');
    return parseDecimal(typed).value_or(0.0f);
}

std::string plainDecimal(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

std::string tenthsText(float v) {
    if (!std::isfinite(v)) return "0.0";
    // Values that come out of the suggestion formulas carry float noise: 2.7 may arrive as 2.6999998.
    // A relative nudge far below one tenth keeps such a value from losing its digit when cut.
    double m = std::fabs(double(v)) * (1 + 1e-5);
    double whole = std::trunc(m);
    int digit = int(std::trunc(std::fmod(m * 10, 10.0)));
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    std::string sign = v < 0 && (whole != 0 || digit != 0) ? "-" : "";
    return sign + std::string(buf, r.ptr) + "." + std::to_string(digit);
}

} // namespace destruct
