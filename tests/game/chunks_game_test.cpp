// The assembled game with welded chunks switched on from the console: the castle stands as chunks, a
// charge brings its wall down, and the same seeded script with fixed frames ends the same, run after run.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>

namespace destruct::test {
namespace {

struct CastleRun {
    nlohmann::json standing, after;
    double debris = 0;
};

CastleRun chargeTheChunkedCastle() {
    std::string script = "set physics.chunks true\nframes 240\nstat\ncall scenesettings.SetSpeed 1\n"
                         "spawn charges/placed_charge 0 13.5 -7 as c\nframes 2\ncall @c:Charge.Dead\n"
                         "wait 2\ncount Debries\nstat\n";
    GameRun run = runGame(script, {"--scene", "game", "--seed", "9", "--frame-dt", "0.0166667"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    CastleRun r;
    for (const nlohmann::json& line : run.lines)
        if (line.contains("stat")) (r.standing.is_null() ? r.standing : r.after) = line["value"];
    if (const nlohmann::json* n = run.first("count")) r.debris = (*n)["value"].get<double>();
    return r;
}

TEST(ChunksGame, TheCastleStandsAsChunksAndComesDownTheSameEveryRun) {
    CastleRun first = chargeTheChunkedCastle();
    ASSERT_TRUE(first.standing.contains("chunks")) << first.standing.dump();
    EXPECT_GT(first.standing["chunks"].get<double>(), 10) << "the castle stands as chunks";
    EXPECT_GT(first.debris, 100) << "the charge breaks the wall into fragments";
    EXPECT_GT(first.after["chunkSplits"].get<double>(), 0) << "and splits the chunks it hit";
    CastleRun second = chargeTheChunkedCastle();
    for (const char* k :
         {"bodies", "bodiesAsleep", "joints", "contacts", "chunks", "chunkMembers", "chunkSplits"})
        EXPECT_EQ(first.after[k], second.after[k]) << k;
    EXPECT_EQ(first.debris, second.debris);
}

} // namespace
} // namespace destruct::test
