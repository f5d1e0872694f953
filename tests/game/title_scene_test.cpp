// The title: a live map under a circling camera, Play, Settings that opens the game on its settings, Quit.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

TEST(TitleScene, AMapCirclesBehindTheTitleAndSettingsOpensTheGameOnItsSettingsPage) {
    GameRun run = runGame(R"(frames 2
stat
get @1:Transform.position
frames 30
get @1:Transform.position
widget Canvas/Play
widget Canvas/Quit
press Canvas/Settings
frames 5
stat
widget Canvas/PauseMenuRoot/PauseMenu/Pages/Game
)",
                          {"--scene", "title"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_EQ(run.lines.size(), 7u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["stat"], "title");
    EXPECT_GT(run.lines[0]["value"]["bodies"].get<double>(), 100)
        << "a catalogue map stands behind the title";
    EXPECT_NE(run.lines[1]["value"], run.lines[2]["value"]) << "the camera circles it";
    EXPECT_TRUE(run.lines[3]["value"]["active"].get<bool>());
    EXPECT_TRUE(run.lines[4]["value"]["active"].get<bool>());
    EXPECT_EQ(run.lines[5]["stat"], "game");
    EXPECT_TRUE(run.lines[6]["value"]["active"].get<bool>()) << "the game opened on its settings";
}

} // namespace
} // namespace destruct::test
