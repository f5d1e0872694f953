// JoyController: a fixed step a frame along the movement stick, only while a finger is down, never below 0.
#include "controls/joy_controller.h"

#include "controls/widget_helpers.h"
#include "controls_fixture.h"
#include "settings/pref_keys.h"

namespace destruct::test {
namespace {

class JoyControllerTest : public ControlsTest {
  protected:
    JoyController& build(Vec3 rigAt, Quat rigRotation = {}) {
        scene().beginBuild();
        Entity* area = span("Move", canvas, {0, 0}, {0.5f, 1});
        image(area);
        back = rect("Background", area, {0, 0}, {300, 300}, {200, 200});
        handle = rect("Handle", back, {0.5f, 0.5f}, {}, {80, 80});
        buts = span("Buts", back, {0, 0}, {1, 1});
        stick = area->add<MoveJoystick>();
        stick->background.reset(back->get<RectTransform>());
        stick->handle.reset(handle->get<RectTransform>());
        stick->buts.reset(buts->get<RectTransform>());
        buttonsTgl = entity("MoveButtons", {}, canvas)->add<Toggle>();
        buttonsTgl->setIsOnWithoutNotify(false);
        rig = entity("Rig", rigAt);
        rig->transform().setRotation(rigRotation);
        joy = rig->add<JoyController>();
        joy->speed = 2;
        joy->jostick.reset(stick);
        joy->butsControl.reset(buttonsTgl);
        scene().endBuild();
        frames(1);
        return *joy;
    }
    /// Puts the stick at `input` without a touch, as a stale drag would leave it.
    void holdStick(Vec2 input) {
        Vec2 centre = pivotOnScreen(*back->get<RectTransform>());
        stick->onDrag({7, centre + input * 100, {}, centre});
    }
    Vec3 rigPosition() const { return rig->transform().position(); }

    Entity *back = nullptr, *handle = nullptr, *buts = nullptr, *rig = nullptr;
    MoveJoystick* stick = nullptr;
    Toggle* buttonsTgl = nullptr;
    JoyController* joy = nullptr;
};

void expectVec3(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f); // x
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << "y";
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << "z";
}

TEST_F(JoyControllerTest, MovesOnlyWhileAFingerIsOnTheScreen) {
    build({0, 5, 0}, Quat::angleAxis(90, Vec3::up()));
    holdStick({1, 0});
    ASSERT_FLOAT_EQ(stick->Horizontal(), 1);
    frames(3);
    expectVec3(rigPosition(), {0, 5, 0});

    press({1500, 900}); // a finger elsewhere on the screen
    expectVec3(joy->moveVector, {1, 0, 0});
    expectVec3(rigPosition(), {0, 5, -1}); // one step a frame along the rig's own right
    frames(2);
    expectVec3(rigPosition(), {0, 5, -3}); // the step ignores the frame time
    release({1500, 900});                  // the ending touch still counts in its last frame
    Vec3 stopped = rigPosition();
    frames(2);
    expectVec3(rigPosition(), stopped);
}

TEST_F(JoyControllerTest, NeverSinksBelowTheGroundPlane) {
    build({2, 0.5f, 3}, Quat::angleAxis(90, Vec3::right())); // looking straight down
    holdStick({0, 1});
    press({1500, 900});
    expectVec3(rigPosition(), {2, 0, 3});
}

TEST_F(JoyControllerTest, ActivationRestoresTheDirectionButtonsSwitch) {
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "ButsControl stored" : "ButsControl absent");
        stored ? prefs().setString(prefkey::kButsControl, "") : prefs().remove(prefkey::kButsControl);
        build({});
        EXPECT_EQ(buttonsTgl->isOn(), stored);
        EXPECT_EQ(stick->buttonControl, stored);
        EXPECT_EQ(buts->activeSelf(), stored);
        EXPECT_EQ(handle->activeSelf(), !stored);
        EXPECT_EQ(prefs().has(prefkey::kButsControl), stored);
    }
}

} // namespace
} // namespace destruct::test
