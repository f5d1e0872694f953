// Procedural textures: every name builds, patterns tile seamlessly, and the game's random stream is
// untouched.
#include "platform/render/procedural_texture.h"

#include "platform/core/random.h"

#include <gtest/gtest.h>

namespace destruct {
namespace {

// Builds textures by name and measures them as raw bytes, four to a pixel, row by row. channel
// reads one byte, edgeJump uses it to compare the step across the wrap edge with a step in the
// middle, and the first test applies that to each listed name in both directions.
int channel(const TextureImage& t, int x, int y, int c) {
    return t.rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4 + size_t(c)];
}

/// Mean colour step between neighbours across the wrap edge, against the mean step inside the texture.
double edgeJump(const TextureImage& t, bool acrossX) {
    double wrap = 0, inner = 0;
    // The count runs to the width for both directions, so the texture must be square, as the 128 x
    // 128 ones here are.
    for (int i = 0; i < t.width; ++i)
        for (int c = 0; c < 3; ++c) {
            if (acrossX) {
                wrap += std::abs(channel(t, t.width - 1, i, c) - channel(t, 0, i, c));
                inner += std::abs(channel(t, t.width / 2, i, c) - channel(t, t.width / 2 + 1, i, c));
            } else {
                wrap += std::abs(channel(t, i, t.height - 1, c) - channel(t, i, 0, c));
                inner += std::abs(channel(t, i, t.height / 2, c) - channel(t, i, t.height / 2 + 1, c));
            }
        }
    // Both sums cover the same number of samples, so their ratio equals that of the means. The
    // floor of 1 avoids a division by zero when the middle is flat.
    return wrap / std::max(inner, 1.0);
}

TEST(ProceduralTexture, EveryPatternBuildsAndTiles) {
    for (const std::string& name : proceduralTextureNames()) {
        TextureImage t;
        ASSERT_TRUE(makeProceduralTexture(name, 128, t)) << name;
        ASSERT_EQ(t.rgba.size(), 128u * 128u * 4u);
        EXPECT_LT(edgeJump(t, true), 3.0) << name << " has a seam across x";
        EXPECT_LT(edgeJump(t, false), 3.0) << name << " has a seam across y";
    }
    TextureImage t;
    EXPECT_FALSE(makeProceduralTexture("marble", 64, t));
}

TEST(ProceduralTexture, SameOnEveryRunAndLeavesTheGameRandomAlone) {
    Random::global().seed(7);
    int expected = Random::global().range(0, 1000000);
    Random::global().seed(7);
    TextureImage a, b;
    makeProceduralTexture("stone", 64, a);
    makeProceduralTexture("stone", 64, b);
    EXPECT_EQ(a.rgba, b.rgba);
    // Had either build drawn from the global stream, this first number after seeding with 7 would
    // be a later one.
    EXPECT_EQ(Random::global().range(0, 1000000), expected);
}

} // namespace
} // namespace destruct
