// A newcomer's first minute in the assembled game scene: slow motion only once a shot explodes (and all
// the time with the setting off), the welcome hint that lets Space and clicks fire, shots of one launcher
// that keep apart, the player's speed kept over a trip to the main menu, and a camera that slides along
// walls.
#include "game/desktop_fixture.h"

#include "controls/ground_floor.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "platform/ui/button.h"
#include "platform/ui/toggle.h"
#include "settings/scenesettings.h"
#include "ui/pause_menu.h"
#include "weapons/slite.h"

#include <cmath>

namespace destruct::test {
namespace {

class FirstShot : public DesktopGame {
  protected:
    // A false hintDone reaches the base fixture and leaves the welcome hint open, which
    // WelcomeHint relies on.
    explicit FirstShot(bool hintDone = true) : DesktopGame(hintDone) {}
    float timeScale() { return scene().clock().timeScale; }
    scenesettings& settings() { return *scenesettings::SS; }
    /// Runs real time until `done` holds or `limit` real seconds passed; the real seconds it took.
    template <class F> double until(F done, double limit) {
        double start = scene().clock().realtimeSinceStartup;
        while (!done() && scene().clock().realtimeSinceStartup - start < limit)
            frames(1);
        return scene().clock().realtimeSinceStartup - start;
    }
    int shotsInFlight() { return scene().countWithTag("Rocket"); }
};

TEST_F(FirstShot, TimeRunsAtFullSpeedUntilAShotExplodesThenSlowsAndComesBackWhenCalm) {
    untilMapBuilt();
    EXPECT_FLOAT_EQ(timeScale(), 1) << "nothing has exploded yet";
    key("space");
    // The limit of 3 lies above the 2 demanded below, so a shot that never lands returns at least
    // 3 and fails there.
    double toBlast = until([&] { return settings().impactSlowed(); }, 3);
    EXPECT_LT(toBlast, 2) << "the first shot reaches the castle at full speed";
    simulateReal(1.0);
    EXPECT_NEAR(timeScale(), settings().getTargetRate(), 0.01)
        << "the blast plays in the player's slow motion";
    // The until call counts only from here, so the 1.0 adds the second already simulated since the
    // blast: a wait of 2.5 gives 3.5 seconds of slow motion.
    double calm = 1.0 + until([&] { return !settings().impactSlowed(); }, 20);
    EXPECT_GE(calm, scenesettings::kCalmAfter) << "slow motion holds while things break";
    until([&] { return timeScale() == 1; }, 6);
    EXPECT_FLOAT_EQ(timeScale(), 1) << "calm again: back to full speed";
}

TEST_F(FirstShot, WithTheSettingOffTheSlowMotionHoldsAllTheTime) {
    untilMapBuilt();
    Entity* sw = scene().findByPath("Canvas/PauseMenuRoot/PauseMenu/Pages/Game/ImpactSlowMotion");
    ASSERT_TRUE(sw && sw->get<Toggle>());
    EXPECT_TRUE(sw->get<Toggle>()->isOn()) << "on by default";
    sw->get<Toggle>()->setIsOn(false);
    // The key stands for the setting being off, so its presence is what shows that the switch was
    // saved.
    EXPECT_TRUE(store().has(prefkey::kNoImpactSlowMo));
    // No shot has been fired yet: the slow rate has to come from the setting alone.
    until([&] { return timeScale() == settings().getTargetRate(); }, 6);
    EXPECT_FLOAT_EQ(timeScale(), settings().getTargetRate());
    key("space");
    simulateReal(1.5);
    EXPECT_FLOAT_EQ(timeScale(), settings().getTargetRate());
    EXPECT_FALSE(settings().impactSlowed());
}

TEST_F(FirstShot, ShotsFiredASecondApartInSlowMotionNeverMeetInFrontOfTheCamera) {
    untilMapBuilt();
    settings().SetImpactSlowMo(false);
    // Waiting for the slow rate before the first shot keeps both rockets at the same time scale
    // for their whole flight.
    until([&] { return timeScale() == settings().getTargetRate(); }, 6);
    key("space");
    simulateReal(1);
    key("space");
    simulateReal(1.5);
    EXPECT_EQ(shotsInFlight(), 2) << "the second rocket flew into the first";
}

class WelcomeHint : public FirstShot {
  protected:
    WelcomeHint() : FirstShot(false) {}
    // A closed hint must stay in the scene, only inactive, because the tests call
    // activeInHierarchy on this result after closing it.
    Entity* hint() { return scene().findByPath("Canvas/Controls/Hint"); }
};

TEST_F(WelcomeHint, SpaceFiresAndClosesItEnterClosesItAClickOnTheSceneFires) {
    untilMapBuilt();
    ASSERT_TRUE(hint()->activeInHierarchy());
    // Press and release at the same point make a click, not a drag.
    mouse({300, 500}, {300, 500});
    EXPECT_EQ(shotsInFlight(), 1) << "a click on the scene fires under the hint";
    EXPECT_TRUE(hint()->activeInHierarchy());
    key("space");
    // The clicked rocket must still be flying to make two, so no time is simulated between the
    // click and the key.
    EXPECT_EQ(shotsInFlight(), 2) << "Space fires";
    EXPECT_FALSE(hint()->activeInHierarchy()) << "and closes the hint";
    EXPECT_EQ(store().getInt(prefkey::kTut, 0), 1);
}

TEST_F(WelcomeHint, EnterClosesItWithoutFiring) {
    untilMapBuilt();
    key("return");
    EXPECT_FALSE(hint()->activeInHierarchy());
    EXPECT_EQ(shotsInFlight(), 0);
}

TEST_F(FirstShot, TheMainMenuTripKeepsThePlayersSpeed) {
    untilMapBuilt();
    PauseMenu* menu = scene().findFirst<PauseMenu>(true);
    ASSERT_TRUE(menu);
    scene().findByPath("Canvas/Hud/MenuButton")->get<Button>()->press();
    frames(2);
    ASSERT_TRUE(menu->entity().activeInHierarchy());
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_FLOAT_EQ(store().getFloat(prefkey::kGameSpeed, -1), 0) << "the open menu stops time";
    menu->menu();
    // Opening the menu left 0 in the store, so leaving has to write a running speed back, or the
    // next game would start frozen.
    EXPECT_NEAR(store().getFloat(prefkey::kGameSpeed, -1), 0.3f, 1e-6) << "the next game starts running";
}

TEST_F(FirstShot, TheCameraSlidesAlongAWallInsteadOfFlyingThroughIt) {
    untilMapBuilt();
    Transform& rig = scene().findWithTag("Player").front()->transform();
    // These are copies, while rig is a reference that moves on; later distances are measured
    // against this starting pose.
    Vec3 start = rig.position(), ahead = rig.forward(), side = rig.right();
    auto wall = scene().system<PhysicsWorld>().raycast(start, ahead);
    ASSERT_TRUE(wall) << "the start view looks at the castle";
    input().setAxis("Vertical", 1);
    // Dividing by 12 turns the distance into travel time, and the extra second keeps pushing
    // against the wall: 24 units away means driving for 3 seconds.
    simulateReal(wall->distance / 12 + 1);
    // The blocks settle a little under the camera: it stops short of where the wall's face was.
    EXPECT_LE(dot(rig.position() - start, ahead), wall->distance) << "the camera went into the wall";
    Vec3 stopped = rig.position();
    // Vertical is still held at 1, so the sideways movement has to happen while the camera presses
    // against the wall.
    input().setAxis("Horizontal", 0.5f);
    simulateReal(0.5);
    input().setAxis("Vertical", 0);
    input().setAxis("Horizontal", 0);
    EXPECT_GT(dot(rig.position() - stopped, side), 1) << "it slides along the wall";
    // The floor is taken under the camera's final position, as the slide has moved it sideways.
    EXPECT_GE(rig.position().y, cameraFloor(scene(), rig.position().x, rig.position().z) - 1e-3f);
}

} // namespace
} // namespace destruct::test
