// The pause menu screen in the built game: every switch and setting survives a restart of the process,
// the scene buttons reload and leave, and a screenshot shows the open menu.
#include "support/png_decoder.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace destruct::test {
namespace {

// Runs the built game on short command scripts and judges it by the JSON lines it prints. The
// persistence test builds two scripts from the tables in switches() and settings(), runs them one
// after the other on one data directory, and compares the widgets the second run reports with what
// the tables expect. The button tests each need a single script, and the last test decodes a
// screenshot and counts pixels by colour. The path constants also serve as page markers: the
// prefix of a path tells which page must be open before its widget can be operated.
const std::string kPages = "Canvas/PauseMenuRoot/PauseMenu/Pages/";
const std::string kGame = kPages + "Game/";
const std::string kGraphics = kPages + "Graphics/";

// A switch and the state it has with a fresh data directory. The test toggles each one once, so an
// entry with onAtFirst true must come back with isOn false.
struct Switch {
    std::string path;
    bool onAtFirst;
};

// Every path must begin with kGame or kGraphics: the script picks its toggles by these prefixes,
// so an entry with another one would stay untouched and still be expected to have changed.
const std::vector<Switch>& switches() {
    static const std::vector<Switch> all = {
        {kGame + "VisualExplosions", true},
        {kGame + "CollisionDamage", false},
        {kGame + "ExplosionLight", true},
        {kGame + "AdditionalDebris", true},
        {kGame + "Smoke", true},
        {kGame + "Sticking", true},
        {kGame + "InstantSpeed", false},
        {kGame + "Interpolation", true},
        {kGame + "HudSpeedSwitch", false},
        {kGame + "CrosshairSwitch", true},
        {kGame + "RestartSwitch", false},
        {kGame + "FpsSwitch", true},
        {kGame + "BodiesSwitch", true},
        {kGraphics + "AmbientOcclusion", false},
        {kGraphics + "Vignette", true},
        {kGraphics + "Blur", false},
        {kGraphics + "FrameRateCap", false},
    };
    return all;
}

// A control that takes an argument. The given text is pasted into the script, while afterRestart
// is a separate number because the two can differ: Scatter is set to 5 and comes back as 0.
struct Setting {
    std::string path;
    std::string command; ///< "slide" or "select"
    std::string given;
    double afterRestart;
};

// All of these sit on the game page, because the script operates them in one pass after returning
// to it. A setting on another page would need a pass of its own.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> all = {
        {kGame + "DebrisDetail/Control", "slide", "3", 3},
        {kGame + "DebrisLimit/Control", "slide", "500", 500},
        {kGame + "PhysicsQuality/Control", "slide", "1.5", 1.5},
        {kGame + "Sensitivity/Control", "slide", "2", 2},
        {kGame + "FieldOfView/Control", "slide", "80", 80},
        {kGame + "MusicVolume/Control", "slide", "0.6", 0.6},
        {kGame + "EffectsVolume/Control", "slide", "0.45", 0.45},
        {kGame + "Scatter/Control", "slide", "5", 0}, // every scene starts without scatter
        {kGame + "StickMode/Control", "select", "1", 1},
        {kGame + "ExplosionEffects/Control", "select", "1", 1},
    };
    return all;
}

// The first matching line wins; lines of other commands yield an empty name and are passed over.
// The pointer leads into the run's own lines, so the run must outlive it, and it is null when the
// widget was not reported.
const nlohmann::json* widgetLine(const GameRun& run, const std::string& path) {
    for (auto& l : run.lines)
        if (l.value("widget", "") == path) return &l["value"];
    return nullptr;
}

// Two runs given the same directory form a restart; a new directory means a fresh start.
std::vector<std::string> menuScene(const std::string& dataDir) {
    return {"--scene", "pausemenu", "--data-dir", dataDir};
}

TEST(PauseMenuScreen, EverySwitchAndSettingSurvivesARestart) {
    std::string data = makeTempDir() + "/data";
    // Each page can be operated only while it is shown.
    std::string first = "key cancel\nframes 1\n";
    // The game page is the one shown when the menu opens, so its switches can be toggled without
    // calling for a page first.
    for (const Switch& s : switches())
        if (s.path.starts_with(kGame)) first += "toggle " + s.path + "\n";
    first += "call PauseMenu.GraphicSettings\n";
    for (const Switch& s : switches())
        if (s.path.starts_with(kGraphics)) first += "toggle " + s.path + "\n";
    first += "call PauseMenu.GameSettings\n";
    for (const Setting& s : settings())
        first += s.command + " " + s.path + " " + s.given + "\n";
    // Closing the menu is part of the test, since some values, such as the look sensitivity, are
    // stored only then.
    first += "key cancel\nframes 1\n";
    GameRun one = runGame(first, menuScene(data));
    ASSERT_EQ(one.status, 0) << one.stdoutText;

    // The switches are read before the menu is opened, so their state must be restored by the
    // start of the scene and not by the opening.
    std::string second = "frames 1\n";
    for (const Switch& s : switches())
        second += "widget " + s.path + "\n";
    second += "key cancel\nframes 1\n";
    for (const Setting& s : settings())
        second += "widget " + s.path + "\n";
    // These reads check effects rather than controls: the toggles turned the HUD speed switch on,
    // the crosshair switch off and smoke off.
    second += "widget Canvas/Hud/SpeedSlider\nwidget Canvas/Hud/Crosshair\nget scenesettings.Smoke\n";
    GameRun two = runGame(second, menuScene(data));
    ASSERT_EQ(two.status, 0) << two.stdoutText;
    for (const Switch& s : switches()) {
        const nlohmann::json* w = widgetLine(two, s.path);
        ASSERT_TRUE(w) << s.path;
        EXPECT_EQ((*w)["isOn"], !s.onAtFirst) << s.path;
    }
    for (const Setting& s : settings()) {
        const nlohmann::json* w = widgetLine(two, s.path);
        ASSERT_TRUE(w) << s.path;
        // A slider reports its number as value and a dropdown its choice as index; one of them is
        // taken so that a single comparison serves both.
        double shown = w->contains("value") ? (*w)["value"].get<double>() : (*w)["index"].get<double>();
        EXPECT_NEAR(shown, s.afterRestart, 1e-4) << s.path;
    }
    EXPECT_TRUE((*widgetLine(two, "Canvas/Hud/SpeedSlider"))["active"]);
    EXPECT_FALSE((*widgetLine(two, "Canvas/Hud/Crosshair"))["active"]);
    ASSERT_TRUE(two.first("get"));
    EXPECT_EQ((*two.first("get"))["value"], false) << "smoke stays off";
}

// The value 0.9 is a marker put into the running menu. Had ReScene not replaced the menu, the
// later get would read the marker back.
TEST(PauseMenuScreen, RestartReloadsTheSceneAndTheMenuButtonLeavesForTheTitle) {
    GameRun run =
        runGame("frames 1\nset PauseMenu.gams 0.9\ncall PauseMenu.ReScene\nframes 2\nget PauseMenu.gams\n"
                "call PauseMenu.menu\nframes 1\nstat\n",
                {"--scene", "pausemenu"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    ASSERT_TRUE(run.first("get"));
    EXPECT_NE((*run.first("get"))["value"], 0.9) << "a fresh menu after the reload";
    ASSERT_TRUE(run.first("stat"));
    EXPECT_EQ((*run.first("stat"))["stat"], "title");
}

TEST(PauseMenuScreen, InTheGameSceneTheMenuReachesTheWeaponScreenTheMapViewerAndTheHud) {
    GameRun run =
        runGame("frames 60\nkey cancel\nframes 1\nget time.timeScale\ncall PauseMenu.Weaponry\n"
                "get Weaponer.inuse\ncall Weaponer.GoPlay\nkey cancel\nframes 1\ncall PauseMenu.Maps\n"
                "get Mapper.inuse\ncall HUDController.PauseTime true\nget time.timeScale\n",
                {"--scene", "game"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    // Two of the four reads ask for the same time.timeScale, so a lookup by name could not tell
    // them apart. The answers are kept in printed order, and the size check guards the indexing.
    std::vector<nlohmann::json> got;
    for (auto& l : run.lines)
        if (l.contains("get")) got.push_back(l["value"]);
    ASSERT_EQ(got.size(), 4u) << run.stdoutText;
    EXPECT_EQ(got[0], 0) << "the back key paused the game";
    EXPECT_EQ(got[1], true) << "the weapons button opened the weapon screen";
    EXPECT_EQ(got[2], true) << "the maps button opened the map viewer";
    EXPECT_EQ(got[3], 0) << "the HUD's pause stops time";
}

// The shell returns 0 only when it finds the command; otherwise the screenshot test is skipped,
// not failed.
bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

struct Rgb {
    int r, g, b;
};

TEST(PauseMenuScreen, TheScreenshotShowsTheOpenMenu) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    std::string dir = makeTempDir(), png = dir + "/menu.png", script = dir + "/open.txt";
    // The doubled backslashes leave a plain \n for printf to turn into line breaks. The && makes
    // the whole command fail if the script cannot be written.
    std::string cmd = "printf 'key cancel\\nframes 2\\n' > '" + script + "' && ";
    // As the renderer's own screenshot test: X under a virtual display, no leak checks for the GL driver.
    cmd +=
        "env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 "
        "1280x720x24' '" +
        destructBinary() + "' --scene pausemenu --data-dir '" + dir + "/data' --exec '" + script +
        "' --screenshot '" + png + "' --frames 60 --size 960x540 >'" + dir + "/out.txt' 2>&1";
    // The result is a wait status, not an exit code, so it must be checked for a normal exit
    // before the code is taken from it.
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "see " << dir << "/out.txt";
    DecodedImage img = readPngFile(png);
    ASSERT_TRUE(img.ok);
    ASSERT_EQ(img.width, 960);
    // Rows follow one another with three bytes a pixel: (50, 80) in a picture 960 wide starts at
    // byte (80 * 960 + 50) * 3 = 230550. Nothing checks the range, so callers must stay inside the
    // picture.
    auto at = [&](int x, int y) {
        const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    // The continue button: the blue one at the top of the side column (row 0 is the top of the picture).
    int blue = 0, all = 0;
    // Covers 20 rows of 90 pixels, 1800 in all. Asking for more than half leaves room for pixels
    // of another colour, such as a label.
    for (int y = 80; y < 100; ++y)
        for (int x = 50; x < 140; ++x, ++all) {
            Rgb c = at(x, y);
            // The lead over red is what rejects light greys: white has blue 255 but would need
            // more than 255 + 80.
            blue += c.b > 180 && c.b > c.r + 80 ? 1 : 0;
        }
    EXPECT_GT(blue, all / 2) << "the continue button";
    // The pages' panel fills the right side with a dark surface over the dimmed scene.
    int dark = 0, panel = 0;
    // Every fourth pixel each way is enough for a large surface: 50 rows of 173 samples, of which
    // more than half must be dark.
    for (int y = 300; y < 500; y += 4)
        for (int x = 250; x < 940; x += 4, ++panel) {
            Rgb c = at(x, y);
            dark += c.r < 60 && c.g < 60 && c.b < 70 ? 1 : 0;
        }
    EXPECT_GT(dark, panel / 2) << "the settings panel";
}

} // namespace
} // namespace destruct::test
