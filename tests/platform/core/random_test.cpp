// The seeded generator: half-open whole numbers, closed float ranges, same seed same sequence.
#include "platform/core/random.h"

#include <gtest/gtest.h>
#include <set>

namespace destruct {
namespace {

// Draws repeatedly from seeded generators and checks the bounds of whole and float ranges, then
// that equal seeds agree draw by draw and another seed does not.
TEST(Random, WholeNumbersAreHalfOpenAndFloatsClosed) {
    Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
        float f = r.range(0.7f, 1.3f);
        ASSERT_GE(f, 0.7f);
        ASSERT_LE(f, 1.3f);
    }
    // 0, 1 and 2 must all turn up, so a generator stuck on one value fails.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(r.range(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 50; ++i) {
        float x = a.range(0.0f, 1.0f);
        EXPECT_EQ(x, b.range(0.0f, 1.0f));
        // One differing draw is enough; single draws of two seeds may coincide.
        differs = differs || x != c.range(0.0f, 1.0f);
    }
    EXPECT_TRUE(differs);
}

} // namespace
} // namespace destruct
