// Nickname rules: length, allowed character kinds, no links, no banned words (runs of letters collapsed).
#include "workshop/nickname_rules.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <optional>
#include <vector>

namespace {

// Checked in this order; a word whose letters repeat could never match the collapsed text.
constexpr std::array<std::string_view, 2> kBannedWords = {"admin", "fuck"};
constexpr std::array<std::string_view, 3> kLinkMarks = {"http://", "www.", "https://"};

// Code points of `text`, or nothing when it is not UTF-8.
std::optional<std::vector<UChar32>> decode(std::string_view text) {
    std::vector<UChar32> out;
    int32_t i = 0;
    const auto n = static_cast<int32_t>(text.size());
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        if (c < 0) return std::nullopt;
        out.push_back(c);
    }
    return out;
}

std::string encode(const std::vector<UChar32>& cps) {
    std::string out;
    for (UChar32 c : cps) {
        char buf[U8_MAX_LENGTH];
        int32_t len = 0;
        U8_APPEND_UNSAFE(buf, len, c); // every code point here came out of the decoder
        out.append(buf, static_cast<std::size_t>(len));
    }
    return out;
}

// Letters, decimal digits, punctuation marks and separators, by Unicode general category.
bool allowedSymbol(UChar32 c) {
    const auto mask = U_MASK(u_charType(c));
    constexpr auto kAllowed = U_GC_L_MASK | U_GC_ND_MASK | U_GC_P_MASK | U_GC_Z_MASK;
    return (mask & kAllowed) != 0;
}

bool isWhite(UChar32 c) {
    return u_isUWhiteSpace(c) != 0;
}

// Trimmed, lower-cased, with every run of equal characters collapsed into one.
std::vector<UChar32> normalised(const std::vector<UChar32>& cps) {
    std::size_t first = 0, last = cps.size();
    while (first < last && isWhite(cps[first]))
        ++first;
    while (last > first && isWhite(cps[last - 1]))
        --last;
    std::vector<UChar32> out;
    for (std::size_t i = first; i < last; ++i)
        out.push_back(u_tolower(cps[i]));
    return out;
}

std::vector<UChar32> collapsed(const std::vector<UChar32>& cps) {
    std::vector<UChar32> out;
    for (UChar32 c : cps)
        if (out.empty() || out.back() != c) out.push_back(c);
    return out;
}

} // namespace

std::size_t textUnits(std::string_view text) {
    std::size_t units = 0;
    int32_t i = 0;
    const auto n = static_cast<int32_t>(text.size());
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(text.data(), i, n, c);
        units += c > 0xFFFF ? 2 : 1;
    }
    return units;
}

std::string nicknameProblem(std::string_view nick) {
    const std::size_t units = textUnits(nick);
    if (units < kShortestNickname) return "2+ symbols are rquired";
    if (units > kLongestNickname) return "Nick can have at most 64 symbols";
    const auto cps = decode(nick);
    if (!cps) return "Invalid symbol:\xEF\xBF\xBD"; // not UTF-8: name the replacement character
    for (UChar32 c : *cps)
        if (!allowedSymbol(c)) return "Invalid symbol:" + encode({c});
    const auto lower = normalised(*cps);
    const std::string lowerText = encode(lower);
    for (auto mark : kLinkMarks)
        if (lowerText.find(mark) != std::string::npos) return "Invalid link";
    const std::string plain = encode(collapsed(lower));
    for (auto word : kBannedWords)
        if (plain.find(word) != std::string::npos) return "Invalid word:" + std::string(word);
    return "";
}
