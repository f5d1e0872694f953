// The console end to end: the real binary, headless, reading a script.
#include "support/run_game.h"

#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Feeds scripts to the game and checks its exit status and the JSON lines it prints. The cases
// cover bad commands, scene and preference commands, how many frames a wait takes, and preferences
// kept between two runs. Replies are matched by position, so adding or removing a script command
// that prints shifts the indexes used after it.
TEST(Console, UnknownNamesAreErrorsAndTheRunExitsWithOne) {
    const char* cases[] = {"call time.nosuch", "bogus 1 2",           "get nobody.field", "get time.nosuch",
                           "destroy @999",     "spawn no/such 0 0 0", "frames x"};
    std::string script;
    // The echo after each bad line proves the script went on, and pairs the output: the error of
    // case i is at 2i, its echo at 2i + 1.
    for (const char* line : cases)
        script += std::string(line) + "\necho after\n";
    GameRun run = runGame(script, {"--scene", "empty"});
    EXPECT_EQ(run.status, 1);
    // Every bad line reports its own error and the script goes on to the next line.
    ASSERT_EQ(run.lines.size(), 2 * std::size(cases)) << run.stdoutText;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(run.lines[2 * i].contains("error")) << cases[i] << "\n" << run.stdoutText;
        EXPECT_EQ(run.lines[2 * i + 1], nlohmann::json::parse(R"({"echo":"after"})")) << cases[i];
    }
    EXPECT_NE(run.lines[0]["error"].get<std::string>().find("time.nosuch"), std::string::npos)
        << "the error names what was unknown";
}

TEST(Console, DrivesTheSceneAndPrintsJsonLines) {
    GameRun run = runGame(R"(# a comment line
new crate 1 2 3
set @crate:Transform.position [4, 5, 6]
get @crate:Transform.position
set @crate:Entity.tag Debries
count Debries
set time.timeScale 0.5
wait 0.25
get time.time
frames 3
get time.frameCount
destroy @crate
frames 1
count Debries
pref set "Some Key" float 0.3
pref get "Some Key"
pref has missing
echo "two  words" ""
)",
                          {"--scene", "empty", "--frame-dt", "0.02"});
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_GE(run.lines.size(), 8u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["new"], "crate");
    EXPECT_TRUE(run.lines[0]["id"].is_number_integer());
    EXPECT_EQ(run.lines[1]["value"], nlohmann::json::parse("[4.0, 5.0, 6.0]"));
    EXPECT_EQ(run.lines[2], nlohmann::json::parse(R"({"count":"Debries","value":1})"));
    // The time scale is halved before the wait, so a wait counted in unscaled seconds would add
    // only about 0.125 here. The small tolerance absorbs rounding in the summed frame times.
    EXPECT_GE(run.lines[3]["value"].get<double>(), 0.25 - 1e-6);
    // The script runs a frame between destroy and count, so this does not settle what a count in
    // the same frame would give.
    EXPECT_EQ(run.lines[5], nlohmann::json::parse(R"({"count":"Debries","value":0})"));
    EXPECT_EQ(run.lines[6], nlohmann::json::parse(R"({"pref":"Some Key","value":0.3})"));
    EXPECT_EQ(run.lines[7], nlohmann::json::parse(R"({"pref":"missing","value":false})"));
    // Arguments are joined by one space: the double space inside the quotes survives, and the
    // empty last argument leaves the trailing space.
    EXPECT_EQ(run.lines[8], nlohmann::json::parse(R"({"echo":"two  words "})"));
}

// A wait ends in the frame at which its time has passed, as timed routines do: S made of whole frames
// runs exactly that many, though the console reads S as a float (0.1f lies just above 0.1).
TEST(Console, WaitsRunTheFramesTheirSecondsAddUpTo) {
    struct Case {
        // Expected frames are the seconds divided by 0.02, rounded up: 0.1 gives 5, and 0.15 gives
        // 7.5 and so 8.
        const char* wait;
        int frames;
    } cases[] = {{"wait 0.1", 5}, {"wait 0.02", 1}, {"wait 0.15", 8}, {"wait 0", 0}, {"realwait 0.1", 5}};
    std::string script = "frames 3\nset scenesettings.forceTimeChange true\ncall scenesettings.SetSpeed 1\n"
                         "frames 1\nget time.frameCount\n";
    // The frame count is read after every wait, so each reading is also the starting point for the
    // next case.
    for (const Case& c : cases)
        script += std::string(c.wait) + "\nget time.frameCount\n";
    GameRun run = runGame(script, {"--scene", "game", "--frame-dt", "0.02"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_EQ(run.lines.size(), std::size(cases) + 2) << run.stdoutText;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(run.lines[i + 2]["value"].get<int>() - run.lines[i + 1]["value"].get<int>(),
                  cases[i].frames)
            << cases[i].wait << " at 0.02 s frames and time scale 1";
}

TEST(Console, PreferencesSurviveAProcessRestart) {
    // Both runs get this directory, the only thing that links the two processes.
    std::string data = makeTempDir();
    GameRun first = runGame("pref set Tut int 1\npref set GameSpeed float 0.5\n",
                            {"--scene", "empty", "--data-dir", data});
    ASSERT_EQ(first.status, 0);
    GameRun second =
        runGame("pref get Tut\npref get GameSpeed int 7\n", {"--scene", "empty", "--data-dir", data});
    ASSERT_EQ(second.lines.size(), 2u) << second.stdoutText;
    EXPECT_EQ(second.lines[0]["value"], 1);
    EXPECT_EQ(second.lines[1]["value"], 7) << "a float key read as an int gives the default";
}

} // namespace
} // namespace destruct::test
