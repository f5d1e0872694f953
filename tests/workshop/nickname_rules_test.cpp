// The nickname rules: lengths, character kinds, links and banned words, as the player reads them.
#include "workshop/nickname_rules.h"

#include <gtest/gtest.h>

namespace {

struct NickCase {
    const char* nick;
    const char* problem;
};

TEST(NicknameRules, RefusesWithTheMessageThePlayerReads) {
    const NickCase cases[] = {
        {"", "2+ symbols are rquired"},
        {"a", "2+ symbols are rquired"},
        {" a", ""},
        {"ab", ""},
        {"Joe Smith-2.0/%", ""},
        {"\xC3\xA9l\xC3\xA8ve", ""},      // letters outside ASCII
        {"\xD0\x9C\xD0\xB8\xD1\x80", ""}, // Cyrillic
        {"ab|cd", "Invalid symbol:|"},
        {"a+b", "Invalid symbol:+"},
        {"a$b=c", "Invalid symbol:$"},
        {"ab~", "Invalid symbol:~"},
        {"ab\tc", "Invalid symbol:\t"},
        {"ok\xF0\x9F\x98\x80", "Invalid symbol:\xF0\x9F\x98\x80"}, // emoji is a symbol
        {"ab\xFF", "Invalid symbol:\xEF\xBF\xBD"},                 // not UTF-8
        {"go to www.site", "Invalid link"},
        {"HTTPS://x", "Invalid link"},
        {"http://x", "Invalid link"},
        {"badminton", "Invalid word:admin"},
        {"ADMIN", "Invalid word:admin"},
        {"aadmiin", "Invalid word:admin"},
        {"  AdMmIn  ", "Invalid word:admin"},
        {"ffuuck", "Invalid word:fuck"},
        {"adm in", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nicknameProblem(c.nick), c.problem) << "nickname \"" << c.nick << "\"";
}

TEST(NicknameRules, CountsSixteenBitUnits) {
    EXPECT_EQ(textUnits(""), 0u);
    EXPECT_EQ(textUnits("abc"), 3u);
    EXPECT_EQ(textUnits("\xC3\xA9"), 1u);
    EXPECT_EQ(textUnits("\xF0\x9F\x98\x80"), 2u);
    // One character outside the Basic Multilingual Plane already meets the two-unit minimum length.
    EXPECT_NE(nicknameProblem("\xF0\x9F\x98\x80"), "2+ symbols are rquired");
    // At most 64 units, whatever their bytes: 64 Cyrillic letters pass, 33 letters outside the plane do not.
    std::string cyrillic, astral;
    for (int i = 0; i < 64; ++i)
        cyrillic += "\xD0\x96";
    for (int i = 0; i < 33; ++i)
        astral += "\xF0\x9D\x90\x80";
    EXPECT_EQ(nicknameProblem(cyrillic), "");
    EXPECT_EQ(nicknameProblem(cyrillic + "a"), "Nick can have at most 64 symbols");
    EXPECT_EQ(nicknameProblem(astral), "Nick can have at most 64 symbols");
}

} // namespace
