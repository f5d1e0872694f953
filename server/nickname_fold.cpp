// Nickname folding over ICU: normalisation, case folding and the spoof checker's skeleton.
#include "server/nickname_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <array>
#include <stdexcept>

namespace destruct::server {

namespace {

// Opened once; ICU's skeleton is safe to compute from many threads on one configured checker.
const USpoofChecker* checker() {
    // The first call opens the checker, and C++ makes other threads wait for it. If opening
    // throws, the static stays unset and the next call tries again.
    static USpoofChecker* sc = [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&status);
        if (U_FAILURE(status)) throw std::runtime_error("ICU's spoof checker cannot start");
        return c;
    }();
    return sc;
}

// Positions count UTF-16 units, but char32At and moveIndex32 go by whole code points, so a
// surrogate pair is never split.
icu::UnicodeString trimmed(const icu::UnicodeString& s) {
    int32_t begin = 0, end = s.length();
    while (begin < end && u_isUWhiteSpace(s.char32At(begin)))
        begin = s.moveIndex32(begin, 1);
    // `end` is exclusive, so the code point before it is examined. A text of white space alone has
    // begin == end by now and comes out empty.
    while (end > begin) {
        int32_t last = s.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(s.char32At(last))) break;
        end = last;
    }
    return icu::UnicodeString(s, begin, end - begin);
}

// Runs of one character count once, as the nickname rules count "aadmin".
std::u32string collapsed(const std::string& utf8) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
    std::u32string out;
    for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
        char32_t c = static_cast<char32_t>(s.char32At(i));
        // Compares with the last character kept, so only neighbours merge: "aabba" gives "aba".
        if (out.empty() || out.back() != c) out.push_back(c);
    }
    return out;
}

} // namespace

std::string foldNickname(std::string_view nickname) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString s = trimmed(icu::UnicodeString::fromUTF8(
        icu::StringPiece(nickname.data(), static_cast<int32_t>(nickname.size()))));
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU's NFKC data is missing");
    icu::UnicodeString normal = nfkc->normalize(s, status);
    normal.foldCase();
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(checker(), 0, normal, skeleton, &status);
    // ICU calls do nothing once status holds a failure, so this one check covers both normalize
    // and the skeleton.
    if (U_FAILURE(status)) throw std::runtime_error("ICU cannot fold a nickname");
    std::string out;
    skeleton.toUTF8String(out);
    return out;
}

std::string foldedProblem(std::string_view folded) {
    if (folded.empty()) return "Empty nickname";
    static const std::array<std::pair<std::string, std::u32string>, 2> banned = [] {
        std::array<std::pair<std::string, std::u32string>, 2> words;
        const char* plain[] = {"admin", "fuck"};
        // The words take the same path as nicknames because a skeleton can differ from its word:
        // ICU writes "m" as "rn". The plain spelling is kept for the message.
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = {plain[i], collapsed(foldNickname(plain[i]))};
        return words;
    }();
    std::u32string text = collapsed(std::string(folded));
    // A match anywhere counts, so a banned word inside a longer name is refused too.
    for (const auto& [word, skeleton] : banned)
        if (text.find(skeleton) != std::u32string::npos) return "Invalid word:" + word;
    return "";
}

} // namespace destruct::server
