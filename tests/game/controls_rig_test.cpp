// The controls rig: touches reach each control, the switches drive them, the hint goes for good, and the
// "controls" scene can be driven from the console.
#include "game/controls_rig.h"

#include "controls/controls_fixture.h"
#include "controls/joy_controller.h"
#include "controls/look_rotator.h"
#include "controls/move_joystick.h"
#include "settings/pref_keys.h"

namespace destruct::test {
namespace {

// Builds the control rig in a test scene and sends touches at positions worked out from the
// widgets' own rectangles, then runs the "controls" scene as a program and checks the replies it
// prints. The fixture's constructor looks up the joystick and the look rotator once, and its tests
// read their fields directly after each touch or tap. The console tests have no such pointers:
// they index the printed replies by position, so adding or moving a query in a script shifts the
// indexes checked below it.
class ControlsRigTest : public ControlsTest {
  protected:
    ControlsRigTest() {
        PrefStore::current().setInt(prefkey::kTouchControls, 1); // the sticks are what is tested here
        player = entity("Player", {0, 3, 0});
        player->setTag("Player");
        root = buildControlsRig(scene(), player, canvas);
        frames(1);
        jost = Jost::J.get();
        look = player->get<LookRotator>();
    }
    // A missing path is recorded as a failure and gives the origin, so the test carries on without
    // following a null pointer. An entity that is found must carry a RectTransform.
    Vec2 centreOf(const std::string& path) {
        Entity* e = scene().findByPath("Canvas/Controls/" + path);
        EXPECT_TRUE(e) << path;
        return e ? e->get<RectTransform>()->screenRect().center() : Vec2{};
    }
    void tap(const std::string& path) {
        Vec2 at = centreOf(path);
        press(at);
        release(at);
    }

    Entity *player = nullptr, *root = nullptr;
    Jost* jost = nullptr;
    LookRotator* look = nullptr;
};

TEST_F(ControlsRigTest, TouchesReachTheLookAreaTheLookStickAndTheMoveStick) {
    ASSERT_TRUE(jost && look);
    EXPECT_EQ(look->js.get(), jost);

    // The drag runs 100 to the right and must turn the look by 10, which is a tenth for each unit.
    press({1000, 700});
    moveTo({1100, 700});
    release({1100, 700});
    EXPECT_FLOAT_EQ(look->angH, 10) << "a drag on the open screen turns the look";

    Vec2 stick = centreOf("LookJoystick/Stick");
    // The touch lands 65 above the stick's centre, and that offset must read as 0.5.
    press(stick + Vec2{0, 65});
    EXPECT_FLOAT_EQ(jost->inpVec.y, 0.5f);
    frames(10);
    EXPECT_GT(look->angV, 0);
    // The finger lifts where it was held, so the return to zero comes from the release and not
    // from the finger's position.
    release(stick + Vec2{0, 65});
    EXPECT_EQ(jost->inpVec, Vec2{});

    Vec2 move = centreOf("MoveStick/Background");
    float z = player->transform().position().z;
    press(move + Vec2{0, 130});
    frames(5);
    release(move + Vec2{0, 130});
    EXPECT_GT(player->transform().position().z, z + 1) << "the rig flies where it looks";
}

TEST_F(ControlsRigTest, SwitchesDriveTheirControlsAndPersist) {
    auto* joy = player->get<JoyController>();
    ASSERT_TRUE(joy);
    // The fixed stick is on at the start, so this tap turns it off. That also hides the
    // LookButtons switch, which is why FixedStick is tapped again before LookButtons can be.
    tap("Switches/FixedStick");
    EXPECT_FALSE(jost->fixpos);
    EXPECT_TRUE(prefs().has(prefkey::kNofixJost));
    EXPECT_FALSE(scene().findByPath("Canvas/Controls/Switches/LookButtons")->activeInHierarchy());
    tap("Switches/FixedStick");
    EXPECT_TRUE(jost->fixpos);
    tap("Switches/LookButtons");
    EXPECT_TRUE(jost->buttonsControl);
    EXPECT_TRUE(prefs().has(prefkey::kButsCtrl));
    tap("Switches/TouchOffset");
    EXPECT_TRUE(jost->offsetter);
    EXPECT_TRUE(prefs().has(prefkey::kFixJostPos));
    tap("Switches/MoveButtons");
    EXPECT_TRUE(joy->jostick->buttonControl);
    EXPECT_TRUE(prefs().has(prefkey::kButsControl));
}

TEST(ControlsScene, TheHintIsDismissedForGoodAndTheTutorialResumes) {
    // Both runs get this one data directory, so the second starts from what the first one stored.
    const std::string data = makeTempDir();
    const std::vector<std::string> args{"--scene", "controls", "--data-dir", data};
    GameRun first = runGame(R"(widget Canvas/Controls/Hint
widget Canvas/Controls/Tutorial
press Canvas/Controls/Hint/Ok
frames 1
widget Canvas/Controls/Hint
widget Canvas/Controls/Tutorial/Step0
press Canvas/Controls/Tutorial/Next
frames 1
pref get Tut int
pref get ControlsTut int
)",
                            args);
    ASSERT_EQ(first.status, 0) << first.stdoutText;
    // Six replies are four widget queries and two pref queries, as press and frames add none.
    // Index 2 is therefore the hint after Ok, and index 3 is Step0.
    ASSERT_EQ(first.lines.size(), 6u) << first.stdoutText;
    EXPECT_EQ(first.lines[0]["value"]["active"], true) << "the hint shows on a first start";
    EXPECT_EQ(first.lines[1]["value"]["active"], false) << "the tutorial waits behind the hint";
    EXPECT_EQ(first.lines[2]["value"]["active"], false);
    EXPECT_EQ(first.lines[3]["value"]["active"], true);
    EXPECT_EQ(first.lines[4]["value"], 1);
    EXPECT_EQ(first.lines[5]["value"], 1);

    GameRun again = runGame(R"(widget Canvas/Controls/Hint
widget Canvas/Controls/Tutorial/Step1
widget Canvas/Controls/Tutorial/Step2
)",
                            args);
    ASSERT_EQ(again.lines.size(), 3u) << again.stdoutText;
    EXPECT_EQ(again.lines[0]["value"]["active"], false) << "dismissed for good";
    EXPECT_EQ(again.lines[1]["value"]["active"], false);
    // Next moved the tutorial from Step0 to Step1 and left 1 in ControlsTut; the following start
    // shows the step after it, Step2.
    EXPECT_EQ(again.lines[2]["value"]["active"], true) << "resumes after the step shown last";
}

TEST(ControlsScene, TheConsoleDrivesTheLookJoystick) {
    GameRun run = runGame(R"(frames 1
get Jost.fixpos
call Jost.FixJost false
get Jost.fixpos
pref has NofixJost
call Jost.FixJost true
touch down 1730 255
frames 1
get Jost.inpVec
call Jost.Vertical
touch up 1730 255
frames 1
call Jost.Vertical
)",
                          {"--scene", "controls"});
    ASSERT_EQ(run.status, 0) << run.stdoutText;
    // Each get, call and pref line gives one reply, and the touch and frames lines give none.
    // Index 5 is inpVec under the finger, 6 is Vertical while held and 7 is Vertical after the
    // lift.
    ASSERT_EQ(run.lines.size(), 8u) << run.stdoutText;
    EXPECT_EQ(run.lines[0]["value"], true);
    EXPECT_EQ(run.lines[2]["value"], false);
    EXPECT_EQ(run.lines[3]["value"], true);
    EXPECT_NEAR(run.lines[5]["value"][1].get<float>(), 0.5f, 1e-5) << run.stdoutText;
    EXPECT_NEAR(run.lines[6]["result"].get<float>(), 0.5f, 1e-5);
    EXPECT_EQ(run.lines[7]["result"], 0);
}

} // namespace
} // namespace destruct::test
