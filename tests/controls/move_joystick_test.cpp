// The movement stick: its default place and stored mode, dead zone, rim, direction buttons, floating and
// dynamic backgrounds, and snapped readings.
#include "controls/move_joystick.h"

#include "controls/widget_helpers.h"
#include "controls_fixture.h"
#include "settings/pref_keys.h"

namespace destruct::test {
namespace {

// Puts a MoveJoystick on a small widget tree and drives it with simulated touches at offsets from
// the centre of its background. The outcome is read from the stick's input, the knob's position,
// the background's place and visibility, and the stored preferences. The background is 200 units
// wide, so its radius is 100 and an offset of 50 means half deflection. Each build() replaces the
// entity pointers, so values such as the centre must be taken after it.
class MoveJoystickTest : public ControlsTest {
  protected:
    /// The stick's area is the left half of the screen; its 200-unit background sits `backAt` from the
    /// area's bottom-left corner.
    MoveJoystick& build(Vec2 backAt = {400, 400}) {
        // The stick gets its three references before endBuild, and one frame follows, so the
        // stored mode and the default place are already applied when build() returns.
        scene().beginBuild();
        area = span("Move", canvas, {0, 0}, {0.5f, 1});
        image(area);
        back = rect("Background", area, {0, 0}, backAt, {200, 200});
        image(back, false);
        handle = rect("Handle", back, {0.5f, 0.5f}, {}, {80, 80});
        buts = span("Buts", back, {0, 0}, {1, 1});
        stick = area->add<MoveJoystick>();
        stick->background.reset(back->get<RectTransform>());
        stick->handle.reset(handle->get<RectTransform>());
        stick->buts.reset(buts->get<RectTransform>());
        scene().endBuild();
        frames(1);
        return *stick;
    }
    Vec2 backCentre() const { return pivotOnScreen(*back->get<RectTransform>()); }
    Vec2 backPosition() const { return back->get<RectTransform>()->anchoredPosition; }

    Entity *area = nullptr, *back = nullptr, *handle = nullptr, *buts = nullptr;
    MoveJoystick* stick = nullptr;
};

TEST_F(MoveJoystickTest, StartPlacesAnUnplacedBackgroundAndAppliesTheStoredMode) {
    struct Case {
        Vec2 backAt;
        int storedType; ///< -1: absent
        Vec2 fixedPosition;
        JoystickType mode;
        bool shown;
    };
    // A coordinate of 10 on either axis counts as unplaced and moves the background to 190, 190,
    // while 11, 11 is kept. The stored 7 is no known mode and acts as Fixed.
    for (Case c : {Case{{400, 300}, -1, {400, 300}, JoystickType::Fixed, true},
                   Case{{10, 300}, -1, {190, 190}, JoystickType::Fixed, true},
                   Case{{400, 10}, 0, {190, 190}, JoystickType::Fixed, true},
                   Case{{11, 11}, 1, {11, 11}, JoystickType::Floating, false},
                   Case{{400, 300}, 2, {400, 300}, JoystickType::Dynamic, false},
                   Case{{400, 300}, 7, {400, 300}, JoystickType::Fixed, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "at " << c.backAt.x << "," << c.backAt.y << " stored " << c.storedType);
        c.storedType < 0 ? prefs().remove(prefkey::kJostType)
                         : prefs().setInt(prefkey::kJostType, c.storedType);
        build(c.backAt);
        expectVec2(stick->fixedPosition, c.fixedPosition);
        EXPECT_EQ(stick->mode(), c.mode);
        EXPECT_EQ(back->activeSelf(), c.shown);
        if (c.shown) expectVec2(backPosition(), c.fixedPosition);
        // An absent mode is written back as 0, but the unknown 7 stays stored although the stick
        // runs as Fixed. The default of -99 tells a missing key from a stored 0.
        EXPECT_EQ(prefs().getInt(prefkey::kJostType, -99), c.storedType < 0 ? 0 : c.storedType);
        // The next pass builds another area at the same place on the canvas, so the old one has to
        // go first.
        scene().destroy(area);
        frames(1);
    }
}

TEST_F(MoveJoystickTest, DeadZoneAndRimShapeTheInput) {
    build();
    stick->deadZone = 0.2f;
    const Vec2 centre = backCentre();
    struct Case {
        Vec2 offset;
        Vec2 expected;
    };
    // Input outside the dead zone is not rescaled: 50 of 100 units reads 0.5, not the 0.375 that
    // stretching the range from 0.2 to 1 would give. The last offset is 500 long, so it is divided
    // by its length to 0.6, -0.8.
    for (Case c : {Case{{15, 0}, {0, 0}}, // 0.15 radii: inside the dead zone
                   Case{{0, 20}, {0, 0}}, // exactly on the dead zone's edge
                   Case{{0, -50}, {0, -0.5f}},
                   Case{{300, -400}, {0.6f, -0.8f}}}) { // beyond the rim: the unit direction
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        press(centre + c.offset);
        expectVec2(stick->input(), c.expected);
        // The knob sits at the shaped input times the radius, so it rests at the centre inside the
        // dead zone and stops at the rim.
        expectVec2(handle->get<RectTransform>()->anchoredPosition, c.expected * 100, 1e-3f);
        release(centre + c.offset);
        expectVec2(stick->input(), {});
        expectVec2(handle->get<RectTransform>()->anchoredPosition, {});
    }
}

TEST_F(MoveJoystickTest, DirectionButtonsModeSnapsTheDragAndShowsButtonsForTheKnob) {
    build();
    stick->SetButsControl(true);
    EXPECT_TRUE(buts->activeSelf());
    EXPECT_FALSE(handle->activeSelf());
    // The presence of the key is the switch, so turning the mode off below has to remove it.
    EXPECT_TRUE(prefs().has(prefkey::kButsControl));
    const Vec2 centre = backCentre();
    struct Case {
        Vec2 offset;
        Vec2 expected;
    };
    // The horizontal axis wins only when it is strictly longer: 41, 40 goes right, but the tie 40,
    // 40 goes up. At 0, 0 the tie also goes vertical, and since y is not above zero the result is
    // down.
    for (Case c : {Case{{40, 40}, {0, 1}}, Case{{-40, -40}, {0, -1}}, Case{{41, 40}, {1, 0}},
                   Case{{-300, 20}, {-1, 0}}, Case{{0, 0}, {0, -1}}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        press(centre + c.offset);
        expectVec2(stick->input(), c.expected);
        release(centre + c.offset);
    }
    stick->SetButsControl(false);
    EXPECT_FALSE(buts->activeSelf());
    EXPECT_TRUE(handle->activeSelf());
    EXPECT_FALSE(prefs().has(prefkey::kButsControl));
}

TEST_F(MoveJoystickTest, FloatingBackgroundAppearsUnderTheTouchAndDynamicOneFollowsTheFinger) {
    build();
    stick->SetModeByInt(1);
    EXPECT_EQ(prefs().getInt(prefkey::kJostType, -1), 1);
    const Vec2 finger{300, 500};
    press(finger);
    EXPECT_TRUE(back->activeInHierarchy());
    expectVec2(backCentre(), finger, 1e-3f);
    // The finger goes 300 units from where it began, well past the rim at 100, which would drag a
    // dynamic background along.
    moveTo(finger + Vec2{300, 0});
    expectVec2(backCentre(), finger, 1e-3f); // a floating background stays where the touch began
    release(finger + Vec2{300, 0});
    EXPECT_FALSE(back->activeInHierarchy());

    stick->SetModeByInt(2);
    press(finger);
    moveTo(finger + Vec2{300, 0});
    expectVec2(stick->input(), {1, 0});
    // The finger is 300 from the start and the radius is 100, so the background has to travel the
    // remaining 200.
    expectVec2(backCentre(), finger + Vec2{200, 0}, 1e-3f); // pulled along so the finger is on its rim
    release(finger + Vec2{300, 0});
    EXPECT_FALSE(back->activeInHierarchy());

    stick->SetModeByInt(0);
    // Fixed mode has to undo both effects of the last drag: the background is shown again and
    // returns from where it was pulled to.
    EXPECT_TRUE(back->activeInHierarchy());
    expectVec2(backPosition(), stick->fixedPosition);
}

TEST_F(MoveJoystickTest, SnappedReadingsKeepEightDirections) {
    build();
    stick->snapX = stick->snapY = true;
    const Vec2 centre = backCentre();
    struct Case {
        Vec2 offset;
        float horizontal, vertical;
    };
    // A reading is -1, 0 or 1 whatever the deflection, so 20, 0 already gives a full 1. An axis
    // that is small beside the other drops to 0, as in 60, 5 and -10, 60, while near-equal axes
    // such as -40, -35 both count.
    for (Case c : {Case{{0, 60}, 0, 1}, Case{{60, 5}, 1, 0}, Case{{40, 40}, 1, 1}, Case{{-40, -35}, -1, -1},
                   Case{{-10, 60}, 0, 1}, Case{{20, 0}, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        press(centre + c.offset);
        EXPECT_EQ(stick->Horizontal(), c.horizontal);
        EXPECT_EQ(stick->Vertical(), c.vertical);
        release(centre + c.offset);
    }
    stick->snapX = stick->snapY = false;
    // Without snapping the same calls return the plain fractions of the radius, 30 / 100 and 40 /
    // 100.
    press(centre + Vec2{30, 40});
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.3f);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.4f);
}

} // namespace
} // namespace destruct::test
