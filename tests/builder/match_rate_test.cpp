// The workshop match rate: multiset matching of records, the piece-count window and the panel's text.
#include "builder/match_rate.h"

#include <gtest/gtest.h>

#include <string>

namespace destruct::test {
namespace {

using workshopmatch::CheckMapMatch;
using workshopmatch::rateText;
using workshopmatch::recordCount;

/// Record i: type i % 7 at a position unique to i, material and rotation varying.
std::string record(int i, int mat = 0) {
    return std::to_string(i % 7) + "/" + std::to_string(mat) + "/" + std::to_string(i * 10) + "/105/" +
           std::to_string(-i) + "/0/0/0/100|";
}

std::string map(int from, int to, const std::string& tail = "%0/98") {
    std::string s;
    for (int i = from; i < to; ++i)
        s += record(i);
    return s + tail;
}

TEST(MatchRate, IdenticalReorderedAndPartialMapsGiveTheShareOfTheLargerMap) {
    const std::string local = map(0, 100);
    std::string reversed;
    for (int i = 99; i >= 0; --i)
        reversed += record(i, 3); // material is not compared
    reversed += "%2/50";
    struct Case {
        const char* name;
        std::string oldmap;
        const char* shown;
    } cases[] = {
        {"identical", local, "100%"},
        {"reordered, other materials", reversed, "100%"},
        {"80 of the 100", map(0, 80), "80.00%"},
        {"80 of them and 20 others", map(0, 80) + map(500, 520), "80.00%"},
        {"nothing in common", map(1000, 1100), "0.00%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rateText(CheckMapMatch(local, c.oldmap)), c.shown) << c.name;
}

TEST(MatchRate, ADuplicateRecordMatchesAtMostAsOftenAsItOccurs) {
    const std::string a = record(1);
    // Local: the record twice; server: three times. Two match, over the server's three records.
    EXPECT_NEAR(CheckMapMatch(a + a + "%0/98", a + a + a + "%0/98"), 200.0f / 3, 1e-3);
    EXPECT_NEAR(CheckMapMatch(a + a + a + "%0/98", a + "%0/98"), 100.0f / 3, 1e-3);
}

TEST(MatchRate, PieceCountsTooFarApartAreAMismatch) {
    // 1000 records (1001 pieces): compared while the local piece count is within 1001 / 2 + 500.
    const std::string big = map(0, 1000);
    EXPECT_GT(CheckMapMatch(map(0, 2000), big), 0) << "difference 1000";
    EXPECT_EQ(CheckMapMatch(map(0, 2001), big), 0) << "difference 1001";
    // 9 records (10 pieces): 514 local records differ by 505, 515 by 506.
    const std::string small = map(0, 9);
    EXPECT_NEAR(CheckMapMatch(map(0, 514), small), 900.0f / 514, 1e-3);
    EXPECT_EQ(CheckMapMatch(map(0, 515), small), 0);
}

TEST(MatchRate, EmptyMapsAndShortRecordsDoNotBreakTheRate) {
    EXPECT_EQ(CheckMapMatch("", ""), 0) << "no record on either side is no match, not a division by zero";
    EXPECT_EQ(CheckMapMatch("%0/98", ""), 0);
    EXPECT_EQ(CheckMapMatch("5|5|", "5|5|"), 100) << "missing fields compare as empty";
}

TEST(MatchRate, RecordCountsAndTheRateText) {
    EXPECT_EQ(recordCount(""), 0);
    EXPECT_EQ(recordCount("%0/98"), 0);
    EXPECT_EQ(recordCount(map(0, 51)), 51);
    EXPECT_EQ(recordCount("||"), 2) << "empty pieces count";
    EXPECT_EQ(rateText(100), "100%");
    EXPECT_EQ(rateText(7.5f), "7.50%");
    EXPECT_EQ(rateText(2.0625f), "2.06%");
    EXPECT_EQ(rateText(0), "0.00%");
    EXPECT_EQ(rateText(99.999f), "99.99%");
}

} // namespace
} // namespace destruct::test
