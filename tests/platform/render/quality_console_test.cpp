// The `quality` and `sky` console commands: read and switch levels, edit the active one, refuse nonsense.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <iterator>

namespace destruct::test {
namespace {

// Feeds scripts of console commands to a run of the game and checks the lines it reports and its
// exit status. A bare read prints a line while a successful switch or edit prints none, which is
// why five commands give two lines in the first test. The level carries over from one command to
// the next within a run.
TEST(QualityConsole, SwitchesReadsAndEditsTheActiveLevel) {
    GameRun run = runGame("quality\n"
                          "quality 5\n"
                          "quality shadowCascades 2\n"
                          "quality fps 30\n"
                          "quality\n",
                          {"--scene", "empty"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_EQ(run.lines.size(), 2u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["quality"], 3) << "a fresh run starts at High";
    const auto& level = run.lines[1]["value"];
    EXPECT_EQ(level["name"], "Ultra");
    // The name and this figure come from level 5 itself; the two below were overwritten by the
    // edits.
    EXPECT_EQ(level["antiAliasing"], 8);
    EXPECT_EQ(level["shadowCascades"], 2);
    EXPECT_EQ(level["targetFrameRate"], 30);
}

TEST(QualityConsole, BadArgumentsAreErrorsAndChangeNothing) {
    const char* bad[] = {"quality 7",
                         "quality -1",
                         "quality 2.5",
                         "quality bloom 1",
                         "quality fps -1.1e41",
                         "quality fps nan",
                         "quality shadowCascades 1e12",
                         "quality shadowDistance inf",
                         "sky NoSuchSky",
                         "sky"};
    std::string script;
    for (const char* line : bad)
        script += std::string(line) + "\n";
    // The script goes on after an error, so these valid commands still run at the end and show
    // that level 3 survived.
    script += "sky \"Sky Dusk\"\nquality\n";
    GameRun run = runGame(script, {"--scene", "empty"});
    EXPECT_EQ(run.status, 1);
    int errors = 0;
    for (auto& l : run.lines)
        errors += l.contains("error") ? 1 : 0;
    // One error for each of the ten bad lines, so the quoted sky name must add none.
    EXPECT_EQ(errors, int(std::size(bad))) << run.stdoutText;
    ASSERT_NE(run.first("quality"), nullptr);
    EXPECT_EQ((*run.first("quality"))["quality"], 3);
}

} // namespace
} // namespace destruct::test
