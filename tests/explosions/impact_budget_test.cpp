// Impact budgets on the game's own grounds: a charge dropped on the meadow's terrain (game scene) or on
// the flat ground plane (weapons scene) spends the impulse that stopped it, divided as in slow motion.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace destruct::test {
namespace {

struct Ground {
    const char* scene;
    float x, z; ///< a flat spot away from what the scene builds, at height 10
};

class ImpactBudget : public ::testing::TestWithParam<Ground> {};

TEST_P(ImpactBudget, ADroppedChargeSpendsTheImpulseThatStoppedIt) {
    const Ground& g = GetParam();
    const float heights[] = {0.3f, 0.6f, 1.2f};
    const float kHalfHeight = 0.125f;                                  // the placed charge's box, 0.25 m high
    std::string script = "frames 2\nrealwait 4\nget time.timeScale\n"; // time eased into slow motion
    for (int i = 0; i < 3; ++i) {
        std::string at = std::to_string(g.x + 3 * float(i)) + " " +
                         std::to_string(10 + kHalfHeight + heights[i]) + " " + std::to_string(g.z);
        script += "spawn charges/placed_charge " + at + " as c" + std::to_string(i) + "\n";
        script += "set @c" + std::to_string(i) + ":Charge.detonationForce 100\n";
    }
    script += "get @c0:Rigidbody.mass\nwait 1\n";
    for (int i = 0; i < 3; ++i)
        script += "get @c" + std::to_string(i) + ":Charge.detonationForce\n";
    GameRun run = runGame(script, {"--scene", g.scene, "--frame-dt", "0.02"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_EQ(run.lines.size(), 8u) << run.stdoutText;
    float scale = run.lines[0]["value"];
    float mass = run.lines[4]["value"];
    float divisor = std::clamp(std::pow(scale, 0.35f), 0.1f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        float spent = 100 - run.lines[5 + i]["value"].get<float>();
        float stopped = mass * std::sqrt(2 * 9.81f * heights[i]) / divisor;
        EXPECT_NEAR(spent, stopped, 0.1f * stopped) << g.scene << ": a drop of " << heights[i] << " m";
    }
}

INSTANTIATE_TEST_SUITE_P(GameGrounds, ImpactBudget,
                         ::testing::Values(Ground{"game", -25, 30}, Ground{"weapons", -12, -6}),
                         [](const auto& info) { return std::string(info.param.scene); });

} // namespace
} // namespace destruct::test
