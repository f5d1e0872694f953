// AxisMover: keys fly the rig in its own space in real time, above the ground and only with the controls
// shown.
#include "controls/axis_mover.h"

#include "controls_fixture.h"

namespace destruct::test {
namespace {

class AxisMoverTest : public ControlsTest {
  protected:
    AxisMover& build(Vec3 at) {
        controls = entity("Controls", {}, canvas);
        rig = entity("Rig", at);
        mover = rig->add<AxisMover>();
        mover->speed = 6;
        mover->activeWith.reset(controls);
        frames(1);
        return *mover;
    }
    Vec3 position() const { return rig->transform().position(); }

    Entity *controls = nullptr, *rig = nullptr;
    AxisMover* mover = nullptr;
};

TEST_F(AxisMoverTest, FliesInItsOwnSpaceAtRealTimeSpeed) {
    build({0, 5, 0});
    rig->transform().setRotation(Quat::angleAxis(90, Vec3::up()));
    clock().timeScale = 0.09f; // slow motion does not slow the keys
    input().setAxis("Vertical", 1);
    input().setAxis("Horizontal", -0.5f);
    simulateReal(0.5);
    Vec3 p = position();
    EXPECT_NEAR(p.x, 3, 1e-3f);
    EXPECT_NEAR(p.z, 1.5f, 1e-3f);
    EXPECT_NEAR(p.y, 5, 1e-5f);
}

TEST_F(AxisMoverTest, StopsAtTheGroundAndWhileTheControlsAreHidden) {
    build({0, 0.2f, 0});
    rig->transform().setRotation(Quat::angleAxis(90, Vec3::right())); // facing straight down
    input().setAxis("Vertical", 1);
    frames(10);
    EXPECT_NEAR(position().y, 0, 1e-6f);

    rig->transform().setRotation({});
    controls->setActive(false);
    Vec3 before = position();
    frames(10);
    EXPECT_NEAR(distance(position(), before), 0, 1e-6f);
    controls->setActive(true);
    frames(1);
    EXPECT_GT(position().z, before.z);
}

} // namespace
} // namespace destruct::test
