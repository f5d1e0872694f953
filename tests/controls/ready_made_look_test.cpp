// The ready-made looks the pause menu tunes: the mouse-look rotator and the first-person controller.
#include "controls/first_person_controller.h"
#include "controls/mouse_look_rotator.h"

#include "controls_fixture.h"

namespace destruct::test {
namespace {

class ReadyMadeLookTest : public ControlsTest {
  protected:
    /// A button-sized widget in the lower left corner: drags that begin on it belong to it.
    void addWidget() { image(rect("Button", canvas, {0, 0}, {100, 100}, {200, 200})); }
    void drag(Vec2 from, Vec2 by) {
        press(from);
        moveTo(from + by);
        release(from + by);
    }
};

TEST_F(ReadyMadeLookTest, MouseLookTurnsByFreeDragsAtItsRotationSpeed) {
    addWidget();
    Entity* cam = entity("Camera");
    auto* mouse = cam->add<MouseLookRotator>();
    mouse->rotationSpeed = 3;
    frames(1);
    drag({1000, 500}, {100, 0});
    EXPECT_FLOAT_EQ(mouse->yaw(), 30);
    drag({100, 100}, {100, 0});
    EXPECT_FLOAT_EQ(mouse->yaw(), 30) << "a drag that began on a widget is the widget's";
    drag({1000, 300}, {0, 500});
    EXPECT_FLOAT_EQ(mouse->pitch(), 90) << "pitch held at straight up";
    Vec3 f = cam->transform().forward();
    EXPECT_NEAR(f.y, 1, 1e-4f);
    mouse->rotationSpeed = 0; // what the pause menu does while paused
    drag({1000, 500}, {100, 0});
    EXPECT_FLOAT_EQ(mouse->yaw(), 30);
}

TEST_F(ReadyMadeLookTest, FirstPersonControllerWalksByTheAxesAndLooksWithBodyAndHead) {
    Entity* body = entity("Body");
    Entity* head = entity("Head", {0, 1.6f, 0}, body);
    auto* fps = body->add<FirstPersonController>();
    fps->horizontalSensitivity = 2;
    fps->verticalSensitivity = 0.5f;
    frames(1);
    drag({1000, 500}, {450, 200}); // 90 degrees of turn, 10 of tilt
    EXPECT_NEAR(body->transform().forward().x, 1, 1e-4f);
    EXPECT_FLOAT_EQ(fps->headPitch(), 10);
    EXPECT_NEAR(head->transform().forward().y, std::sin(10 * kDeg2Rad), 1e-4f);

    input().setAxis("Vertical", 1);
    frames(60);
    input().setAxis("Vertical", 0);
    Vec3 p = body->transform().position();
    EXPECT_NEAR(p.x, fps->moveSpeed, 1e-2f) << "a second of walking along the body's facing";
    EXPECT_NEAR(p.y, 0, 1e-5f) << "the head's tilt does not lift the walk";
    EXPECT_NEAR(p.z, 0, 1e-3f);
}

} // namespace
} // namespace destruct::test
