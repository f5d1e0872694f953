// Auto-fire: the period in real time, mode 1 placing up to the limit, a stopped clock, the stored period.
#include "weapons/weapons_fixture.h"

#include "platform/scene/scene.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"

namespace destruct::test {
namespace {

// Checks the launcher's automatic fire by running frames and counting tagged entities. A rate is
// given with SetAutoSpeed and stored as its inverse, the period; ToggleAutoShoot starts and ends
// the routine that fires. A stored period must be in place before menu() is called, as that is
// where it is taken over.
class AutoFireTest : public WeaponsTest {
  protected:
    /// A launcher that "launches" a bare marker entity, so every shot can be counted.
    SLite& pelletLauncher() {
        templateFrom("test/pellet", R"({"name": "Pellet", "tag": "Pellet"})");
        SLite& sl = launcher();
        sl.launchPrefab = {"test/pellet"};
        sl.useType = SLite::kLaunch;
        return sl;
    }
    int pellets() { return scene().countWithTag("Pellet"); }
};

TEST_F(AutoFireTest, InPlaceModeItPlacesChargesUpToTheLimitAndNeverDetonatesThem) {
    floor(10);
    SLite& sl = launcher();
    sl.launchPrefab = {"weapons/sticky_charge"};
    sl.useType = SLite::kPlace;
    sl.mxbmb = 3;
    aimAt({0, 10, 4});
    sl.SetAutoSpeed(1000);
    sl.ToggleAutoShoot(true);
    frames(20);
    EXPECT_EQ(rockets(), 3);
    EXPECT_EQ(sl.bmbsc, 3);
    for (Entity* e : scene().findWithTag("Rocket"))
        EXPECT_TRUE(e->get<Charge>()->ce);
    EXPECT_EQ(scene().countWithTag("Explosion"), 0);
}

TEST_F(AutoFireTest, AStoppedClockFiresNothingAndAPeriodShorterThanAFrameFiresOncePerFrame) {
    SLite& sl = pelletLauncher();
    sl.SetAutoSpeed(1000);
    clock().timeScale = 0;
    sl.ToggleAutoShoot(true);
    frames(30);
    EXPECT_EQ(pellets(), 0);

    clock().timeScale = 1;
    // None of the shots due while the clock stood still is made up for, and a period shorter than
    // a frame still gives one pellet a frame: ten frames, ten pellets.
    frames(10);
    EXPECT_EQ(pellets(), 10);
}

TEST_F(AutoFireTest, ThePeriodIsRealTimeAtASteadyTimeScaleAndTheRoutineEndsWhenSwitchedOff) {
    SLite& sl = pelletLauncher();
    clock().timeScale = 0.25f;
    sl.SetAutoSpeed(2); // every 0.5 s of real time
    sl.ToggleAutoShoot(true);
    // With the clock at a quarter speed, 0.5 s of real time is 0.125 s of game time. About four
    // shots in 2 s show that the period is kept in real time; in game time just one would be due.
    simulateReal(2.01);
    EXPECT_NEAR(pellets(), 4, 1);
    sl.ToggleAutoShoot(false);
    // The count is taken before the frames run, because the routine ends during a later frame and
    // not inside ToggleAutoShoot.
    size_t routines = scene().routines().count();
    frames(2);
    EXPECT_LT(scene().routines().count(), routines);
    int shots = pellets();
    simulateReal(1);
    EXPECT_EQ(pellets(), shots);
    EXPECT_FLOAT_EQ(PrefStore::current().getFloat(prefkey::kAutoGunTime, 1), 0.5f) << "the period is stored";
}

TEST_F(AutoFireTest, TheStoredPeriodComesBackThroughTheRateSliderAndDisablingSwitchesItOff) {
    PrefStore::current().setFloat(prefkey::kAutoGunTime, 0.25f);
    Weaponer& w = menu();
    SLite& sl = *SLite::SL;
    ASSERT_TRUE(sl.autotmSlid);
    // A stored period of 0.25 s is shown as 1 / 0.25 = 4 shots a second.
    EXPECT_FLOAT_EQ(sl.autotmSlid->value(), 4) << "the slider shows the rate";
    EXPECT_FLOAT_EQ(sl.autotime, 0.25f) << "the launcher holds the period";

    sl.autotgl->setIsOn(true);
    EXPECT_TRUE(sl.autoshoot);
    sl.setEnabled(false);
    EXPECT_FALSE(sl.autotgl->isOn());
    EXPECT_FALSE(sl.autoshoot);
    EXPECT_TRUE(w.W);
}

} // namespace
} // namespace destruct::test
