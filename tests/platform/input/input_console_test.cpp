// Headless input through the console: touches, axes, the back key and the clipboard.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

TEST(InputConsole, CommandsFeedTheNextFrame) {
    GameRun run = runGame(R"(touch down 10 20 3
axis Horizontal -2
key cancel
frames 1
input
touch move 14 20 3
frames 1
input
clipboard set "a  b"
clipboard get
touch sideways 1 2
axis Jump 1
key escape
)",
                          {"--scene", "empty"});
    EXPECT_EQ(run.status, 1) << "three bad lines";
    ASSERT_EQ(run.lines.size(), 6u) << run.stdoutText;
    auto first = run.lines[0]["value"];
    EXPECT_EQ(first["touchCount"], 1);
    EXPECT_EQ(first["touches"][0], nlohmann::json::parse(R"({"id":3,"position":[10.0,20.0],"delta":[0.0,0.0],
        "phase":"began"})"));
    EXPECT_EQ(first["Horizontal"], -1.0);
    EXPECT_EQ(first["cancel"], true);
    auto second = run.lines[1]["value"];
    EXPECT_EQ(second["touches"][0]["phase"], "moved");
    EXPECT_EQ(second["touches"][0]["delta"], nlohmann::json::parse("[4.0, 0.0]"));
    EXPECT_EQ(second["cancel"], false);
    EXPECT_EQ(run.lines[2], nlohmann::json::parse(R"({"clipboard":"get","value":"a  b"})"));
    for (size_t i = 3; i < 6; ++i)
        EXPECT_TRUE(run.lines[i].contains("error")) << run.lines[i];
}

} // namespace
} // namespace destruct::test
