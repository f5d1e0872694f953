// Every stored setting, set through its control in the game scene, comes back in a new process of the game
// on its control, in the settings record and in what it drives (camera, clock, mixer, launcher, effects).
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"
#include "settings/stored_settings.h"
#include "support/run_game.h"
#include "support/test_paths.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace destruct::test {
namespace {

// Drives the game as a separate process through a text script and checks the JSON lines it prints
// back. A table of cases supplies both the script that works the controls and the expectations
// checked after a second start. Processes that must see the same stored settings are given the
// same data directory. Small helpers turn a case into script lines, replace placeholders by entity
// ids and find a reply by its command word and path. Further tests cover a fresh start, stored
// values out of range and a restart of the scene within one process.
const std::string kGame = "Canvas/PauseMenuRoot/PauseMenu/Pages/Game/";
const std::string kGraphics = "Canvas/PauseMenuRoot/PauseMenu/Pages/Graphics/";

/// One setting: how a player sets it, and where the new value must be read after the restart. A word
/// `$NAME` in a console path stands for the id of an entity the first run looked up.
struct Case {
    // Must equal the name of an entry in storedSettings(), because the coverage check in the first
    // test compares the two.
    std::string setting;
    // The path prefix also decides when the control is worked: settingScript picks the cases of a
    // page by it.
    std::string control; ///< widget path from the scene root
    std::string act;     ///< "toggle", "slide V" or "select I"
    // Compared with isOn, index or value, whichever the widget's reply carries, so its type has to
    // suit the control: a boolean for a toggle, a number for a selector or slider.
    nlohmann::json shown;
    std::string record; ///< console path into the settings record (or the store), empty when none
    // May differ from the value set on the control: the auto-fire slider is put at 0.2 and
    // SLite.autotime is expected to read 5, which is 1 / 0.2.
    nlohmann::json recorded;
    std::string driven; ///< console path of what the setting drives, empty when nothing else holds it
    // Worked out from the setting where the driven value is on another scale: physics quality 1.5
    // expects a fixed step of 0.059 / 1.5, about 0.0393.
    nlohmann::json drives;
};

// The order of the table is the order of the actions within a page. A new stored setting needs an
// entry here, or the first test fails.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"VisualExplosions",
         kGame + "VisualExplosions",
         "toggle",
         false,
         "scenesettings.explosion",
         0,
         "",
         {}},
        {"CollisionDamage", kGame + "CollisionDamage", "toggle", true, "scenesettings.ProDest", true, "", {}},
        {"ExplosionLight", kGame + "ExplosionLight", "toggle", false, "scenesettings.Light", false, "", {}},
        {"AdditionalDebris",
         kGame + "AdditionalDebris",
         "toggle",
         false,
         "scenesettings.AdditionDebs",
         false,
         "",
         {}},
        {"AmbientOcclusion",
         kGraphics + "AmbientOcclusion",
         "toggle",
         true,
         "",
         {},
         "$AO:Entity.active",
         true},
        {"Vignette", kGraphics + "Vignette", "toggle", false, "", {}, "$VIGNETTE:Entity.active", false},
        {"Blur", kGraphics + "Blur", "toggle", true, "", {}, "$BLUR:Entity.active", true},
        {"Smoke", kGame + "Smoke", "toggle", false, "scenesettings.Smoke", false, "", {}},
        {"Sticking", kGame + "Sticking", "toggle", false, "scenesettings.velcro", false, "", {}},
        {"ImpactSlowMotion",
         kGame + "ImpactSlowMotion",
         "toggle",
         false,
         "scenesettings.impactSlowMo",
         false,
         "",
         {}},
        {"FrameRateCap", kGraphics + "FrameRateCap", "toggle", true, "", {}, "", {}},
        {"InstantSpeed",
         kGame + "InstantSpeed",
         "toggle",
         true,
         "scenesettings.forceTimeChange",
         true,
         "",
         {}},
        {"Interpolation",
         kGame + "Interpolation",
         "toggle",
         false,
         "scenesettings.interpolation",
         false,
         "",
         {}},
        {"StickMode",
         kGame + "StickMode/Control",
         "select 1",
         1,
         "",
         {},
         "$STICK:MoveJoystick.joystickType",
         1},
        {"DebrisDetail", kGame + "DebrisDetail/Control", "slide 3", 3, "scenesettings.type", 3, "", {}},
        {"PhysicsQuality", kGame + "PhysicsQuality/Control", "slide 1.5", 1.5, "scenesettings.FDT", 1.5,
         "time.fixedDeltaTime", 0.059 / 1.5},
        {"ExplosionEffects",
         kGame + "ExplosionEffects/Control",
         "select 1",
         1,
         "scenesettings.explosionPack",
         1,
         "",
         {}},
        {"DebrisLimit",
         kGame + "DebrisLimit/Control",
         "slide 500",
         500,
         "scenesettings.maxDebris",
         500,
         "",
         {}},
        // Every scene starts without scatter, whatever was set before.
        {"Scatter", kGame + "Scatter/Control", "slide 5", 0, "scenesettings.Scat", 0, "SLite.scat", 0},
        {"EffectsVolume",
         kGame + "EffectsVolume/Control",
         "slide 0.45",
         0.45,
         "scenesettings.FXV",
         0.45,
         "",
         {}},
        {"MusicVolume", kGame + "MusicVolume/Control", "slide 0.6", 0.6, "scenesettings.MscV", 0.6,
         "$MUSIC:AudioSource.volume", 0.6},
        {"Sensitivity", kGame + "Sensitivity/Control", "slide 2", 2, "scenesettings.sens", 2,
         "$PLAYER:LookRotator.speed", 2},
        {"FieldOfView", kGame + "FieldOfView/Control", "slide 80", 80, "scenesettings.FOV", 80,
         "$CAMERA:Camera.fieldOfView", 80},
        {"GameSpeed", kGame + "GameSpeed/Control", "slide 1", 1, "scenesettings.rate", 1, "time.timeScale",
         1},
        {"AutoFirePeriod", "Canvas/WeaponBar/AutoRate", "slide 0.2", 0.2, "SLite.autotime", 5, "", {}},
        // On a desktop without a touch screen: switched on, the touch layout comes back with the game.
        {"TouchControls", kGame + "TouchControls", "toggle", true, "", {}, "TouchLayout.shown", true},
    };
    return all;
}

/// The entities the second run reads from, by the names its paths use.
const std::map<std::string, std::string> kLookups = {
    {"CAMERA", "find MainCamera"},          {"PLAYER", "find Player"},
    {"MUSIC", "get PauseMenu.Ms"},          {"AO", "get PauseMenu.ambientOcclusion"},
    {"VIGNETTE", "get PauseMenu.vignette"}, {"BLUR", "get PauseMenu.blurEffect"},
    {"STICK", "get PauseMenu.jostick"},
};

/// "slide 3" on a control becomes "slide CONTROL 3".
std::string actLine(const Case& c) {
    // An act without a blank, such as "toggle", has no argument, so the control's path simply
    // follows it.
    size_t blank = c.act.find(' ');
    if (blank == std::string::npos) return c.act + " " + c.control + "\n";
    // The second substr starts at the blank itself, so the argument brings its own separator
    // along.
    return c.act.substr(0, blank) + " " + c.control + c.act.substr(blank) + "\n";
}

/// Sets every setting as a player would: the pages while the menu is open, the auto-fire rate on the
/// weapon bar, which stores it when auto-fire is switched. The menu is opened twice more afterwards.
std::string settingScript() {
    // Cancel opens the pause menu, and the frame after it lets the game handle the key before a
    // control is touched.
    std::string s = "frames 2\nkey cancel\nframes 1\n";
    // Appends the actions of those cases whose control path begins with the given prefix, in table
    // order.
    auto actOn = [&s](const std::string& page) {
        for (const Case& c : cases())
            if (c.control.starts_with(page)) s += actLine(c);
    };
    actOn(kGame);
    // The graphics controls sit on another page, so the menu is switched to it before they are
    // worked.
    s += "call PauseMenu.GraphicSettings\n";
    actOn(kGraphics);
    s += "key cancel\nframes 1\nkey cancel\nframes 1\nkey cancel\nframes 1\n";
    actOn("Canvas/WeaponBar/");
    // Switching twice stores the rate and leaves auto-fire as it was found.
    s += "toggle Canvas/WeaponBar/AutoFire\ntoggle Canvas/WeaponBar/AutoFire\n";
    // The lookups print the ids that idsFrom reads out of this run's output.
    for (const auto& [name, command] : kLookups)
        s += command + "\n";
    return s;
}

// Replaces a leading placeholder by an entity id: with CAMERA as 12, "$CAMERA:Camera.fieldOfView"
// becomes "@12:Camera.fieldOfView". Other paths come back unchanged. A name missing from ids makes
// at() throw, so callers check that the lookups succeeded first.
std::string withIds(std::string path, const std::map<std::string, int>& ids) {
    if (!path.starts_with("$")) return path;
    size_t colon = path.find(':');
    return "@" + std::to_string(ids.at(path.substr(1, colon - 1))) + path.substr(colon);
}

// Matches the replies of the first run to the lookup names. A lookup without a reply gets no
// entry, which the caller notices by comparing the sizes of the two maps.
std::map<std::string, int> idsFrom(const GameRun& run) {
    std::map<std::string, int> ids;
    for (const auto& [name, command] : kLookups) {
        // The reply repeats the command's argument under the command word, so "find MainCamera" is
        // recognised by "find" holding "MainCamera".
        std::string word = command.substr(command.find(' ') + 1);
        for (const nlohmann::json& l : run.lines) {
            // A find answers with a list of ids, of which the first is taken; a get on a reference
            // answers with a single id.
            if (l.value("find", "") == word) ids[name] = l["value"][0].get<int>();
            if (l.value("get", "") == word) ids[name] = l["value"].get<int>();
        }
    }
    return ids;
}

// Returns the first matching reply, or null when there is none. The pointer leads into run.lines,
// so the run must outlive it. When a script reads the same path twice, the later reply has to be
// searched for separately.
const nlohmann::json* valueOf(const GameRun& run, const std::string& key, const std::string& name) {
    for (const nlohmann::json& l : run.lines)
        if (l.value(key, "") == name) return &l["value"];
    return nullptr;
}

// A null got fails here with the given label, but the assertion leaves only this helper; the
// calling test goes on.
void expectSame(const nlohmann::json* got, const nlohmann::json& want, const std::string& what) {
    ASSERT_TRUE(got) << what;
    // Numbers get a tolerance because a setting kept as a float does not give back a decimal such
    // as 0.45 exactly, and because 1 and 1.0 should agree. Booleans are not numbers to the JSON
    // library, so they are compared exactly.
    if (want.is_number() && got->is_number())
        EXPECT_NEAR(got->get<double>(), want.get<double>(), 1e-4) << what;
    else
        EXPECT_EQ(*got, want) << what;
}

/// The `settings` lines after the echo `marker` (all of them when empty), by setting name.
std::map<std::string, nlohmann::json> settingsAfter(const GameRun& run, const std::string& marker) {
    std::map<std::string, nlohmann::json> got;
    bool on = marker.empty();
    for (const nlohmann::json& l : run.lines) {
        // Each echo decides anew, so lines count from the marker's echo up to the next echo with
        // another text.
        if (l.contains("echo")) on = l["echo"] == marker;
        // A later line for the same setting replaces the earlier one.
        if (on && l.contains("setting")) got[l["setting"]] = l;
    }
    return got;
}

TEST(StoredSettingsInTheGame, EverySettingSetThroughItsControlComesBackInANewProcess) {
    // Guards the table itself: a setting added to the game without a case would otherwise go
    // untested unnoticed.
    for (const StoredSetting& s : storedSettings()) {
        bool covered = false;
        for (const Case& c : cases())
            covered = covered || c.setting == s.name;
        EXPECT_TRUE(covered) << s.name << " needs a case here";
    }
    // The directory is all that the two runs are given in common, so a value found in the second
    // one came through the store.
    std::string data = makeTempDir() + "/data";
    GameRun one = runGame(settingScript(), {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(one.status, 0) << one.stdoutText;
    // The ids come from the first process but are used in the second, which relies on the scene
    // giving its entities the same ids at both starts.
    std::map<std::string, int> ids = idsFrom(one);
    ASSERT_EQ(ids.size(), kLookups.size()) << one.stdoutText;

    // The physics quality comes back once the first map stands (0.75 s after it is built).
    std::string read = "frames 2\nrealwait 1.5\n";
    // Records and driven values are read before the menu is opened, so they show what loading
    // alone has set.
    for (const Case& c : cases()) {
        if (!c.record.empty()) read += "get " + c.record + "\n";
        if (!c.driven.empty()) read += "get " + withIds(c.driven, ids) + "\n";
    }
    read += "key cancel\nframes 1\n";
    for (const Case& c : cases())
        read += "widget " + c.control + "\n";
    // Reads the camera a second time, now with the menu open; the field of view case has already
    // read it once before.
    read += "get " + withIds("$CAMERA:Camera.fieldOfView", ids) + "\n";
    GameRun two = runGame(read, {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(two.status, 0) << two.stdoutText;

    for (const Case& c : cases()) {
        SCOPED_TRACE(c.setting);
        const nlohmann::json* w = valueOf(two, "widget", c.control);
        ASSERT_TRUE(w) << c.control;
        // Toggles report isOn, selectors index and sliders value, so the field present tells the
        // kind of control.
        const char* field = w->contains("isOn") ? "isOn" : w->contains("index") ? "index" : "value";
        expectSame(&(*w)[field], c.shown, "its control");
        if (!c.record.empty()) expectSame(valueOf(two, "get", c.record), c.recorded, "the record");
        if (!c.driven.empty())
            expectSame(valueOf(two, "get", withIds(c.driven, ids)), c.drives, "what it drives");
    }
    // Opening the menu must leave the player's field of view on the camera.
    int fovLines = 0;
    for (const nlohmann::json& l : two.lines)
        if (l.value("get", "") == withIds("$CAMERA:Camera.fieldOfView", ids)) {
            ++fovLines;
            EXPECT_NEAR(l["value"].get<double>(), 80, 1e-4) << "read " << fovLines << " of the camera";
        }
    // One read before the menu opened and one after; a missing reply would otherwise let the loop
    // pass without checking it.
    EXPECT_EQ(fovLines, 2);
}

TEST(StoredSettingsInTheGame, AFreshStartRunsAtTheDefaultSpeedAndShowsTheVolumesThatPlay) {
    GameRun run = runGame("realwait 4\nget scenesettings.rate\nwidget Canvas/TimeScale/Caption/Label\n"
                          "pref get GameSpeed float\nkey cancel\nframes 1\nwidget " +
                              kGame + "EffectsVolume/Control\nwidget " + kGame + "MusicVolume/Control\n",
                          {"--scene", "game"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    // The rate is the square of the stored speed: 0.3 * 0.3 = 0.09.
    expectSame(valueOf(run, "get", "scenesettings.rate"), 0.09,
               "the slow motion: the time scale 0.3 squared");
    const nlohmann::json* shown = valueOf(run, "widget", "Canvas/TimeScale/Caption/Label");
    ASSERT_TRUE(shown);
    expectSame(&(*shown)["text"], "Full speed", "slow motion waits for the first impact");
    expectSame(valueOf(run, "pref", "GameSpeed"), 0.3, "the stored setting");
    for (const char* volume : {"EffectsVolume/Control", "MusicVolume/Control"}) {
        const nlohmann::json* w = valueOf(run, "widget", kGame + volume);
        ASSERT_TRUE(w) << volume;
        expectSame(&(*w)["value"], 0.2, volume);
    }
}

/// A stored value no control could give, and what the game takes instead.
struct Invalid {
    std::string setting;
    const char* key;
    float stored;
    // Chooses between setInt and setFloat when the value is written to the store.
    bool whole;
    // Expected on the control and, where the setting has one, in the record.
    double loaded;
};

TEST(StoredSettingsInTheGame, StoredValuesOutsideTheirRangeAreHeldToItWithAWarning) {
    const Invalid invalid[] = {
        {"GameSpeed", prefkey::kGameSpeed, -2, false, 0.05},
        {"FieldOfView", prefkey::kFOV, NAN, false, 60},
        {"Sensitivity", prefkey::kSens, 0, false, 1},
        {"MusicVolume", prefkey::kMscV, 3, false, 1},
        {"PhysicsQuality", prefkey::kFDT, -1, false, 0.8},
        {"DebrisDetail", prefkey::kType, 9, true, 5},
        {"DebrisLimit", prefkey::kDebrisLimit, -40, true, 0},
        {"AutoFirePeriod", prefkey::kAutoGunTime, 0, false, 0.1},
        {"TouchControls", prefkey::kTouchControls, 7, true, 1},
    };
    std::string data = makeTempDir() + "/data";
    {
        // The inner block ends the store's lifetime before the game opens the same directory.
        auto store = PrefStore::open(data);
        for (const Invalid& c : invalid)
            c.whole ? store->setInt(c.key, int(c.stored)) : store->setFloat(c.key, c.stored);
    }
    GameRun run =
        runGame("realwait 1.5\nsettings\nget scenesettings.rate\nfind Player\nkey cancel\nframes 1\n"
                "widget " +
                    kGame + "GameSpeed/Control\n",
                {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    auto got = settingsAfter(run, "");
    for (const Invalid& c : invalid) {
        SCOPED_TRACE(c.setting);
        // A setting missing from the output yields a null here, which fails the comparison with a
        // number.
        expectSame(&got[c.setting]["control"], c.loaded, "its control");
        // Some settings have no record and report null for it, so only their control is checked.
        if (!got[c.setting]["record"].is_null())
            expectSame(&got[c.setting]["record"], c.loaded, "the record");
        EXPECT_NE(run.stderrText.find("[warning] settings: stored \"" + std::string(c.key) + "\""),
                  std::string::npos)
            << run.stderrText;
    }
    // The held speed is squared like any other: 0.05 * 0.05 = 0.0025.
    expectSame(valueOf(run, "get", "scenesettings.rate"), 0.05 * 0.05, "time eases to the held speed");
    const nlohmann::json* speed = valueOf(run, "widget", kGame + "GameSpeed/Control");
    ASSERT_TRUE(speed);
    expectSame(&(*speed)["value"], 0.05, "the speed slider shows a number");

    // The look sensitivity is stored on closing the menu, so the next start still finds 0.
    const nlohmann::json* player = valueOf(run, "find", "Player");
    ASSERT_TRUE(player);
    // The player's id from this run is used again in the next process, as in the first test.
    std::string look = "@" + std::to_string((*player)[0].get<int>()) + ":LookRotator.speed";
    GameRun next = runGame("frames 2\nget " + look + "\n", {"--scene", "game", "--data-dir", data});
    expectSame(valueOf(next, "get", look), 1, "a look sensitivity of 0 or less means 1");
}

TEST(StoredSettingsInTheGame, TheRestartScriptFindsEverySettingAsItLeftIt) {
    std::string data = makeTempDir() + "/data";
    std::ifstream in(sourcePath("/assets/scripts/settings_restart.txt"));
    std::stringstream script;
    script << in.rdbuf();
    GameRun one = runGame(script.str(), {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(one.status, 0) << one.stdoutText;
    // The script restarts the scene within one process and prints the settings on both sides of
    // it, each block introduced by its echo.
    auto before = settingsAfter(one, "before the restart");
    auto after = settingsAfter(one, "after the restart");
    GameRun two = runGame("frames 2\nrealwait 1.5\nsettings\n", {"--scene", "game", "--data-dir", data});
    ASSERT_EQ(two.status, 0) << two.stdoutText;
    auto again = settingsAfter(two, "");
    for (const StoredSetting& s : storedSettings()) {
        SCOPED_TRACE(s.name);
        // Checked before the maps are indexed, since operator[] would quietly add an empty entry
        // for a missing name.
        ASSERT_TRUE(before.count(s.name) && after.count(s.name) && again.count(s.name));
        // Before the restart, the store and the control must agree, and the record too where there
        // is one.
        const nlohmann::json& left = before[s.name];
        EXPECT_TRUE(left["stored"] == left["control"] &&
                    (left["record"].is_null() || left["record"] == left["stored"]))
            << left.dump();
        if (s.perScene) {
            EXPECT_EQ(after[s.name]["stored"], s.fallback) << "starts every scene at its default";
        } else {
            // A setting left at its default would look the same after being lost, so the
            // comparisons below would prove nothing.
            EXPECT_NE(left["stored"], s.fallback) << "the script leaves it at another value than its default";
            EXPECT_EQ(after[s.name], left) << "after the restart of the scene";
        }
        // Compared with the state after the restart, not before it, so that settings which return
        // to their default with every scene fit the same check.
        EXPECT_EQ(again[s.name], after[s.name]) << "in a new process";
    }
}

} // namespace
} // namespace destruct::test
