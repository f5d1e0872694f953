// Frame profiler: `stat` reports frame times, the phase split and physics counters since `stat reset`.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Runs the game from a script and checks the figures its two stat commands print, one before and
// one after a reset. The JSON lines holding "stat" are picked from the output in order, so the
// first is the baseline and the second covers just the 20 frames since the reset.
TEST(FrameProfiler, StatReportsTheFramesSinceItsResetInTheGameScene) {
    GameRun run = runGame("frames 30\nstat\nstat reset\nframes 20\nstat\n", {"--scene", "game"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    std::vector<const nlohmann::json*> stats;
    for (const auto& line : run.lines)
        if (line.contains("stat")) stats.push_back(&line["value"]);
    ASSERT_EQ(stats.size(), 2u) << run.stdoutText;
    const nlohmann::json &before = *stats[0], &after = *stats[1];
    // A lower bound only, since frames run before the script's own 30 may be counted too; after
    // the reset the count has to be exact.
    EXPECT_GE(before["profiledFrames"].get<double>(), 30);
    EXPECT_EQ(after["profiledFrames"].get<double>(), 20);
    double p50 = after["frameMsP50"], p95 = after["frameMsP95"], p99 = after["frameMsP99"];
    EXPECT_GT(p50, 0);
    EXPECT_LE(p50, p95);
    EXPECT_LE(p95, p99);
    EXPECT_LE(p99, after["frameMsMax"].get<double>());
    double phases = 0;
    for (const char* p : {"fixedUpdate", "physics", "update", "render", "sweep"})
        phases += after[std::string("phaseMs.") + p].get<double>();
    // The phases should add up to nearly the whole frame. The slack is 5% plus 0.01 ms, so a mean
    // of 2 ms allows a gap of 0.11 ms.
    EXPECT_NEAR(phases, after["frameMsMean"].get<double>(), 0.05 * after["frameMsMean"].get<double>() + 0.01);
    EXPECT_GT(after["physicsSteps"].get<double>(), 0);
    EXPECT_GE(after["physicsSubSteps"].get<double>(), after["physicsSteps"].get<double>());
    EXPECT_FALSE(after.contains("total.physicsSteps"));
    EXPECT_EQ(after["bodiesAwake"].get<double>() + after["bodiesAsleep"].get<double>(),
              after["bodies"].get<double>());
    EXPECT_GT(after["joints"].get<double>(), 0) << "the first map's blocks weld";
}

} // namespace
} // namespace destruct::test
