// The shipped script that fires one weapon of every pack at the weapons scene's wall, run by the real binary.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace destruct::test {
namespace {

// Feeds a script file to the game process and judges the run by the lines it prints: no error
// line, two stat lines to compare, and the first get and count results. The script has to keep
// that shape, or these checks read the wrong line.
TEST(FireEveryPackScript, EveryPackFiresThroughTheMenuAndTheWallComesApart) {
    std::ifstream in(sourcePath("/assets/scripts/fire_every_pack.txt"));
    ASSERT_TRUE(in);
    std::stringstream script;
    script << in.rdbuf();
    GameRun run = runGame(script.str(), {"--scene", "weapons"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    EXPECT_EQ(run.first("error"), nullptr) << run.stdoutText;

    std::vector<double> bodies;
    for (auto& line : run.lines)
        if (line.contains("stat")) bodies.push_back(line["value"]["bodies"].get<double>());
    // One stat comes before the wall is hit and one after; the wall starts as 16 x 12 = 192
    // bodies.
    ASSERT_EQ(bodies.size(), 2u) << run.stdoutText;
    EXPECT_EQ(bodies.front(), 16 * 12) << "the wall's bricks";
    EXPECT_NE(bodies.back(), bodies.front());

    const nlohmann::json* placed = run.first("get");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ((*placed)["value"], 2) << "the thrown ball and the placed charge are live charges";
    const nlohmann::json* debris = run.first("count");
    ASSERT_NE(debris, nullptr);
    EXPECT_GT((*debris)["value"].get<int>(), 100);
}

} // namespace
} // namespace destruct::test
