// LookRotator: speed from the sensitivity, joystick turning with a clamped pitch, angle composition, resets.
#include "controls/look_rotator.h"

#include "controls_fixture.h"

namespace destruct::test {
namespace {

// Turns a rig that carries a LookRotator in two ways, by a joystick vector applied frame by frame
// during a touch and by direct RotateCam calls. The outcome is read from angH, angV and the rig's
// forward vector, which expectDirection compares axis by axis within 1e-4. Tests that need a
// certain sensitivity set it before build(), which runs one frame before it hands the look over.
void expectDirection(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << "y";
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << "z";
}

class LookRotatorTest : public ControlsTest {
  protected:
    /// A rig turned `startYaw` degrees, looked by a joystick whose output the test sets directly.
    LookRotator& build(float startYaw = 0) {
        jost = entity("LookJoystick", {}, canvas)->add<Jost>();
        rig = entity("Rig");
        rig->transform().setRotation(Quat::angleAxis(startYaw, Vec3::up()));
        look = rig->add<LookRotator>();
        look->js.reset(jost);
        frames(1);
        return *look;
    }
    Vec3 forward() const { return rig->transform().forward(); }

    Jost* jost = nullptr;
    Entity* rig = nullptr;
    LookRotator* look = nullptr;
};

TEST_F(LookRotatorTest, SpeedIsTheSensitivityOrOneWhenItIsNotPositive) {
    // Both 0 and -3 fall back to 1 while 0.5 is kept, so the limit lies at zero, not at one.
    for (auto [sens, speed] : {std::pair{2.0f, 2.0f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {-3.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "sens " << sens);
        scenesettings::sens = sens;
        EXPECT_FLOAT_EQ(build().speed, speed);
    }
}

TEST_F(LookRotatorTest, PitchStopsAtExactlyNinetyAndMovesAwayAtOnce) {
    build();
    jost->inpVec = {0, 1};
    press({100, 100});
    // Unclamped, the pitch would pass 250 degrees here.
    frames(60); // a second at 250 degrees a second
    EXPECT_EQ(look->angV, 90);
    expectDirection(forward(), {0, 1, 0});
    jost->inpVec = {0, -1};
    frames(1);
    // The stored angle itself is clamped. Had it run on to 250, one frame back would still look
    // straight up instead of reading 85.83.
    EXPECT_NEAR(look->angV, 90 - 250.0f / 60, 1e-3);
}

TEST_F(LookRotatorTest, TurnsOnlyWhileAFingerIsOnTheScreenByTheStickInRealTime) {
    build();
    jost->inpVec = {1, 0};
    frames(5);
    EXPECT_EQ(look->angH, 0);
    clock().timeScale = 0; // the look keeps its pace while time stands still
    press({100, 100});
    EXPECT_NEAR(look->angH, 250.0f / 60, 1e-3);
    // The finger stays down, so only the empty stick vector can explain the unchanged angle.
    jost->inpVec = {};
    input().setAxis("Horizontal", -0.5f);
    frames(1);
    EXPECT_NEAR(look->angH, 250.0f / 60, 1e-3) << "the movement keys do not turn the camera";
}

TEST_F(LookRotatorTest, AnglesApplyAsYawThenPitchOnTheStartingRotation) {
    scenesettings::sens = 2;
    build(30);
    look->RotateCam(30, 0);
    // RotateCam multiplies by the speed: 30 * 2 = 60, and later 60 - 1000 * 2 = -1940.
    EXPECT_FLOAT_EQ(look->angH, 60);
    expectDirection(forward(), {1, 0, 0}); // 30 at start plus 60
    look->RotateCam(0, 22.5f);
    expectDirection(forward(), {0.70710677f, 0.70710677f, 0}); // pitched up 45 after the yaw
    look->RotateCam(-1000, 0);
    EXPECT_FLOAT_EQ(look->angH, -1940) << "yaw is not limited";
}

TEST_F(LookRotatorTest, ForceUpdateReappliesTheAnglesAndResetTakesANewBase) {
    build();
    look->RotateCam(90, 0);
    // Overwrites the rotation but leaves angH at 90, so forceUpdateRot has to rebuild it from the
    // angles.
    rig->transform().setRotation({});
    look->forceUpdateRot();
    expectDirection(forward(), {1, 0, 0});

    rig->transform().setRotation(Quat::angleAxis(180, Vec3::up()));
    look->ResetRot();
    EXPECT_EQ(look->angH, 0);
    EXPECT_EQ(look->angV, 0);
    // With both angles at 0 this gives the new base alone, 180 degrees. The 90 added next makes
    // 270, which faces -x.
    look->forceUpdateRot();
    expectDirection(forward(), {0, 0, -1});
    look->RotateCam(90, 0);
    expectDirection(forward(), {-1, 0, 0});
}

} // namespace
} // namespace destruct::test
