// The workshop screens in the assembled game scene, driven as a player would from the console.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

TEST(WorkshopGameScene, AccountWindowFormsAndRatingBarAnswerThePlayer) {
    GameRun run = runGame(R"(frames 3
get DatabaseManager.userID
widget Canvas/Workshop/RatingBar
press Canvas/Workshop/AccountButton
widget Canvas/Workshop/AccountWindow/AccountPanel/Registration
type Canvas/Workshop/AccountWindow/AccountPanel/Nickname Builder
type Canvas/Workshop/AccountWindow/AccountPanel/Password short
type Canvas/Workshop/AccountWindow/AccountPanel/Registration/Repeat short
press Canvas/Workshop/AccountWindow/AccountPanel/Registration/Register
widget Canvas/Workshop/AccountWindow/AccountLine/Label
press Canvas/Workshop/AccountWindow/AccountPanel/Registration/ToLogin
widget Canvas/Workshop/AccountWindow/AccountPanel/LoginForm
call DatabaseManager.StringFilter aadmiin false
)",
                          {"--scene", "game"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_EQ(run.lines.size(), 6u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["value"], -1);
    EXPECT_EQ(run.lines[1]["value"]["active"], false) << "the rating bar waits for a community map";
    EXPECT_EQ(run.lines[2]["value"]["active"], true) << "no remembered account: registration first";
    EXPECT_EQ(run.lines[3]["value"]["text"], "6+ symbols are required");
    EXPECT_EQ(run.lines[4]["value"]["active"], true);
    EXPECT_EQ(run.lines[5]["result"], "Invalid word:admin");
}

} // namespace
} // namespace destruct::test
