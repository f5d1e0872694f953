// The look joystick: direction buttons, stick readings and knob, floating mode, touch offset, stored
// switches.
#include "controls/jost.h"

#include "controls/widget_helpers.h"
#include "controls_fixture.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"

namespace destruct::test {
namespace {

// Drives the look stick with simulated touches and checks its reading, its knob and which widgets
// are shown. build() creates the widgets, links them to the joystick and runs a frame in which the
// stored flags are taken up, so a test sets its flags before calling it. Each press, move and
// release then runs one frame, after which the reading can be checked. The preference store
// outlives a build, so tests that build repeatedly destroy the look area between rows, and the one
// that varies the flags sets or removes each of them every time.
class JostTest : public ControlsTest {
  protected:
    /// The look area is the right half of the screen with the 200-unit stick at its centre.
    Jost& build() {
        scene().beginBuild();
        area = span("Look", canvas, {0.5f, 0}, {1, 1});
        image(area);
        stick = rect("Stick", area, {0.5f, 0.5f}, {}, {200, 200});
        image(stick);
        knob = rect("Knob", stick, {0.5f, 0.5f}, {}, {80, 80});
        // The knob's image takes no touches, so a finger on it reaches the stick underneath.
        image(knob, false);
        buttons = span("Buttons", stick, {0, 0}, {1, 1});
        fixedTgl = entity("FixedToggle", {}, canvas)->add<Toggle>();
        offsetTgl = entity("OffsetToggle", {}, canvas)->add<Toggle>();
        buttonsTgl = entity("ButtonsToggle", {}, canvas)->add<Toggle>();
        jost = area->add<Jost>();
        // The references are filled in before endBuild() and the first frame, so startup works on
        // a complete set.
        jost->joystickRect.reset(stick->get<RectTransform>());
        jost->butsCtrl.reset(buttons);
        jost->jostTgl.reset(fixedTgl);
        jost->fixJostPosTgl.reset(offsetTgl);
        jost->butsCtrlTgl.reset(buttonsTgl);
        scene().endBuild();
        frames(1);
        return *jost;
    }
    Vec2 stickCentre() const { return pivotOnScreen(*stick->get<RectTransform>()); }
    Vec2 knobPosition() const { return knob->get<RectTransform>()->anchoredPosition; }

    Entity *area = nullptr, *stick = nullptr, *knob = nullptr, *buttons = nullptr;
    Toggle *fixedTgl = nullptr, *offsetTgl = nullptr, *buttonsTgl = nullptr;
    Jost* jost = nullptr;
};

TEST_F(JostTest, DirectionButtonsSnapEveryTouchToOneOfFourDirections) {
    // The key's presence is the switch; it must be stored before build().
    prefs().setString(prefkey::kButsCtrl, "");
    build();
    ASSERT_TRUE(jost->fixpos && jost->buttonsControl);
    ASSERT_TRUE(buttons->activeInHierarchy());
    ASSERT_FALSE(knob->activeInHierarchy());
    const Vec2 centre = stickCentre();
    struct Case {
        Vec2 offset;
        Vec2 expected;
    };
    // Horizontal wins only when |x| is greater than |y|: (60, 59) gives right, while (50, -50) is
    // a tie and gives down. A vertical result is up only for a positive y, which is why the centre
    // reads as down.
    for (Case c : {Case{{0, 0}, {0, -1}},  // the exact centre falls to down
                   Case{{50, 50}, {0, 1}}, // exact diagonals are vertical
                   Case{{-50, 50}, {0, 1}}, Case{{50, -50}, {0, -1}}, Case{{-37, -37}, {0, -1}},
                   Case{{60, 59}, {1, 0}}, // just past the diagonal is horizontal
                   Case{{-60, 10}, {-1, 0}}, Case{{5, 90}, {0, 1}}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        press(centre + c.offset);
        expectVec2(jost->inpVec, c.expected);
        // In button mode the knob is hidden and must stay at rest, whatever the direction.
        expectVec2(knobPosition(), {});
        release(centre + c.offset);
        expectVec2(jost->inpVec, {});
    }
}

TEST_F(JostTest, StickFollowsTheDragAndHoldsTheKnobOnTheRimBeyondIt) {
    build();
    const Vec2 centre = stickCentre();
    press(centre + Vec2{30, -40});
    // The reading is the offset over the stick's radius of 100, so (30, -40) becomes (0.3, -0.4).
    expectVec2(jost->inpVec, {0.3f, -0.4f});
    expectVec2(knobPosition(), {30, -40});

    moveTo(centre + Vec2{300, 400});
    // The finger is 500 units out, so the reading is cut to length 1 with its direction kept: (300
    // / 500, 400 / 500). The knob takes that times the radius, (60, 80).
    expectVec2(jost->inpVec, {0.6f, 0.8f});
    EXPECT_NEAR(jost->inpVec.length(), 1, 1e-6);
    expectVec2(knobPosition(), {60, 80}, 1e-4f);
    EXPECT_NEAR(knobPosition().length(), 100, 1e-3) << "on the rim of the 200-unit background";

    release(centre + Vec2{300, 400});
    expectVec2(jost->inpVec, {});
    expectVec2(knobPosition(), {});
    EXPECT_TRUE(stick->activeInHierarchy()) << "a fixed stick stays shown";
}

TEST_F(JostTest, ButtonsChosenWhileFloatingWaitUntilTheStickIsFixedAgain) {
    build();
    // Floating comes first, so the buttons are chosen while they cannot be shown: the choice is
    // stored, but the knob stays and the buttons remain hidden.
    jost->FixJost(false);
    jost->ButtonController(true);
    EXPECT_FALSE(stick->activeInHierarchy());
    EXPECT_FALSE(buttons->activeSelf());
    EXPECT_TRUE(knob->activeSelf());
    EXPECT_FALSE(buttonsTgl->entity().activeSelf()) << "the buttons switch is offered only for a fixed stick";
    EXPECT_TRUE(prefs().has(prefkey::kNofixJost));
    EXPECT_TRUE(prefs().has(prefkey::kButsCtrl));

    const Vec2 finger{1200, 300};
    press(finger);
    EXPECT_TRUE(stick->activeInHierarchy()) << "the stick appears under the finger";
    // The press centres the stick on the finger, so the reading starts at zero and then counts
    // only movement from there: 50 of 100 units gives 0.5.
    expectVec2(stickCentre(), finger, 1e-3f);
    expectVec2(jost->inpVec, {});
    moveTo(finger + Vec2{50, 50});
    expectVec2(jost->inpVec, {0.5f, 0.5f}, 1e-5f);
    release(finger + Vec2{50, 50});
    EXPECT_FALSE(stick->activeInHierarchy());

    jost->FixJost(true);
    EXPECT_TRUE(stick->activeInHierarchy());
    EXPECT_TRUE(buttons->activeInHierarchy());
    EXPECT_FALSE(knob->activeSelf());
    // The floating press moved the stick, so fixing it has to bring it back to its saved position
    // as well as show it.
    expectVec2(stick->get<RectTransform>()->anchoredPosition, jost->stJpos);
    EXPECT_FALSE(prefs().has(prefkey::kNofixJost));
}

TEST_F(JostTest, TouchOffsetDependsOnTheScreenShapeAndAnUnmovedTouchReadsZero) {
    struct Case {
        int width, height;
        float offset;
    };
    // The two wide screens expect no shift, the tall one half the stick's size and the square one
    // a quarter.
    for (Case c :
         {Case{1920, 1080, 0}, Case{2340, 1080, 0}, Case{1080, 2340, 0.5f}, Case{1080, 1080, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Screen::setSize(c.width, c.height);
        build();
        EXPECT_FLOAT_EQ(jost->offset, c.offset);
        // The stick must float here, since a fixed one would not move to the finger.
        jost->FixJost(false);
        jost->FixPos(true);
        // At 0.7 of the width the finger is inside the look area, which starts at half.
        const Vec2 finger{c.width * 0.7f, c.height * 0.3f};
        press(finger);
        expectVec2(jost->inpVec, {}, 1e-4f);
        Vec2 stickSize = stick->get<RectTransform>()->screenRect().size;
        // On the tall screen the stick's centre sits half its size to the right of and above the
        // finger. The reading is still zero, so it is measured from where the touch began and not
        // from the shifted centre.
        expectVec2(stickCentre(), finger + stickSize * c.offset, 1e-2f);
        release(finger);
        // Takes the stick, knob and buttons along as its children, and the frame after it
        // completes the removal before the next build.
        scene().destroy(area);
        frames(1);
    }
}

TEST_F(JostTest, ReadingsAreTheStickAloneWhateverTheAxisInputsHold) {
    build();
    input().setAxis("Horizontal", 0.5f);
    input().setAxis("Vertical", -0.25f);
    EXPECT_FLOAT_EQ(jost->Horizontal(), 0) << "the movement keys never stand in for the look stick";
    EXPECT_FLOAT_EQ(jost->Vertical(), 0);
    // Half the radius upwards reads 0.5. Had the axis inputs been mixed in, their 0.5 and -0.25
    // would show in these two readings.
    press(stickCentre() + Vec2{0, 50});
    EXPECT_FLOAT_EQ(jost->Horizontal(), 0) << "the stick's x is 0";
    EXPECT_FLOAT_EQ(jost->Vertical(), 0.5f);
}

TEST_F(JostTest, StartRestoresTheThreeSwitchesFromTheirFlags) {
    struct Case {
        bool nofix, buttons, offset;
    };
    for (Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, true},
                   Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "NofixJost " << c.nofix << " ButsCtrl " << c.buttons << " fixJostPos " << c.offset);
        // Each key is set or removed explicitly, because the store still holds the flags of the
        // row before.
        for (auto [key, on] :
             {std::pair{prefkey::kNofixJost, c.nofix}, std::pair{prefkey::kButsCtrl, c.buttons},
              std::pair{prefkey::kFixJostPos, c.offset}})
            on ? prefs().setString(key, "") : prefs().remove(key);
        build();
        EXPECT_EQ(jost->fixpos, !c.nofix);
        EXPECT_EQ(jost->buttonsControl, c.buttons);
        EXPECT_EQ(jost->offsetter, c.offset);
        EXPECT_EQ(fixedTgl->isOn(), !c.nofix);
        EXPECT_EQ(buttonsTgl->isOn(), c.buttons);
        EXPECT_EQ(offsetTgl->isOn(), c.offset);
        // A floating stick is hidden until a touch brings it up.
        EXPECT_EQ(stick->activeSelf(), !c.nofix);
        // The buttons need both their own flag and a fixed stick, so the last row stores the
        // choice but shows nothing.
        EXPECT_EQ(buttons->activeSelf(), c.buttons && !c.nofix);
        EXPECT_EQ(area->get<Image>()->raycastTarget, c.nofix)
            << "the area takes touches when the stick floats";
        // build() never sets these two images, so the joystick must have found them itself from
        // the widgets it was given.
        EXPECT_EQ(jost->bgImg.get(), stick->get<Image>());
        EXPECT_EQ(jost->joystImg.get(), knob->get<Image>());
        EXPECT_EQ(Jost::J.get(), jost);
        // Restoring the toggles must not write back: each flag has to be exactly as it was stored
        // before startup.
        EXPECT_EQ(prefs().has(prefkey::kNofixJost), c.nofix);
        EXPECT_EQ(prefs().has(prefkey::kButsCtrl), c.buttons);
        EXPECT_EQ(prefs().has(prefkey::kFixJostPos), c.offset);
        scene().destroy(area);
        frames(1);
    }
}

} // namespace
} // namespace destruct::test
