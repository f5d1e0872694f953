// The simulation clock: time scale, fixed step, catch-up limit and contact offset from speed and quality.
#include "platform/physics/physics_world.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "settings_fixture.h"

#include <cmath>

namespace destruct::test {
namespace {

using SS = scenesettings;

class SimClock : public SettingsTest {
  protected:
    /// A record whose activation easing has finished (time scale settled at the stored 0.09).
    SS& settled() {
        SS& s = record();
        runUntilSettled();
        return s;
    }
    /// Frames until no easing runs; returns the real seconds that took.
    double runUntilSettled() {
        // Real time is measured because game time shrinks with the scale being eased. The frame
        // cap turns an easing that never ends into a failed check instead of a hang. A live record
        // is needed, since the loop reads its flag before each frame.
        double start = clock().realtimeSinceStartup;
        for (int i = 0; i < 10000 && SS::SS->speedChanging; ++i)
            frames(1);
        EXPECT_FALSE(SS::SS->speedChanging);
        return clock().realtimeSinceStartup - start;
    }
};

struct ClockFigures {
    float timeScale, fixedStep, catchUp, contactOffset;
};

// The offset is checked twice, on the record and on the physics world, because the two must agree
// after every change of speed or quality.
void expectClock(Scene& scene, const SS& s, ClockFigures f) {
    const Clock& c = scene.clock();
    EXPECT_NEAR(c.timeScale, f.timeScale, 1e-6);
    EXPECT_NEAR(c.fixedDeltaTime, f.fixedStep, 1e-5);
    EXPECT_NEAR(c.maximumDeltaTime, f.catchUp, 1e-5);
    EXPECT_NEAR(s.contactOffset(), f.contactOffset, 1e-5);
    EXPECT_NEAR(scene.system<PhysicsWorld>().defaultContactOffset(), f.contactOffset, 1e-5)
        << "the world follows";
}

TEST_F(SimClock, SettingOneAtQualityOneInBothModes) {
    // The fixture resets the class-wide values once per test, not per pass, so the easing pass
    // begins with the quality 1 left by the instant one.
    for (bool instant : {true, false}) {
        SCOPED_TRACE(instant ? "instant" : "easing");
        SS& s = settled();
        s.forceTimeChange = instant;
        s.SetPhysics(1);
        s.SetSpeed(1);
        runUntilSettled();
        expectClock(scene(), s, {1, 0.059f, 0.33f, 0.02f});
        EXPECT_EQ(shownSpeed(), "1");
        scene().destroy(&s.entity());
        frames(1);
    }
}

TEST_F(SimClock, SlowMotionFiguresAfterASpeedChange) {
    SS& s = settled();
    s.SetPhysics(0.8f);
    s.forceTimeChange = true;
    s.SetSpeed(0.3f);
    // The step equals 0.059 / 0.8 * 0.09^0.7 = 0.01367 and the limit 0.09 * 0.33 = 0.0297. The
    // offset depends on which setter ran last: 0.02317 after a speed change, against 0.02338 in
    // the next test after a quality change at the same speed.
    expectClock(scene(), s, {0.09f, 0.01367f, 0.0297f, 0.02317f});
}

TEST_F(SimClock, SlowMotionFiguresAfterAQualityChange) {
    SS& s = settled();
    s.SetPhysics(0.8f);
    expectClock(scene(), s, {0.09f, 0.01367f, 0.0297f, 0.02338f});
}

TEST_F(SimClock, SpeedZeroIsStoredButKeepsTheTarget) {
    SS& s = settled();
    s.SetSpeed(0.7f);
    s.SetSpeed(0);
    EXPECT_FLOAT_EQ(prefs().getFloat(prefkey::kGameSpeed, -1), 0);
    // The target stays at 0.7 * 0.7 = 0.49 although the clock stops, so the slider position from
    // before the stop can still be recovered.
    EXPECT_NEAR(s.rate, 0.49f, 1e-6);
    EXPECT_NEAR(s.getSliderRate(), 0.7f, 1e-6);
    EXPECT_FLOAT_EQ(clock().timeScale, 0);
}

TEST_F(SimClock, AtTheStopThresholdInstantModeRunsAndEasingModeStops) {
    SS& s = settled();
    s.forceTimeChange = true;
    Clock before = clock();
    float offset = s.contactOffset();
    s.SetSpeed(0.01f);
    EXPECT_NEAR(s.rate, 0.0001f, 1e-9);
    EXPECT_NEAR(clock().timeScale, 0.0001f, 1e-9) << "instant mode: 0.01 still runs";
    EXPECT_NEAR(clock().fixedDeltaTime, s.GetfdtRate(), 1e-9);
    EXPECT_FLOAT_EQ(clock().maximumDeltaTime, before.maximumDeltaTime) << "too slow to re-derive the limit";
    EXPECT_FLOAT_EQ(s.contactOffset(), offset);
    EXPECT_EQ(shownSpeed(), "0");

    s.forceTimeChange = false;
    // The clock has to run at an ordinary speed again, 0.5 * 0.5 = 0.25, so that the next call
    // stops a moving clock and the display holds a value to compare.
    s.SetSpeed(0.5f);
    runUntilSettled();
    s.SetSpeed(0.01f);
    EXPECT_FLOAT_EQ(clock().timeScale, 0) << "easing mode: 0.01 stops time";
    EXPECT_NEAR(s.rate, 0.0001f, 1e-9);
    EXPECT_FALSE(s.speedChanging);
    EXPECT_EQ(shownSpeed(), "0.25") << "stopping while easing leaves the shown value";
}

TEST_F(SimClock, FromAStoppedClockEasingModeJumps) {
    SS& s = settled();
    s.SetSpeed(0);
    size_t routines = scene().routines().count();
    s.SetSpeed(0.5f);
    EXPECT_FLOAT_EQ(clock().timeScale, 0.25f);
    EXPECT_NEAR(clock().fixedDeltaTime, s.GetfdtRate(), 1e-9);
    EXPECT_FALSE(s.speedChanging);
    EXPECT_EQ(scene().routines().count(), routines) << "no easing starts";
    EXPECT_EQ(shownSpeed(), "0.25");
}

TEST_F(SimClock, StoppingEndsARunningEasingAtItsNextFrame) {
    SS& s = settled();
    s.SetSpeed(1);
    frames(5);
    ASSERT_TRUE(s.speedChanging);
    ASSERT_EQ(scene().routines().count(), 1u);
    s.SetSpeed(0);
    // The routine notices the stop only when it next runs. The thirty further frames then show
    // that nothing pulls the scale back toward the old target 1.
    frames(1);
    EXPECT_EQ(scene().routines().count(), 0u);
    frames(30);
    EXPECT_FLOAT_EQ(clock().timeScale, 0);
}

TEST_F(SimClock, TimeRunsAgainAfterAnInstantStopInterruptedAnEasing) {
    SS& s = settled();
    s.SetSpeed(1);
    frames(5);
    s.forceTimeChange = true;
    s.SetSpeed(0); // the easing is left running against a stopped clock
    frames(5);
    s.forceTimeChange = false;
    // Even with an easing left over from SetSpeed(1), this call has to jump: left to that easing a
    // scale of 0 would stay 0, since each step is a fraction of it.
    s.SetSpeed(0.5f);
    double before = clock().time;
    frames(10);
    EXPECT_FLOAT_EQ(clock().timeScale, 0.25f);
    EXPECT_NEAR(clock().maximumDeltaTime, 0.25f * 0.33f, 1e-6) << "the catch-up limit follows the jump";
    EXPECT_NEAR(clock().time - before, 10 * frameDt * 0.25, 1e-4) << "game time runs at the new scale";
    EXPECT_FALSE(s.speedChanging);
}

TEST_F(SimClock, InstantStopLeavesStepAndOffsetAndShowsZero) {
    SS& s = settled();
    s.forceTimeChange = true;
    float step = clock().fixedDeltaTime, offset = s.contactOffset();
    s.SetSpeed(0);
    EXPECT_FLOAT_EQ(clock().timeScale, 0);
    EXPECT_FLOAT_EQ(clock().fixedDeltaTime, step);
    EXPECT_FLOAT_EQ(s.contactOffset(), offset);
    EXPECT_EQ(shownSpeed(), "0");
}

TEST_F(SimClock, QualityChangeWhileTargetIsZeroChangesOnlyQualityAndOffset) {
    prefs().setFloat(prefkey::kGameSpeed, 0);
    SS& s = record();
    float step = clock().fixedDeltaTime;
    // The target itself is 0 here, loaded from the store, unlike a later SetSpeed(0) that keeps
    // the old one. The step is not derived again, while the offset follows quality alone: 0.02 /
    // 0.5^0.7 is about 0.0325.
    s.SetPhysics(0.5f);
    EXPECT_FLOAT_EQ(SS::FDT, 0.5f);
    EXPECT_FLOAT_EQ(clock().fixedDeltaTime, step);
    EXPECT_NEAR(s.contactOffset(), 0.02f / std::pow(0.5f, 0.7f), 1e-6);
}

TEST_F(SimClock, QualityMustBePositive) {
    SS& s = settled();
    Clock before = clock();
    // Quality divides the step, so 0 or a negative value would make it infinite or negative. NaN
    // fails every ordered comparison, so a check for q > 0 turns it away, while one that rejects q
    // <= 0 would let it through.
    for (float q : {0.0f, -1.0f, NAN}) {
        s.SetPhysics(q);
        EXPECT_FLOAT_EQ(SS::FDT, 0.9f) << q;
        EXPECT_FLOAT_EQ(clock().fixedDeltaTime, before.fixedDeltaTime) << q;
    }
}

TEST_F(SimClock, EasingFromOneToSlowMotionTakesAboutTwoPointSevenRealSeconds) {
    SS& s = record(); // activation eases from the engine's 1 to the stored 0.09 at FDT 0.9
    double seconds = runUntilSettled();
    // Easing removes 0.9 of the current scale per second, so the fall is exponential: ln(1 / 0.09)
    // / 0.9 is about 2.68 seconds. The tolerance leaves room for whole frames and for the last
    // step, which lands exactly on the rate.
    EXPECT_NEAR(seconds, 2.7, 0.1);
    EXPECT_FLOAT_EQ(clock().timeScale, s.rate);
    EXPECT_NEAR(clock().fixedDeltaTime, s.GetfdtRate(), 1e-9);
    EXPECT_EQ(shownSpeed(), "0.09");
}

TEST_F(SimClock, EasingFollowsATargetChangedMidway) {
    SS& s = record();
    frames(30);
    float midway = clock().timeScale;
    ASSERT_LT(midway, 1);
    // SetSpeed only moves the target of the running easing; a second routine would apply two steps
    // in each frame.
    s.SetSpeed(1);
    EXPECT_EQ(scene().routines().count(), 1u) << "the running easing is kept";
    frames(1);
    EXPECT_GT(clock().timeScale, midway) << "and now climbs toward the new target";
    runUntilSettled();
    EXPECT_FLOAT_EQ(clock().timeScale, 1);
}

TEST_F(SimClock, EasingStepsFollowTheTimeScaleAndTheRealFrameTime) {
    SS& s = record();
    frameDt = 0.1;
    float scale = clock().timeScale;
    frames(1);
    // From scale 1 at FDT 0.9, a frame of 0.1 seconds takes off 0.09 and leaves 0.91. While
    // easing, the step has to match Getfdt; the tests that end on the target compare it with
    // GetfdtRate.
    EXPECT_NEAR(clock().timeScale, scale - SS::FDT * scale * 0.1f, 1e-5)
        << "a fixed fraction per real second";
    EXPECT_NEAR(clock().fixedDeltaTime, s.Getfdt(), 1e-9);
    EXPECT_NEAR(clock().maximumDeltaTime, clock().timeScale * 0.33f, 1e-6);
}

// 0.29f lies just below 0.29, so multiplying by 100 in double and cutting would show 0.28. The
// cases 0.0999f and 2.345f check that nothing is rounded up.
TEST(TimeScaleText, HundredthsCutTowardZeroInShortestForm) {
    struct Case {
        float scale;
        const char* shown;
    } cases[] = {{1, "1"},        {0.0925f, "0.09"}, {0.25f, "0.25"}, {0, "0"},        {0.5f, "0.5"},
                 {0.29f, "0.29"}, {0.0999f, "0.09"}, {0.05f, "0.05"}, {2.345f, "2.34"}};
    for (auto& c : cases)
        EXPECT_EQ(timeScaleText(c.scale), c.shown) << c.scale;
}

} // namespace
} // namespace destruct::test
