// TestScript: NextLevel loads scene number 1 at the end of the frame.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Runs the game on a short script that calls NextLevel and asks for a widget before and after one
// frame. The first answer has to come from the old scene and the last from the new one, so a load
// inside the call would fail.
TEST(TestScriptNextLevel, LoadsTheSecondSceneAtTheEndOfTheFrame) {
    GameRun run = runGame(R"(new Script 0 0 0
add @Script TestScript
call @Script:TestScript.NextLevel
widget Canvas/Controls
frames 1
widget Canvas/Play
)",
                          {"--scene", "controls"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    const nlohmann::json* before = run.first("widget");
    ASSERT_TRUE(before) << run.stdoutText;
    EXPECT_EQ((*before)["widget"], "Canvas/Controls") << "still the controls scene in the calling frame";
    EXPECT_EQ(run.lines.back()["widget"], "Canvas/Play") << run.stdoutText;
    EXPECT_EQ(run.lines.back()["value"]["type"], "Button");
}

} // namespace
} // namespace destruct::test
