// Reading typed custom values and writing the menu's numbers.
#include "weapons/decimal_text.h"

#include <gtest/gtest.h>
#include <optional>

namespace destruct {
namespace {

// Pins the number text in both directions: strict parsing with an empty optional on failure, a
// lenient reading that turns failures into 0, and two ways of printing floats. The cases share no
// state. Parsing must use up the whole text apart from surrounding blanks, so 1e and 1.2.3 fail,
// and 1e40 fails because it exceeds the float range.
TEST(DecimalText, ParsesPlainDecimalsOnly) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {{"2.5", 2.5f},          {" -3e2 ", -300.0f},   {"+.5", 0.5f},
                          {"5.", 5.0f},           {"7", 7.0f},           {"1E-1", 0.1f},
                          {"", std::nullopt},     {"abc", std::nullopt}, {"1.2.3", std::nullopt},
                          {"2,5", std::nullopt},  {"inf", std::nullopt}, {"nan", std::nullopt},
                          {"0x10", std::nullopt}, {"1e", std::nullopt},  {"1e40", std::nullopt},
                          {"- 1", std::nullopt},  {".", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(parseDecimal(c.text), c.value) << '"' << c.text << '"';
}

// Commas become points before parsing, so 1,2,3 turns into 1.2.3 and fails, which gives 0.
TEST(DecimalText, CustomValuesReadCommasAsPointsAndTextThatDoesNotParseAsZero) {
    EXPECT_FLOAT_EQ(customValue("2,5"), 2.5f);
    EXPECT_FLOAT_EQ(customValue(" -1,25 "), -1.25f);
    EXPECT_EQ(customValue("lots"), 0);
    EXPECT_EQ(customValue("1,2,3"), 0);
}

TEST(DecimalText, PlainDecimalsHaveNoTrailingZerosAndNoExponent) {
    struct Case {
        float v;
        const char* text;
    };
    for (Case c : {Case{100, "100"}, Case{2.5f, "2.5"}, Case{0.2f, "0.2"}, Case{78.75f, "78.75"},
                   Case{-40, "-40"}, Case{1e7f, "10000000"}, Case{0.0001f, "0.0001"}})
        EXPECT_EQ(plainDecimal(c.v), c.text) << c.v;
}

TEST(DecimalText, TenthsCutTowardZero) {
    struct Case {
        float v;
        const char* text;
    };
    // 126.49 gives 126.4, so nothing is rounded up, yet 2.6999998, one float step below 2.7f,
    // still reads 2.7 and not 2.6.
    for (Case c : {Case{2.236f, "2.2"}, Case{0.3157f, "0.3"}, Case{2.7f, "2.7"}, Case{2.6999998f, "2.7"},
                   Case{2.05f, "2.0"}, Case{126.49f, "126.4"}, Case{0, "0.0"}, Case{-7.56f, "-7.5"}})
        EXPECT_EQ(tenthsText(c.v), c.text) << c.v;
}

} // namespace
} // namespace destruct
