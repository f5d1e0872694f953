// UIRotator: drags on its area turn the player's look, a tenth of a degree a pixel times the speed.
#include "controls/ui_rotator.h"

#include "controls_fixture.h"

namespace destruct::test {
namespace {

// Drags a finger over a full-screen area and reads the angles that pile up in the LookRotator of
// the entity tagged Player. The player is made before the UIRotator in the same build, and the
// rotator's `lr` has to point to it after one frame. The sensitivity is set before build(), as it
// becomes the look's speed.
class UIRotatorTest : public ControlsTest {
  protected:
    void build(bool withPlayer = true) {
        scene().beginBuild();
        if (withPlayer) {
            Entity* player = entity("Player");
            player->setTag("Player");
            look = player->add<LookRotator>();
        }
        Entity* area = span("LookArea", canvas, {0, 0}, {1, 1});
        image(area);
        rotator = area->add<UIRotator>();
        scene().endBuild();
        frames(1);
    }

    LookRotator* look = nullptr;
    UIRotator* rotator = nullptr;
};

TEST_F(UIRotatorTest, AHundredPixelDragAddsTenTimesTheSpeedInDegrees) {
    for (float sens : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "sens " << sens);
        scenesettings::sens = sens;
        build();
        ASSERT_EQ(rotator->lr.get(), look) << "found on the entity tagged Player";
        press({500, 500});
        moveTo({600, 500});
        EXPECT_FLOAT_EQ(look->angH, 10 * sens);
        EXPECT_FLOAT_EQ(look->angV, 0);
        moveTo({650, 500});
        moveTo({700, 550});
        // The moves total 200 pixels across and 50 up: 20 and 5 degrees at speed 1.
        EXPECT_FLOAT_EQ(look->angH, 20 * sens) << "in steps it adds up the same";
        EXPECT_FLOAT_EQ(look->angV, 5 * sens) << "dragging up looks up";
        release({700, 550});
        // The old player has to go, or the next rotator could find it by its tag.
        scene().destroy(&look->entity());
        scene().destroy(&rotator->entity());
        frames(1);
    }
}

TEST_F(UIRotatorTest, WithoutAPlayerDragsTurnNothing) {
    build(false);
    EXPECT_FALSE(rotator->lr);
    // Nothing is checked after this; the drag only has to run through without a look to turn.
    press({500, 500});
    moveTo({600, 500});
    release({600, 500});
}

} // namespace
} // namespace destruct::test
