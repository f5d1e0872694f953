// Strict reading of URL-encoded form bodies.
#include "server/form.h"

#include <charconv>

namespace destruct::server {

namespace {

// Turns a URL-encoded body into a list of decoded name and value pairs, and refuses the whole body
// at the first malformed piece. Form::parse splits on "&" and "=", decodes each half with
// formDecode and passes it through fieldText, which relies on isUtf8. Callers then look fields up
// by name, and plainInt reads a number from a value's text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text that may stand in a field: UTF-8 without control characters, bar the line breaks and tab a
// pasted text may carry.
bool fieldText(std::string_view s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
    return isUtf8(s);
}

} // namespace

std::optional<std::string> formDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must be present: "%4" stops here, while "%41" goes on to give 4 * 16 + 1
            // = 65, "A".
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The least code point that needs each length, indexed by extra. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::optional<int> plainInt(std::string_view text) {
    // Eleven characters fit the longest value, "-2147483648".
    if (text.empty() || text.size() > 11) return std::nullopt;
    std::size_t digits = text[0] == '-' ? 1 : 0;
    if (digits == text.size()) return std::nullopt;
    // Refuses leading zeros such as "007" but lets a lone "0" through; "-0" also passes here and
    // is caught further down.
    if (text[digits] == '0' && text.size() > digits + 1) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // An overflow shows in ec, and trailing text as an end short of the last character.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (text == "-0") return std::nullopt;
    return v;
}

std::optional<Form> Form::parse(std::string_view body) {
    Form form;
    while (!body.empty()) {
        std::size_t amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        // Empty pieces are skipped, so "a=1&&b=2" gives two fields.
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        // Decoding follows splitting, so an escaped "&" or "=" stays inside its value; "a=b=c"
        // gives a the value "b=c".
        auto name = formDecode(pair.substr(0, eq));
        auto value = formDecode(pair.substr(eq + 1));
        if (!name || !value || !fieldText(*name) || !fieldText(*value)) return std::nullopt;
        form.fields_.emplace_back(std::move(*name), std::move(*value));
    }
    return form;
}

std::optional<std::string> Form::one(std::string_view name) const {
    const std::string* found = nullptr;
    for (const auto& [n, v] : fields_) {
        if (n != name) continue;
        if (found) return std::nullopt;
        found = &v;
    }
    if (!found) return std::nullopt;
    return *found;
}

// True for a repeated field as well, so together with one() a caller can tell a repeated field
// from a missing one.
bool Form::has(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.first == name) return true;
    return false;
}

} // namespace destruct::server
