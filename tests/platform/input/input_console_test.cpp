// Headless input through the console: touches, the mouse, the wheel, keys, axes, the back key, the clipboard.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Plays a script of console commands into a headless game run and checks the JSON lines it prints.
// Commands queue input, `frames` lets the game consume it and `input` prints what the last frame
// saw, so the place of a command in the script decides which frame it belongs to. The checks index
// the replies in the order they were printed.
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
key escape sideways
mouse down 5 6 middle
mouse down 5 6 right
mouse down 7 8
wheel -2
key tab down
key m
frames 1
input
key tab up
frames 1
input
)",
                          {"--scene", "empty"});
    EXPECT_EQ(run.status, 1) << "four bad lines";
    // Four `input` replies, one `clipboard get` and four errors; the other commands are silent
    // when they succeed.
    ASSERT_EQ(run.lines.size(), 9u) << run.stdoutText;
    auto first = run.lines[0]["value"];
    EXPECT_EQ(first["touchCount"], 1);
    EXPECT_EQ(first["touches"][0], nlohmann::json::parse(R"({"id":3,"position":[10.0,20.0],"delta":[0.0,0.0],
        "phase":"began"})"));
    // The script asked for -2, which is clamped to -1.
    EXPECT_EQ(first["Horizontal"], -1.0);
    EXPECT_EQ(first["cancel"], true);
    auto second = run.lines[1]["value"];
    EXPECT_EQ(second["touches"][0]["phase"], "moved");
    EXPECT_EQ(second["touches"][0]["delta"], nlohmann::json::parse("[4.0, 0.0]"));
    EXPECT_EQ(second["cancel"], false);
    EXPECT_EQ(run.lines[2], nlohmann::json::parse(R"({"clipboard":"get","value":"a  b"})"));
    // Refused in turn: the touch action, the axis name, the key state and the mouse button. The
    // script carries on after a bad line.
    for (size_t i = 3; i < 7; ++i)
        EXPECT_TRUE(run.lines[i].contains("error")) << run.lines[i];
    auto mouse = run.lines[7]["value"];
    ASSERT_EQ(mouse["touchCount"], 3) << "the finger of the first lines, and the two buttons";
    EXPECT_EQ(mouse["touches"][1]["id"], -1) << "the right button";
    EXPECT_EQ(mouse["touches"][2]["id"], 0) << "the left button";
    EXPECT_EQ(mouse["wheel"], -2.0);
    // `m` was given no state, so it is a one-frame press, while tab stays down until its `up`. The
    // list does not follow the order of the commands: tab was sent first.
    EXPECT_EQ(mouse["keys"], nlohmann::json::parse(R"(["m", "tab"])")) << "a pressed key shows for a frame";
    auto later = run.lines[8]["value"];
    EXPECT_EQ(later["keys"], nlohmann::json::array());
    EXPECT_EQ(later["wheel"], 0.0);
}

} // namespace
} // namespace destruct::test
