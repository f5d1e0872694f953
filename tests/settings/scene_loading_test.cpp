// Scene loading by number from the settings record, with class-wide values kept across the reload.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

TEST(SceneLoading, LoadByNumberReplacesTheSceneAndKeepsClassValues) {
    GameRun run = runGame(R"(set scenesettings.FOV 90
set scenesettings.Scat 4
call scenesettings.Load 1
widget Canvas/Play
frames 1
widget Canvas/Play
get scenesettings.FOV
get scenesettings.rate
)",
                          {"--scene", "empty"});
    // Eight commands leave five answer lines: index 0 comes from a command ahead of the first
    // widget query, 1 and 2 are that query before and after the frame, 3 and 4 the two gets. A new
    // command in the script can shift these indexes.
    ASSERT_EQ(run.lines.size(), 5u) << run.stdoutText;
    EXPECT_TRUE(run.lines[1].contains("error")) << "the load happens at the end of the frame";
    EXPECT_EQ(run.lines[2]["value"]["type"], "Button") << run.stdoutText;
    EXPECT_EQ(run.lines[3]["value"], 90) << "class-wide values survive the reload";
    EXPECT_TRUE(run.lines[4].contains("error")) << "the title scene has no settings record";
}

TEST(SceneLoading, TheEmptySceneHoldsTheSettingsRecordLoadedFromTheStore) {
    // Both runs must name the same directory, since the stored speed passes from one game to the
    // next only through it.
    std::string data = makeTempDir();
    runGame("pref set GameSpeed float 1\n", {"--scene", "empty", "--data-dir", data});
    GameRun run = runGame("get scenesettings.rate\nget time.timeScale\nget time.fixedDeltaTime\n",
                          {"--scene", "empty", "--data-dir", data});
    ASSERT_EQ(run.lines.size(), 3u) << run.stdoutText;
    EXPECT_FLOAT_EQ(run.lines[0]["value"].get<float>(), 1);
    EXPECT_FLOAT_EQ(run.lines[1]["value"].get<float>(), 1);
    // Speed 1 gives rate 1, which the clock already has, so no easing is pending: 0.059 at quality
    // 1, divided by the initial quality 0.9, is about 0.0656.
    EXPECT_NEAR(run.lines[2]["value"].get<float>(), 0.059f / 0.9f, 1e-6)
        << "the step follows the settled speed";
}

} // namespace
} // namespace destruct::test
