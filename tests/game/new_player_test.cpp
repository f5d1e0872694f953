// The scripted new player: from a fresh data dir, OK on the welcome hint and one click on the castle at the
// default speed break a block within 10 seconds of the start.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace destruct::test {
namespace {

TEST(NewPlayer, OneClickOnTheCastleBreaksABlockWithinTenSeconds) {
    std::ifstream in(sourcePath("/assets/scripts/new_player.txt"));
    std::stringstream script;
    script << in.rdbuf();
    GameRun run = runGame(script.str(), {"--scene", "game", "--frame-dt", "0.016667"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    double brokeAt = -1, before = -1;
    for (const auto& line : run.lines) {
        if (!line.contains("stat")) continue;
        double bodies = line["value"]["bodies"], at = line["value"]["realtime"];
        if (before < 0) before = bodies; // the castle before the click
        // The rocket itself is one body more; a broken block adds its fragments.
        if (brokeAt < 0 && bodies > before + 2) brokeAt = at;
    }
    ASSERT_GT(before, 100) << "the castle stands at the click";
    EXPECT_GT(brokeAt, 0) << "no block broke: " << run.stdoutText;
    EXPECT_LE(brokeAt, 10);
}

} // namespace
} // namespace destruct::test
