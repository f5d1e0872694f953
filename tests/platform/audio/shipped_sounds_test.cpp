// The sounds the game ships: all load, the named ones exist, and the loops have no seam.
#include "platform/audio/audio_clip.h"
#include "support/test_paths.h"

#include <cmath>
#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Loads the directory of shipped sounds once and checks the result: the load errors, the expected
// clip names and lengths, and the seam of the looping clips. The library and its error list are
// static, filled before the first test runs and only read afterwards, so the tests share one load
// and can run in any order.
class ShippedSounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { errors_ = library_.loadDirectory(sourcePath("/assets/sounds")); }
    static AudioClipLibrary library_;
    static std::vector<std::string> errors_;
};
AudioClipLibrary ShippedSounds::library_;
std::vector<std::string> ShippedSounds::errors_;

TEST_F(ShippedSounds, EveryClipLoadsWithALength) {
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    ASSERT_FALSE(library_.names().empty());
    for (const std::string& name : library_.names())
        EXPECT_GT(library_.find(name)->length(), 0) << name;
}

TEST_F(ShippedSounds, TheGamesClipsAreThereWithTheirLengths) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    } cases[] = {
        {"explosions/small", 1.5f, 4},
        {"explosions/medium", 1.5f, 4},
        {"explosions/large", 1.5f, 4},
        {"explosions/pack2_small", 1.5f, 4},
        {"explosions/pack2_medium", 1.5f, 4},
        {"explosions/pack2_large", 1.5f, 4},
        {"impacts/wood", 0.05f, 1},
        {"impacts/stone", 0.05f, 1},
        {"impacts/glass", 0.05f, 1},
        {"weapons/launch", 0.3f, 3},
        {"weapons/drop", 0.3f, 3},
        {"tornado/wind", 2, 20},
        {"music/loop", 30, 60},
    };
    for (const Case& c : cases) {
        auto clip = library_.find(c.name);
        ASSERT_TRUE(clip) << c.name;
        EXPECT_GE(clip->length(), c.minSeconds) << c.name;
        EXPECT_LE(clip->length(), c.maxSeconds) << c.name;
    }
}

TEST_F(ShippedSounds, LoopsJoinWithoutAClick) {
    for (const char* name : {"tornado/wind", "music/loop"}) {
        auto clip = library_.find(name);
        ASSERT_TRUE(clip) << name;
        // The jump from the last sample to the first must look like any other step of the sound.
        double typical = 0;
        for (int64_t i = 1; i < clip->frames(); ++i)
            typical += std::fabs(clip->sample(i, 0) - clip->sample(i - 1, 0));
        // n frames have n - 1 steps between them, hence the loop from 1 and this divisor.
        typical /= double(clip->frames() - 1);
        float seam = std::fabs(clip->sample(0, 0) - clip->sample(clip->frames() - 1, 0));
        // With an average step of 0.01 the seam must stay below 0.04. The comparison is strict, so
        // a silent clip fails: 0 < 0 is false.
        EXPECT_LT(seam, 4 * typical) << name;
    }
}

} // namespace
} // namespace destruct::test
