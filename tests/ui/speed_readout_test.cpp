// The speed readout: what a time scale reads as at the top of the game screen.
#include "ui/speed_readout.h"

#include <gtest/gtest.h>

namespace destruct {
namespace {

TEST(SpeedReadout, ATimeScaleReadsAsWordsAndARate) {
    struct Case {
        float scale;
        const char* caption;
        const char* value;
    };
    const Case cases[] = {{0, "Paused", ""},
                          {0.09f, "Slow motion", "1/11"},
                          {0.0625f, "Slow motion", "1/16"},
                          {0.36f, "Slow motion", "0.36x"},
                          {1, "Full speed", ""},
                          {0.998f, "Full speed", ""},
                          {2.25f, "Fast", "2.25x"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SpeedReadout::captionFor(c.scale), c.caption) << c.scale;
        EXPECT_EQ(SpeedReadout::valueFor(c.scale), c.value) << c.scale;
    }
}

} // namespace
} // namespace destruct
