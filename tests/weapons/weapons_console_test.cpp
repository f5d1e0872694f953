// The weapons' console: the launcher and menu owners, and the camera-turning `aim` and `look` commands.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// j must be an array of at least three numbers, because indexing a const array does no bounds
// check.
std::vector<float> vec(const nlohmann::json& j) {
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Yaw 90 turns +Z into +X. Pitch 30 raises the view: y is sin 30 = 0.5 and z is cos 30 = 0.866.
// The aim target gives a level +Z view because the camera stands at the target's x and height.
TEST(WeaponsConsole, LookAndAimTurnTheCameraTheLauncherHangsFrom) {
    GameRun run = runGame(R"(look 90 0
look 0 30
aim 0 12.5 0
look 1
aim here
)",
                          {"--scene", "weapons"});
    // These point into run.lines, so run must outlive them unchanged.
    std::vector<const nlohmann::json*> turns, errors;
    for (auto& l : run.lines) {
        if (l.contains("forward")) turns.push_back(&l);
        if (l.contains("error")) errors.push_back(&l);
    }
    // The loop below indexes turns, so a wrong count has to stop the test here.
    ASSERT_EQ(turns.size(), 3u) << run.stdoutText;
    struct Want {
        float x, y, z;
    };
    const Want wanted[] = {{1, 0, 0}, {0, 0.5f, 0.8660254f}, {0, 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        auto f = vec((*turns[i])["forward"]);
        EXPECT_NEAR(f[0], wanted[i].x, 1e-4f) << i;
        EXPECT_NEAR(f[1], wanted[i].y, 1e-4f) << i;
        EXPECT_NEAR(f[2], wanted[i].z, 1e-4f) << i;
    }
    EXPECT_EQ(errors.size(), 2u) << "a missing or wrong argument is an error";
    EXPECT_EQ(run.status, 1);
}

TEST(WeaponsConsole, TheLauncherAndTheMenuAreConsoleOwners) {
    GameRun run = runGame(R"(frames 1
call Weaponer.SetPack 3
call Weaponer.SetWeapon 1
get SLite.launchPrefab
get SLite.useType
aim 0 10 4
call SLite.Place
get SLite.bmbsc
call SLite.ClearAll
frames 1
count Rocket
)",
                          {"--scene", "weapons"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    std::vector<nlohmann::json> values;
    for (auto& l : run.lines)
        if (l.contains("get") || l.contains("count")) values.push_back(l["value"]);
    // Only get and count lines are collected, so in script order these are launchPrefab, useType,
    // bmbsc after one Place, and the Rocket count after ClearAll.
    ASSERT_EQ(values.size(), 4u) << run.stdoutText;
    EXPECT_EQ(values[0], "weapons/demolition_charge");
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(values[2], 1);
    EXPECT_EQ(values[3], 0);
}

} // namespace
} // namespace destruct::test
