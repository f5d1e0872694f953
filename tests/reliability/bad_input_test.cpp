// Bad input through the real game binary: console numbers, command-line flags and out-of-range settings
// end in clear errors, never in a crash, a hang or a silent success.
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace destruct::test {
namespace {

// Runs the game as a separate process on a short console script, then judges it by its exit
// status, its JSON reply lines and its error output. Status 1 goes with scripts in which a line
// failed, 2 with refused flags, and 0 with runs that held a bad value or carried on past bad
// content. Replies are mostly found by position, so adding a script line that prints something
// shifts the indexes below it. Tests about stored settings run the game twice on one data folder,
// the first run preparing what the second one reads. An empty text from errorOf means that the
// reply carries no error.
std::string errorOf(const nlohmann::json& line) {
    return line.contains("error") ? line["error"].get<std::string>() : std::string();
}

TEST(BadConsoleInput, EveryBadLineIsAnErrorAndTheScriptGoesOn) {
    struct Case {
        const char* line;
        const char* says; ///< part of the error
    };
    // The entity number does not fit in 32 bits, and the first case wants it back whole, so an id
    // cut short on the way would be noticed. The nan cases matter beside the negative ones because
    // NaN fails every comparison, and a plain check for less than zero lets it through.
    const Case cases[] = {
        {"destroy @99999999999", "no entity @99999999999"},
        {"get @99999999999:Entity.name", "no entity"},
        {"set @99999999999:Entity.tag x", "no entity"},
        {"tag @99999999999 x", "no entity"},
        {"add @99999999999 Rigidbody", "no entity"},
        {"call time.nosuch @99999999999", "unknown method"},
        {"frames -5", "cannot be negative"},
        {"wait nan", "usage: wait S"},
        {"wait -1", "cannot be negative"},
        {"realwait inf", "usage: realwait S"},
        {"spawn blocks/stone_cube nan 0 0", "expected X Y Z"},
        {"set time.frameCount 5", "time.frameCount is read-only"},
        {"set scenesettings.StoneHoldForce 3", "read-only"},
        {"set @box:Entity.layer 40", "0 to 31"},
        {"set @box:Entity.layer -1", "0 to 31"},
    };
    std::string script = "new box 0 0 0\n";
    for (const Case& c : cases)
        script += std::string(c.line) + "\necho after\n";
    script += "get @box:Entity.layer\n";
    GameRun run = runGame(script, {"--scene", "game", "--frame-dt", "0.02"});
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    // One reply for the box, two for each case and one for the final get: 15 cases make 32 lines.
    ASSERT_EQ(run.lines.size(), 2 + 2 * std::size(cases)) << run.stdoutText;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const nlohmann::json& reply = run.lines[1 + 2 * i];
        EXPECT_NE(errorOf(reply).find(cases[i].says), std::string::npos) << cases[i].line << ": " << reply;
        EXPECT_EQ(run.lines[2 + 2 * i], nlohmann::json::parse(R"({"echo":"after"})")) << cases[i].line;
    }
    EXPECT_EQ(run.lines.back()["value"], 0) << "a refused layer leaves the old one";
}

TEST(BadConsoleInput, APushPastAFloatsRangeIsAnErrorAndTheBodyKeepsItsMotion) {
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it would turn into
    // infinity if it were narrowed unchecked.
    GameRun run = runGame(R"(spawn blocks/stone_cube -20 10.5 35 as b
frames 1
set @b:Rigidbody.velocity [1e39, 0, 0]
set @b:Rigidbody.angularVelocity [0, -1e39, 0]
set physics.gravity [0, 1e300, 0]
frames 1
get @b:Rigidbody.velocity
get physics.gravity
)",
                          {"--scene", "game", "--frame-dt", "0.02"});
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    // The frames lines print nothing: the replies are the spawn at 0, the three refused sets at 1
    // to 3 and the two gets at 4 and 5.
    ASSERT_EQ(run.lines.size(), 6u) << run.stdoutText;
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_NE(errorOf(run.lines[i]).find("expected a finite number"), std::string::npos) << run.lines[i];
    // One 0.02 s frame of falling adds a fraction of a metre per second, so 100 leaves ample room
    // while still catching a huge velocity.
    for (const auto& v : run.lines[4]["value"])
        EXPECT_LT(std::abs(v.get<double>()), 100) << run.lines[4];
    EXPECT_LT(run.lines[5]["value"][1].get<double>(), 0) << "gravity still pulls down";
}

// A step of 1e-10 s or a time scale of a million would make a frame that never ends: the clock's fields
// keep to what the stored game speed (0.05 to 1.5) and physics quality (0.3 to 2) can give them.
TEST(BadConsoleInput, TheClocksFieldsKeepToWhatTheSettingsCanGive) {
    GameRun run = runGame(R"(frames 2
set time.fixedDeltaTime 1e-10
get time.fixedDeltaTime
set time.timeScale 1e6
get time.timeScale
set time.maximumDeltaTime 1e39
get time.maximumDeltaTime
frames 2
set time.timeScale 0.5
get time.timeScale
set time.timeScale nan
)",
                          {"--scene", "game", "--frame-dt", "0.02"});
    EXPECT_EQ(run.status, 1) << run.stdoutText;
    // Sets that succeed print nothing, even when the value was held to a bound, so the replies are
    // the four gets and the refused nan.
    ASSERT_EQ(run.lines.size(), 5u) << run.stdoutText;
    // The smallest step comes from the slowest speed, 0.05 squared, and the highest physics
    // quality, 2: 0.0025 to the power 0.7 is about 0.0151, and times 0.059 / 2 that is about
    // 0.000445 s.
    EXPECT_NEAR(run.lines[0]["value"].get<double>(), std::pow(0.05 * 0.05, 0.7) * 0.059 / 2, 1e-6);
    EXPECT_FLOAT_EQ(run.lines[1]["value"].get<float>(), 1.5f * 1.5f);
    // 2.25 * 0.33 = 0.7425. Here 1e39 is held to the upper bound, whereas the body's velocity
    // refuses the same number.
    EXPECT_FLOAT_EQ(run.lines[2]["value"].get<float>(), 1.5f * 1.5f * 0.33f)
        << "the catch-up at the top speed";
    EXPECT_FLOAT_EQ(run.lines[3]["value"].get<float>(), 0.5f) << "a value in range is kept as given";
    // NaN has no nearest bound to be held to, so it is refused instead.
    EXPECT_NE(errorOf(run.lines[4]).find("expected a number"), std::string::npos) << run.lines[4];
    EXPECT_NE(run.stderrText.find("time.fixedDeltaTime 1e-10 is outside"), std::string::npos)
        << "held with a warning, as stored settings are";
}

TEST(BadFlags, EachIsAClearErrorAndANonZeroExit) {
    std::string dir = makeTempDir();
    // 4294967297 is 2^32 + 1 and would pass as 1 frame if it were cut to 32 bits. The last case
    // names a path that exists but is a folder, not a script.
    const std::vector<std::vector<std::string>> cases = {
        {"--frame-dt", "nan"},
        {"--frame-dt", "inf"},
        {"--seed", "-1"},
        {"--seed", "99999999999999999999999"},
        {"--frames", "4294967297"},
        {"--frames", "-1"},
        {"--size", "1280x720junk"},
        {"--size", "x720"},
        {"--data-dir", ""},
        {"--screenshot", ""},
        {"--assets", dir + "/no-such-assets"},
        {"--exec", dir},
    };
    for (const auto& args : cases) {
        std::vector<std::string> all = {"--scene", "empty"};
        all.insert(all.end(), args.begin(), args.end());
        GameRun run = runGame("echo ran\n", all);
        EXPECT_EQ(run.status, 2) << args[0] << " '" << args[1] << "'";
        // The missing echo shows that the flag was refused before the script began, not after some
        // of it had run.
        EXPECT_EQ(run.first("echo"), nullptr) << args[0] << " '" << args[1] << "': the game ran";
    }
}

/// A copy of the game's assets made of links to its files, in folders of its own.
std::string linkedAssets() {
    namespace fs = std::filesystem;
    // This path has to be absolute, because a relative link target is resolved from the folder
    // that holds the link.
    const fs::path from = sourcePath("/assets");
    const fs::path to = makeTempDir() + "/assets";
    fs::create_directories(to);
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        // The walk gives a folder before its contents, so the parent is already there when a file
        // is linked. Real folders let a test add files without touching the source assets.
        const fs::path there = to / e.path().lexically_relative(from);
        if (e.is_directory())
            fs::create_directories(there);
        else
            fs::create_symlink(e.path(), there);
    }
    return to.string();
}

TEST(BadContent, ASymlinkLoopInAnAssetFolderIsALoadErrorNamingIt) {
    namespace fs = std::filesystem;
    const std::string assets = linkedAssets();
    const std::vector<std::string> loops = {"templates/loop.json", "meshes/loop.json", "materials/loop.json",
                                            "sounds/loop.wav"};
    // The target is the bare file name, which resolves inside the link's own folder:
    // templates/loop.json points to itself, and opening it fails with the system's loop error.
    for (const auto& loop : loops)
        fs::create_symlink(fs::path(loop).filename(), assets + "/" + loop);
    GameRun run = runGame("count Player\n", {"--scene", "game", "--assets", assets});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    ASSERT_NE(run.first("count"), nullptr) << "the game runs: " << run.stderrText;
    EXPECT_EQ((*run.first("count"))["value"], 1) << "the rest of the content loaded";
    for (const auto& loop : loops)
        EXPECT_NE(run.stderrText.find(assets + "/" + loop + ": Too many levels of symbolic links"),
                  std::string::npos)
            << loop << "\n"
            << run.stderrText;
}

TEST(OutOfRangeSettings, StoredAndConsoleValuesAreHeldToTheSlidersRange) {
    std::string data = makeTempDir();
    // Values that froze every later start, blanked or bent the view, or ran time away.
    GameRun first = runGame("pref set FDT float 1e5\npref set FOV float nan\npref set GameSpeed float 90\n",
                            {"--scene", "empty", "--data-dir", data});
    ASSERT_EQ(first.status, 0) << first.stdoutText;
    // The same data folder is passed again, so this run starts from the three bad values stored by
    // the first.
    GameRun second = runGame(R"(realwait 1.5
get scenesettings.FDT
get scenesettings.FOV
set scenesettings.FDT -1
get scenesettings.FDT
call PauseMenu.PhysQualSpeed 1e30
pref get FDT
call PauseMenu.FOV 1e30
get scenesettings.FOV
set scenesettings.forceTimeChange true
call scenesettings.SetSpeed 100
frames 60
get time.timeScale
)",
                             {"--scene", "game", "--frame-dt", "0.02", "--data-dir", data});
    EXPECT_EQ(second.status, 0) << second.stdoutText;
    std::vector<double> got;
    // Replies without a number are skipped, leaving the five gets and the pref get in script
    // order. A value printed as null would be dropped too and would fail the count.
    for (auto& l : second.lines)
        if (l.contains("value") && l["value"].is_number()) got.push_back(l["value"].get<double>());
    ASSERT_EQ(got.size(), 6u) << second.stdoutText;
    EXPECT_LE(got[0], 2.0) << "stored physics quality is held to the slider";
    // NaN would fail this check and the next, since both comparisons are false for it.
    EXPECT_GE(got[1], 30.0) << "a stored NaN field of view takes a value the slider offers";
    EXPECT_LE(got[1], 110.0);
    EXPECT_GT(got[2], 0.0) << "a negative physics quality never stops physics";
    EXPECT_LE(got[3], 2.0) << "the menu's handler stores no more than its slider offers";
    EXPECT_LE(got[4], 110.0);
    EXPECT_LE(got[5], 1.5 * 1.5 + 1e-4) << "60 frames finished, at a time scale the slider offers";
}

TEST(ScriptConsole, ALogListenerEndsWithItsScript) {
    // The game scene logs as its timed start-up runs on after the script: no line may reach the gone
    // script console.
    GameRun run = runGame("log on\nframes 2\n", {"--scene", "game", "--frame-dt", "0.02", "--frames", "120"});
    // The exit status is the whole check: a crash in the frames that follow the script would
    // change it.
    EXPECT_EQ(run.status, 0) << run.stdoutText;
}

TEST(UnsavedSettings, AFailedPrefWriteIsAnError) {
    std::string data = makeTempDir();
    // The healthy run comes first, because the store and its saved 1 must exist before writing is
    // blocked.
    ASSERT_EQ(runGame("pref set Tut int 1\n", {"--scene", "empty", "--data-dir", data}).status, 0);
    // Side files that cannot be made leave the store readable but unwritable, as a full disk does.
    std::filesystem::create_directories(data + "/prefs.db-wal");
    std::filesystem::create_directories(data + "/prefs.db-shm");
    const char* script = "pref get Tut\npref set Tut int 2\nwidget Canvas/Hud/SettingsNotice\n";
    GameRun run = runGame(script, {"--scene", "game", "--data-dir", data});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.lines.size(), 3u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["value"], 1) << "what was saved is still read";
    EXPECT_NE(errorOf(run.lines[1]).find("could not be saved"), std::string::npos) << run.lines[1];
    EXPECT_TRUE(run.lines[2].contains("widget")) << "the player is told: " << run.lines[2];
    // The same query has to fail in an ordinary run; otherwise finding the notice above would not
    // show that the failed write raised it.
    GameRun healthy = runGame("widget Canvas/Hud/SettingsNotice\n", {"--scene", "game"});
    EXPECT_NE(errorOf(healthy.lines.at(0)), "") << "no notice while settings are kept";
}

} // namespace
} // namespace destruct::test
