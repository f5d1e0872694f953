// The console reaches in the game scene what the game's own code reaches: entities by path, the first
// found entity by name, a block in the frame of its removal, and the operations of every subsystem.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// The answers are checked by position, so a command added to or removed from the script shifts the
// indices below.
TEST(ConsoleReach, NamesEntitiesByPathAndByFindAndReachesABlockUntilItsRemoval) {
    // No frame runs between setting a velocity and reading it, so physics cannot change it first.
    // The two Dead calls also share a frame: the block is still reachable for the second one and
    // is gone after the next frame.
    GameRun run = runGame(R"(frames 2
get @Canvas/PauseMenuRoot/PauseMenu:Entity.active
find Player as rig
get @rig:Entity.tag
spawn blocks/stone_cube -20 10.5 35 as b
frames 1
set @b:Rigidbody.velocity [0, 3, 0]
get @b:Rigidbody.velocity
set @b:Rigidbody.angularVelocity [1, 0, 0]
get @b:Rigidbody.angularVelocity
count Debries
call @b:Destructer.Dead false
call @b:Destructer.Dead false
get @b:Destructer.dest
frames 1
count Debries
)",
                          {"--scene", "game", "--frame-dt", "0.02"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    // set and frames print nothing, while find, spawn, get, count and call print one line each,
    // which makes 11. The ASSERT protects the indexing below.
    ASSERT_EQ(run.lines.size(), 11u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["value"], false) << "the pause menu, named by its path from the scene root";
    EXPECT_EQ(run.lines[2]["value"], "Player") << "find ... as names the first entity found";
    EXPECT_NEAR(run.lines[4]["value"][1].get<double>(), 3, 1e-4);
    EXPECT_NEAR(run.lines[5]["value"][0].get<double>(), 1, 1e-4);
    // Debries counted before the break, so that whatever already carried the tag does not count as
    // pieces.
    int before = run.lines[6]["value"];
    EXPECT_TRUE(run.lines[7].contains("call")) << run.stdoutText;
    EXPECT_TRUE(run.lines[8].contains("call")) << "the second call reaches the block being removed";
    EXPECT_EQ(run.lines[9]["value"], true);
    // At least one piece must appear, and the upper limit of 12 would catch a second break by the
    // repeated Dead call.
    int pieces = run.lines[10]["value"].get<int>() - before;
    EXPECT_GT(pieces, 0);
    EXPECT_LE(pieces, 12) << "and breaks it only once";
}

// Mostly checks that these operations resolve and run. Values are compared for the debris list,
// the charge and the tornado's force.
TEST(ConsoleReach, CallsTheBudgetChargeTornadoTerrainAndRagdoll) {
    // ClearDebris comes first so that the list holds nothing but the block admitted next. The
    // limit is set to 0 after both reads of the list, so LimitUpdate cannot affect them.
    GameRun run = runGame(R"(frames 2
find Finish as ground
spawn blocks/stone_cube -20 10.5 35 as b
call scenesettings.ClearDebris
call scenesettings.DebriApprove @b
get scenesettings.debrisList
call scenesettings.RemoveDebri @b
get scenesettings.debrisList
set scenesettings.maxDebris 0
call scenesettings.LimitUpdate
spawn charges/placed_charge 20 11 35 as c
frames 1
call @c:Charge.Dead
get @c:Charge.ce
spawn hazards/tornado 0 10 60 as t
call @t:Tornado.calculatedForce 2 12 0 0
call @t:Tornado.PushObjects
call @ground:TerrainController.StartHeights
call @ground:TerrainController.LastHeights
spawn figures/ragdoll 25 10 35 as r
call @r:Ragdoll.DownStick
call @r:Ragdoll.CheckTransform @r
)",
                          {"--scene", "game", "--frame-dt", "0.02"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    for (const auto& line : run.lines)
        EXPECT_FALSE(line.contains("error")) << line.dump();
    // The id is assigned at run time, so it is taken from the spawn line. If that line is absent,
    // -1 stays and the list comparison fails.
    int id = -1;
    for (const auto& line : run.lines)
        if (line.contains("spawn") && line["spawn"] == "blocks/stone_cube") id = line["id"];
    std::vector<nlohmann::json> lists;
    for (const auto& line : run.lines)
        if (line.contains("get") && line["get"] == "scenesettings.debrisList") lists.push_back(line["value"]);
    // Both reads must be there before they are indexed: the first after DebriApprove, the second
    // after RemoveDebri.
    ASSERT_EQ(lists.size(), 2u) << run.stdoutText;
    EXPECT_EQ(lists[0], nlohmann::json::array({id})) << "admitted";
    EXPECT_EQ(lists[1], nlohmann::json::array()) << "and removed";
    // These answers are found by their target and not by position, so other script lines can be
    // added without breaking them.
    for (const auto& line : run.lines) {
        if (line.contains("get") && line["get"] == "@c:Charge.ce") {
            EXPECT_EQ(line["value"], false) << "detonated";
        }
        if (line.contains("call") && line["call"] == "@t:Tornado.calculatedForce") {
            // The force is a vector, printed as its three components.
            EXPECT_EQ(line["result"].size(), 3u);
        }
    }
}

} // namespace
} // namespace destruct::test
