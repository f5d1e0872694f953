// PairKeySet: membership survives growth far past the size it was reset for.
#include "platform/physics/internal/pair_key_set.h"

#include <gtest/gtest.h>

namespace destruct::physics {
namespace {

TEST(PairKeySet, KeepsEveryKeyOnceThroughGrowthAndReset) {
    PairKeySet set;
    set.reset(4);
    for (uint64_t k = 1; k <= 5000; ++k)
        EXPECT_TRUE(set.insert(k << 32 | (k * 7)));
    EXPECT_EQ(set.size(), 5000u);
    for (uint64_t k = 1; k <= 5000; ++k) {
        EXPECT_TRUE(set.contains(k << 32 | (k * 7)));
        EXPECT_FALSE(set.insert(k << 32 | (k * 7)));
    }
    EXPECT_FALSE(set.contains(uint64_t(3) << 32 | 22));
    set.reset(10);
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(uint64_t(1) << 32 | 7));
}

} // namespace
} // namespace destruct::physics
