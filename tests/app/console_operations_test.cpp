// Every operation the console offers on the weapons, maps, interface, controls and settings of the game
// scene still resolves, the harmless ones run, and the ones a player reaches do what the player sees.
#include "support/run_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace destruct::test {
namespace {

/// One operation: `args` are passed when it is safe to run headless; otherwise it is called with one
/// argument too many, which names it without running it.
struct Operation {
    // Either "Name.Operation" or "@entity:Component.Operation". The same text is echoed before the
    // call and used to find this entry again, so it has to match exactly.
    std::string target;
    // Separated by spaces, just as they are written on the script line. Ignored when run is false.
    std::string args;
    // False for operations that must not take effect during the test. Such a call is expected to
    // fail on its argument count.
    bool run = true;
    // How many arguments the operation takes, read only when run is false. Too small a value here
    // could make the call valid and really run it.
    int arity = 0;
};

// Entities of the assembled scene, named by path or by a `find` the script runs first.
const std::string kStick = "@Canvas/Controls/LookJoystick:Jost";
// The form is a path from the scene root, a colon and the component, and the table appends the
// operation name. These strings must be defined above the table, because it is built from them
// when the program starts.
const std::string kMoveStick = "@Canvas/Controls/MoveStick:MoveJoystick";
const std::string kTutorial = "@Canvas/Controls/Tutorial:Tutorial";
const std::string kStats = "@Canvas/Hud/Stats:StatBar";

// The entries run in this order in one scene, so each one sees what the earlier ones left behind:
// the stick gets its pointer down, drag and up in sequence. A target may appear twice, as the look
// stick's FixPos does, provided both entries have the same run value. The names @rig, @rocket and
// @fall come from the start of the test's script.
const std::vector<Operation> kOperations = {
    {"Weaponer.PickWeapon", "1"},
    {"Weaponer.SetPack", "0"},
    {"Weaponer.SetWeapon", "0"},
    {"Weaponer.FireMod", "true"},
    {"Weaponer.ExplosionVisual", "true"},
    {"Weaponer.SuggestRecalc", "false"},
    {"Weaponer.SetCPower", "5"},
    {"Weaponer.SetCRadius", "5"},
    {"Weaponer.SetCDuration", "1"},
    {"Weaponer.Changer", ""},
    {"Weaponer.GoPlay", ""},
    {"Weaponer.EquipWeapon", ""},
    {"SLite.Shoot", ""},
    {"SLite.Place", ""},
    {"SLite.MShoot", ""},
    {"SLite.Boom", ""},
    {"SLite.PlaceBoom", ""},
    {"SLite.PlaceEarthQuake", ""},
    {"SLite.AirSpawn", ""},
    {"SLite.DeadRocket", ""},
    {"SLite.Antzoom", ""},
    {"SLite.SetAutoSpeed", "0.5"},
    {"SLite.ToggleAutoShoot", "false"},
    {"SLite.AutoShoot", "", false, 0},
    {"SLite.ClearAll", ""},
    {"@rocket:Lrocket.StrightFly", ""},
    {"@rocket:Lrocket.BeeFly", ""},
    {"@rocket:Lrocket.isBall", ""},
    {"@rocket:Lrocket.RandRot", ""},
    {"@rocket:Lrocket.AddDissolver", ""},
    {"@fall:Deadrocket.Example", ""},
    {"Mapper.getCurrentTerrainID", ""},
    {"Mapper.SetTerrainTo", "0"},
    {"Mapper.MapViewer", ""},
    {"Mapper.SwitchPack", "0"},
    {"Mapper.MapSwitch", "0"},
    {"Mapper.Back", ""},
    {"Mapper.PausePress", ""},
    {"Mapper.Play", "", false, 0},
    {"Mapper.BuildMod", "", false, 0},
    {"Mapper.RestartCurrentMap", "", false, 0},
    {"Mapper.RestartRoutine", "", false, 0},
    {"Mapper.Deactivate", "", false, 1},
    {"Mapper.GoScene", "", false, 1},
    {"Mapper.Starter", "", false, 0},
    {"Mapper.PhysicsLower", "", false, 0},
    {"PauseMenu.Pause", ""},
    {"PauseMenu.GameSettings", ""},
    {"PauseMenu.GraphicSettings", ""},
    {"PauseMenu.Help", ""},
    {"PauseMenu.Maps", ""},
    {"PauseMenu.Weaponry", ""},
    {"PauseMenu.GamePage", ""},
    {"PauseMenu.gamePageAddress", ""},
    {"PauseMenu.FOV", "70"},
    {"PauseMenu.Sensetivity", "1"},
    {"PauseMenu.Scatter", "10"},
    {"PauseMenu.FXvol", "0.2"},
    {"PauseMenu.Musvol", "0.2"},
    {"PauseMenu.GameSpeed", "1"},
    {"PauseMenu.SliderGravity", "9.81"},
    {"PauseMenu.HandGravity", "9.81"},
    {"PauseMenu.SetGravity", "9.81"},
    {"PauseMenu.DefaultGravity", "true"},
    {"PauseMenu.ToggleVisExplosion", "true"},
    {"PauseMenu.SmokeToggle", "true"},
    {"PauseMenu.HightFPS", "false"},
    {"PauseMenu.SetJostType", "0"},
    {"PauseMenu.Contine", ""},
    {"PauseMenu.Contin", ""},
    {"PauseMenu.ReScene", "", false, 0},
    {"PauseMenu.desk", "", false, 0},
    {"PauseMenu.menu", "", false, 0},
    {"HUDController.isPaused", ""},
    {"HUDController.PauseTime", "false"},
    {"HUDController.HUDSpeed", "true"},
    {"HUDController.Crosshair", "true"},
    {"HUDController.RestrartButton", "true"},
    {"HUDController.HUDstat", "true"},
    {"HUDController.SetGameSpeed", "1"},
    {"HUDController.unPause", ""},
    {"HUDController.ResertBuilderUI", ""},
    {kStats + ".ResetFPS", "true"},
    {kStats + ".ResetRB", "true"},
    {kStats + ".FrameCounter", "", false, 1},
    {kStats + ".BodyCounter", "", false, 1},
    {"@Canvas/PauseMenuRoot:Pausepress.Paus", ""},
    {"@Canvas/PauseMenuRoot:Pausepress.Cont", ""},
    {"@Music:MusVolume.vol", ""},
    {kStick + ".FixJost", "true"},
    {kStick + ".FixPos", "true"},
    {kStick + ".ButtonController", "false"},
    {kStick + ".Horizontal", ""},
    {kStick + ".Vertical", ""},
    {kStick + ".OnPointerDown", "1700 300"},
    {kStick + ".OnDrag", "1750 320"},
    {kStick + ".OnPointerUp", "1750 320"},
    {kMoveStick + ".Horizontal", ""},
    {kMoveStick + ".Vertical", ""},
    {kStick + ".FixPos", "false"},
    {kMoveStick + ".SetButsControl", "false"},
    {kMoveStick + ".SetModeByInt", "0"},
    {"@rig:LookRotator.RotateCam", "10 5"},
    {"@rig:LookRotator.RotCharW", ""},
    {"@rig:LookRotator.forceUpdateRot", ""},
    {"@rig:LookRotator.ResetRot", ""},
    {"@rig:DesktopControls.free", ""},
    {"@rig:DesktopControls.Click", ""},
    {"@rig:PlayerController.TutorEnd", ""},
    {kTutorial + ".UpdateStep", ""},
    {kTutorial + ".NextStep", ""},
    {kTutorial + ".PreviusStep", ""},
    {kTutorial + ".FinishTutorial", "", false, 0},
    {"TouchLayout.SetTouchControls", "true"},
    {"scenesettings.SetSpeed", "1"},
    {"scenesettings.getSliderRate", ""},
    {"scenesettings.getTargetRate", ""},
    {"scenesettings.SetPhysics", "1"},
    {"scenesettings.Getfdt", ""},
    {"scenesettings.GetfdtRate", ""},
    {"scenesettings.GoToTargetSpeed", ""},
    {"scenesettings.LimitUpdate", ""},
    {"scenesettings.ClearDebris", ""},
    {"scenesettings.Load", "", false, 1},
    {"scenesettings.Loading", "", false, 1},
};

/// The call that names `op`: its own arguments, or one more than it takes.
std::string callLine(const Operation& op) {
    // An entry that runs gives "call Weaponer.SetCPower 5", or just "call Weaponer.Changer"
    // without arguments. One that must not run gives "call Mapper.Play 0" for arity 0 and "call
    // Mapper.GoScene 0 0" for arity 1.
    std::string line = "call " + op.target;
    if (op.run) return op.args.empty() ? line : line + " " + op.args;
    // The <= makes arity + 1 zeros, which is the one argument too many.
    for (int i = 0; i <= op.arity; ++i)
        line += " 0";
    return line;
}

TEST(ConsoleOperations, EveryOperationOfTheGameSceneResolvesAndTheHarmlessOnesRun) {
    // The opening commands create the names that the table uses: rig for the player, rocket and
    // fall for two spawned rockets. They come before the first echo, so the loop below does not
    // take their output lines for answers.
    std::string script = "frames 2\nfind Player as rig\nspawn rockets/rocket 0 30 40 as rocket\n"
                         "spawn rockets/fall_rocket 5 30 40 as fall\nframes 1\n";
    // The echo labels the answer that follows it, so an answer is matched to its operation by name
    // and not by line position.
    for (const Operation& op : kOperations)
        script += "echo " + op.target + "\n" + callLine(op) + "\n";
    // A fixed frame time keeps the simulated steps the same length on every machine.
    GameRun run = runGame(script, {"--scene", "game", "--frame-dt", "0.02"});
    std::string current;
    // Counts operations that got an answer. Compared with the table's size at the end, it reveals
    // calls that printed nothing.
    size_t answered = 0;
    for (const auto& line : run.lines) {
        // An echo opens a new operation, and the next line that is not an echo is taken as its
        // answer. If a call prints nothing, the next echo replaces the label and the count stays
        // one short.
        if (line.contains("echo")) {
            current = line["echo"];
            continue;
        }
        // Skips the output of the setup commands, and further lines after an operation has already
        // been answered.
        if (current.empty()) continue;
        const Operation* op = nullptr;
        // There is no break, so the last entry with this target wins. That is why two entries for
        // one target have to agree on run.
        for (const Operation& o : kOperations)
            if (o.target == current) op = &o;
        ASSERT_NE(op, nullptr) << line.dump();
        ++answered;
        if (op->run) {
            EXPECT_TRUE(line.contains("call")) << current << ": " << line.dump();
        } else {
            // A line without an error gives empty text here, so an operation that ran by mistake
            // fails the check below.
            std::string error = line.value("error", "");
            // The word "arguments" separates a refused argument count, which proves that the name
            // resolved, from the error for an unknown name.
            EXPECT_NE(error.find("arguments"), std::string::npos) << current << " ran: " << line.dump();
        }
        current.clear();
    }
    // Also fails when the game stops early, since the remaining operations then have no answer.
    // The full output is printed to show where it ended.
    EXPECT_EQ(answered, kOperations.size()) << run.stdoutText;
}

/// The value of the `n`th line that answers `get` of `field`.
nlohmann::json got(const GameRun& run, const std::string& field, int n = 0) {
    // n is lowered only on a matching line, because && stops at the first false test. With n = 1
    // the first match takes it to 0 and the second is returned; with too few matches the result is
    // a JSON null.
    for (const auto& line : run.lines)
        if (line.contains("get") && line["get"] == field && n-- == 0) return line["value"];
    return nullptr;
}

// One script drives all the checks, so a later step starts from the state of the earlier ones.
// Fields read twice are told apart by their order: index 0 is the first get and index 1 the
// second.
TEST(ConsoleOperations, WeaponKeysMapViewerPauseAndLookActAsThePlayerSeesThem) {
    // PickWeapon counts from 0, so 2 means the third weapon. The look speed is set to 1 and the
    // rotation reset before RotateCam, so that a turn of 30 can be read back as 30.
    GameRun run = runGame(R"(frames 2
find Player as rig
call Weaponer.PickWeapon 2
get Weaponer.cgun
call Mapper.MapViewer
get Mapper.inuse
call Mapper.Back
get Mapper.inuse
call @Canvas/PauseMenuRoot:Pausepress.Paus
get @Canvas/PauseMenuRoot/PauseMenu:Entity.active
call PauseMenu.Contine
frames 1
get @Canvas/PauseMenuRoot/PauseMenu:Entity.active
call @Canvas/Controls/LookJoystick:Jost.FixJost false
pref has NofixJost
set @rig:LookRotator.speed 1
call @rig:LookRotator.ResetRot
call @rig:LookRotator.RotateCam 30 0
get @rig:LookRotator.angH
call @Canvas/Controls/Tutorial:Tutorial.NextStep
get @Canvas/Controls/Tutorial:Tutorial.curStep
)",
                          {"--scene", "game", "--frame-dt", "0.02"});
    // A script line that fails makes the game exit with 1, so 0 also shows that the commands
    // without a check below resolved.
    EXPECT_EQ(run.status, 0) << run.stdoutText;
    EXPECT_EQ(got(run, "Weaponer.cgun"), 2) << "the third weapon of the pack is armed";
    EXPECT_EQ(got(run, "Mapper.inuse"), true) << "the map viewer is open";
    EXPECT_EQ(got(run, "Mapper.inuse", 1), false) << "and Back closes it";
    EXPECT_EQ(got(run, "@Canvas/PauseMenuRoot/PauseMenu:Entity.active"), true);
    // The script runs one frame after Contine before it reads the state again.
    EXPECT_EQ(got(run, "@Canvas/PauseMenuRoot/PauseMenu:Entity.active", 1), false)
        << "Contine closes the menu";
    // The script has a single pref command, so the first pref line is the answer about NofixJost.
    // The pointer is null if it is absent, hence the ASSERT.
    const nlohmann::json* stored = run.first("pref");
    ASSERT_NE(stored, nullptr) << run.stdoutText;
    EXPECT_EQ((*stored)["value"], true) << "a stick that follows the finger is remembered";
    // The tolerance covers float rounding in the angle.
    EXPECT_NEAR(got(run, "@rig:LookRotator.angH").get<double>(), 30, 1e-4);
    EXPECT_EQ(got(run, "@Canvas/Controls/Tutorial:Tutorial.curStep"), 1) << "the hint moves on a step";
}

} // namespace
} // namespace destruct::test
