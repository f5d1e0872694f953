// The drop rocket in the game scene: launched just above the meadow, its slide stops at the ground.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

TEST(DropRocketInTheGame, ASlideStartedNearTheGroundStopsThereAndTheRocketStaysAbove) {
    GameRun run = runGame(R"(frames 2
spawn rockets/fall_rocket -20 10.5 35 as r
set @r:Charge.ce false
wait 0.03
get @r:Rigidbody.isKinematic
wait 1
get @r:Transform.position
)",
                          {"--scene", "game", "--frame-dt", "0.02"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_EQ(run.lines.size(), 3u) << run.stdoutText;
    EXPECT_EQ(run.lines[1]["value"], false) << "released before its slide time was up";
    EXPECT_GT(run.lines[2]["value"][1].get<double>(), 9.8) << "above the meadow's ground at 10, not under it";
}

} // namespace
} // namespace destruct::test
