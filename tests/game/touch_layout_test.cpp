// The touch layout in the assembled game: hidden on a mouse-and-keyboard desktop, shown on a touch screen, by
// a finger or by the setting; and what the HUD switch leaves on screen without it.
#include "game/desktop_fixture.h"

#include "controls/jost.h"
#include "controls/move_joystick.h"
#include "controls/touch_layout.h"
#include "platform/scene/entity.h"
#include "platform/ui/toggle.h"
#include "ui/hud_controller.h"
#include "ui/widget_builder.h"

namespace destruct::test {
namespace {

// These three show and hide together; touchShown and the touch screen test both go through this
// list.
const char* const kTouchOnly[] = {"Canvas/Controls/MoveStick", "Canvas/Controls/LookJoystick",
                                  "Canvas/Controls/Switches"};

class TouchLayoutTest : public DesktopGame {
  protected:
    // Counts the visible controls, where only 0 or 3 is valid. A mixture such as 2 records a
    // failure and then reads as not shown.
    bool touchShown() {
        int shown = 0;
        for (const char* path : kTouchOnly)
            shown += scene().findByPath(path)->activeInHierarchy() ? 1 : 0;
        EXPECT_TRUE(shown == 0 || shown == 3) << shown << " of the three touch-only controls show";
        return shown == 3;
    }
    // Finds the toggle by name below the pause menu's root, so a test can read and change the
    // setting without opening the menu.
    Toggle& setting() {
        Entity* e = ui::findNamed(scene().findByPath("Canvas/PauseMenuRoot"), "TouchControls");
        EXPECT_TRUE(e);
        return *e->get<Toggle>();
    }
    bool shows(const char* path) { return scene().findByPath(path)->activeInHierarchy(); }
};

TEST_F(TouchLayoutTest, ADesktopHidesTheSticksUntilAFingerOrTheSettingBringsThem) {
    frames(2);
    EXPECT_FALSE(touchShown());
    EXPECT_FALSE(setting().isOn());

    input().noteTouchScreen(); // what the console's touch and a screen's finger do
    // No frame has run since the touch was noted, so the layout must switch at once for that same
    // finger to find the sticks in place.
    EXPECT_TRUE(touchShown()) << "before the touch reaches the widgets";
    EXPECT_TRUE(setting().isOn());

    setting().setIsOn(false);
    EXPECT_FALSE(touchShown());
    // Frames run after the choice to show that the earlier finger does not bring the layout back
    // on a later update.
    frames(2);
    EXPECT_FALSE(touchShown()) << "the player's choice outlasts the finger";
    // The default of -1 tells a stored 0 apart from a setting that was never written.
    EXPECT_EQ(store().getInt(prefkey::kTouchControls, -1), 0);
    setting().setIsOn(true);
    EXPECT_TRUE(touchShown());
    EXPECT_EQ(store().getInt(prefkey::kTouchControls, -1), 1);
}

struct TouchCase {
    int stored; ///< -1: never set
    bool shown;
};

class TouchScreenTest : public DesktopGame, public testing::WithParamInterface<TouchCase> {
  protected:
    // The stored value goes in through the base constructor, so the game starts with it instead of
    // having it changed while running.
    TouchScreenTest() : DesktopGame(true, GetParam().stored, 1) {}
};

TEST_P(TouchScreenTest, ATouchScreenShowsTheLayoutUnlessTheStoredSettingSaysOff) {
    frames(2);
    for (const char* path : kTouchOnly)
        EXPECT_EQ(scene().findByPath(path)->activeInHierarchy(), GetParam().shown) << path;
}

// With nothing stored the touch screen decides and the layout shows; of the stored values 0 hides
// it and 1 keeps it.
INSTANTIATE_TEST_SUITE_P(Stored, TouchScreenTest,
                         testing::Values(TouchCase{-1, true}, TouchCase{0, false}, TouchCase{1, true}));

TEST_F(TouchLayoutTest, TheFirstFingerOnADesktopsMoveStickReadsAsAnyLaterOne) {
    untilMapBuilt();
    ASSERT_FALSE(touchShown());
    auto* stick = scene().findByPath("Canvas/Controls/MoveStick")->get<MoveJoystick>();
    Entity* rig = scene().findWithTag("Player")[0];
    // Taken once before both rounds, so drift from the first round would still count in the
    // second.
    const Vec3 at = rig->transform().position();
    // The finger that brings the layout lands on the stick's centre and stays there.
    for (int round = 0; round < 2; ++round) {
        // In round 0 this call brings the layout and in round 1 the layout is already there. The
        // same limits hold for both, so the first finger gets no jump from a stick that has only
        // just appeared.
        input().noteTouchScreen();
        input().pushTouch(TouchAction::Down, {190, 190}, 1);
        frames(5);
        EXPECT_LT(stick->input().length(), 0.05f) << "round " << round << ": held still on the centre";
        EXPECT_LT((rig->transform().position() - at).length(), 0.01f)
            << "round " << round << ": the rig stays";
        input().pushTouch(TouchAction::Up, {190, 190}, 1);
        frames(1);
    }
}

TEST_F(TouchLayoutTest, TheFirstFingerOnADesktopsLookStickLeavesItsFixedPlace) {
    untilMapBuilt();
    ASSERT_FALSE(touchShown());
    auto* stick = scene().findByPath("Canvas/Controls/LookJoystick/Stick")->get<RectTransform>();
    auto* jost = scene().findByPath("Canvas/Controls/LookJoystick")->get<Jost>();
    // Read before the layout first shows, so it is the designed place, untouched by any finger.
    const Vec2 place = stick->anchoredPosition;
    // The finger that brings the layout lands beside the fixed stick, on the look stick's area.
    input().noteTouchScreen();
    input().pushTouch(TouchAction::Down, {1700, 200}, 1);
    frames(2);
    input().pushTouch(TouchAction::Up, {1700, 200}, 1);
    // The frames after the lift let the stick return, so the checks see where it comes to rest.
    frames(2);
    EXPECT_TRUE(jost->fixpos) << "the stored choice: a fixed stick";
    // Both the remembered home and the actual position are compared: a home taken from the finger
    // would send the stick to the wrong place on each release.
    EXPECT_EQ(jost->stJpos, place) << "its fixed place is the designed one, not where the finger was";
    EXPECT_EQ(stick->anchoredPosition, place);
}

TEST_F(TouchLayoutTest, WithoutTheTouchLayoutTheHudSwitchLeavesOnlyTheWayBack) {
    untilMapBuilt();
    Toggle& all = *scene().findByPath("Canvas/Hud/ShowHud")->get<Toggle>();
    all.setIsOn(false);
    frames(1);
    EXPECT_FALSE(shows("Canvas/WeaponBar"));
    EXPECT_FALSE(shows("Canvas/PlayBar"));
    EXPECT_FALSE(shows("Canvas/Hud/RestartButton"));
    // The switch has to survive its own effect, or the player could not bring the HUD back.
    EXPECT_TRUE(shows("Canvas/Hud/ShowHud"));
    EXPECT_TRUE(shows("Canvas/Hud/MenuButton"));
    key("tab"); // the weapon menu opens and closes under a hidden HUD
    key("tab");
    EXPECT_FALSE(shows("Canvas/WeaponBar")) << "closing the menu does not bring the bar back";
    all.setIsOn(true);
    EXPECT_TRUE(shows("Canvas/WeaponBar"));
    EXPECT_TRUE(shows("Canvas/PlayBar"));

    // The same switch is tried again with the touch layout on, where it no longer hides the weapon
    // bar.
    input().noteTouchScreen();
    all.setIsOn(false);
    frames(1);
    EXPECT_TRUE(shows("Canvas/WeaponBar")) << "the touch layout keeps its buttons";
}

} // namespace
} // namespace destruct::test
