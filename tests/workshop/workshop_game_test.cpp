// The workshop screens in the assembled game scene, driven as a player would from the console.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Only `get`, `widget`, `pref` and `call` commands print a result line, so the indices below count
// those and skip `frames`, `net`, `press` and `type`. Here they are the user id, rating bar,
// registration form, label, login form and filter result.
TEST(WorkshopGameScene, AccountWindowFormsAndRatingBarAnswerThePlayer) {
    GameRun run = runGame(R"(frames 3
net wait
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
    // Stops the test on a wrong count, since the checks below index into the lines.
    ASSERT_EQ(run.lines.size(), 6u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["value"], -1);
    EXPECT_EQ(run.lines[1]["value"]["active"], false) << "the rating bar waits for a community map";
    EXPECT_EQ(run.lines[2]["value"]["active"], true) << "no remembered account: registration first";
    // "short" has five characters, one fewer than the form accepts. Both password fields match, so
    // length is the only thing wrong with them.
    EXPECT_EQ(run.lines[3]["value"]["text"], "6+ symbols are required");
    EXPECT_EQ(run.lines[4]["value"]["active"], true);
    // The doubled letters in "aadmiin" do not hide the word: the filter still reports it as
    // "admin".
    EXPECT_EQ(run.lines[5]["result"], "Invalid word:admin");
}

// The game's own loopback server: a new account closes the forms and names the player, the next start logs
// in by itself with the password it kept sealed, a community map arrives with its owner and rating, and
// Log out forgets the account.
TEST(WorkshopGameScene, RegistersThenLogsInByItselfOnTheNextStart) {
    // The three runs below share this directory, which is how the account made in the first is
    // known to the later ones.
    const std::string data = makeTempDir();
    GameRun first = runGame(R"(frames 3
net wait
press Canvas/Workshop/AccountButton
type Canvas/Workshop/AccountWindow/AccountPanel/Nickname Newcomer
type Canvas/Workshop/AccountWindow/AccountPanel/Password secret123
type Canvas/Workshop/AccountWindow/AccountPanel/Registration/Repeat secret123
press Canvas/Workshop/AccountWindow/AccountPanel/Registration/Register
net wait
get DatabaseManager.userID
pref has Pass
frames 2
widget Canvas/Workshop/AccountWindow/AccountLine/Label
widget Canvas/Workshop/AccountWindow/AccountPanel
widget Canvas/Workshop/AccountWindow/LoggedIn/LogOut
)",
                            {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(first.status, 0) << first.stdoutText;
    ASSERT_EQ(first.lines.size(), 5u) << first.stdoutText;
    // A positive id means the server accepted the account; without one the value is -1. The next
    // run compares its own id with this one.
    EXPECT_GT(first.lines[0]["value"].get<int>(), 0);
    EXPECT_EQ(first.lines[1]["value"], false) << "the password never goes to the preference store";
    EXPECT_EQ(first.lines[2]["value"]["text"], "Logged in as: Newcomer") << "not a lasting Processing...";
    EXPECT_EQ(first.lines[3]["value"]["active"], false) << "the forms close";
    EXPECT_EQ(first.lines[4]["value"]["active"], true) << "a Log out button in their place";

    // Nothing is typed or pressed in this run, so the login has to come from what the first run
    // stored. `realwait` lets real time pass before `net wait` looks for requests to finish.
    GameRun next = runGame(R"(frames 3
realwait 2.1
net wait
get DatabaseManager.userID
widget Canvas/Workshop/AccountWindow/AccountPanel/Nickname
call DatabaseManager.GetRandomMap 1
net wait
get DatabaseManager.mapownerdata
widget Canvas/Workshop/RatingBar
)",
                           {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(next.status, 0) << next.stdoutText;
    // Five lines for four readings: lines[2] is the result of the GetRandomMap call itself and is
    // left unchecked.
    ASSERT_EQ(next.lines.size(), 5u) << next.stdoutText;
    // The same id shows that the old account was logged in, not that a second one was registered.
    EXPECT_EQ(next.lines[0]["value"], first.lines[0]["value"]);
    EXPECT_EQ(next.lines[1]["value"]["text"], "Newcomer");
    EXPECT_NE(next.lines[3]["value"], "-1/-1") << "a community map carries its owner record";
    // The counterpart of the first test, where the bar is inactive because no community map has
    // been loaded.
    EXPECT_EQ(next.lines[4]["value"]["active"], true);

    // Waits as the second run does, so the automatic login is done before Log out is pressed.
    // Otherwise -1 could simply mean that nobody had logged in yet.
    GameRun out = runGame(R"(frames 3
realwait 2.1
net wait
press Canvas/Workshop/AccountButton
press Canvas/Workshop/AccountWindow/LoggedIn/LogOut
frames 2
get DatabaseManager.userID
pref has Login
widget Canvas/Workshop/AccountWindow/AccountPanel/LoginForm
)",
                          {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(out.status, 0) << out.stdoutText;
    ASSERT_EQ(out.lines.size(), 3u) << out.stdoutText;
    EXPECT_EQ(out.lines[0]["value"], -1);
    EXPECT_EQ(out.lines[1]["value"], false) << "Log out forgets the account";
    // This differs from a start with no remembered account, which shows the registration form
    // first.
    EXPECT_EQ(out.lines[2]["value"]["active"], true) << "the login form comes back";
}

} // namespace
} // namespace destruct::test
