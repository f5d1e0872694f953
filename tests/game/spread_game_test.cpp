// The assembled game with a step's sub-steps spread over its frames: the castle brought down by a
// charge, one sub-step a frame, and the collapse as the player sees it.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>

namespace destruct::test {
namespace {

struct Collapse {
    double debris = 0;
    nlohmann::json stat;
};

/// Full speed, a demolition charge set off at the castle's wall, the next three game seconds profiled.
Collapse chargeAtTheCastle(bool spread) {
    std::string script = "set physics.spreadSubSteps " + std::string(spread ? "true" : "false") +
                         "\ncall scenesettings.SetSpeed 1\nframes 40\n"
                         "spawn charges/placed_charge 0 13.5 -7 as c\nframes 2\ncall @c:Charge.Dead\n"
                         "frames 1\nstat reset\nwait 3\ncount Debries\nstat\n";
    GameRun run = runGame(script, {"--scene", "game"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    Collapse c;
    if (const nlohmann::json* n = run.first("count")) c.debris = (*n)["value"].get<double>();
    for (const nlohmann::json& line : run.lines)
        if (line.contains("stat")) c.stat = line["value"];
    return c;
}

TEST(SpreadGame, TheCastleComesDownOneSubStepAFrame) {
    Collapse spread = chargeAtTheCastle(true);
    Collapse whole = chargeAtTheCastle(false);
    ASSERT_TRUE(spread.stat.contains("physicsSubStepFrames.1")) << spread.stat.dump();
    EXPECT_GT(spread.stat["physicsSubStepFrames.1"].get<double>(), 100);
    // Two only where a frame finishes one step and begins the next.
    EXPECT_EQ(spread.stat["physicsSubStepFrames.3"].get<double>(), 0);
    EXPECT_EQ(spread.stat["physicsSubStepFrames.4+"].get<double>(), 0);
    EXPECT_GT(whole.stat["physicsSubStepFrames.4+"].get<double>(), 30) << "each step whole: four in a frame";
    EXPECT_EQ(spread.stat["physicsSteps"], whole.stat["physicsSteps"]);
    EXPECT_GT(spread.debris, 100) << "the charge breaks the wall into fragments";
    EXPECT_NEAR(spread.debris, whole.debris, 0.1 * whole.debris);
    EXPECT_GT(spread.stat["bodiesAwake"].get<double>(), 300) << "and the castle falls";
}

} // namespace
} // namespace destruct::test
