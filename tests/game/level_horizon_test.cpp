// The look in the assembled game keeps the horizon level: yaw about the world's up, pitch about the right
// axis.
#include "game/desktop_fixture.h"

#include "controls/look_rotator.h"
#include "controls/ui_rotator.h"
#include "platform/core/random.h"
#include "platform/scene/entity.h"

#include <cmath>

namespace destruct::test {
namespace {

/// Degrees the camera's right axis leans out of the horizontal plane.
float rollOf(const Entity& camera) {
    Vec3 right = camera.transform().rotation() * Vec3::right();
    return std::asin(clamp(right.y, -1.0f, 1.0f)) * kRad2Deg;
}

class LevelHorizonTest : public DesktopGame {};

TEST_F(LevelHorizonTest, ATurnAndTwoHundredRandomDragsNeverRollTheCamera) {
    untilMapBuilt();
    Entity* camera = scene().findWithTag("MainCamera")[0];
    Entity* rig = scene().findWithTag("Player")[0];
    LookRotator& look = *rig->get<LookRotator>();
    ASSERT_GT(std::abs((rig->transform().rotation() * Vec3::forward()).y), 0.05f)
        << "the start view looks down";

    // A 90-degree turn by real mouse drags on the look area (900 pixels at 10 a degree).
    for (int i = 0; i < 3; ++i)
        mouse({700, 780}, {1000, 780});
    EXPECT_NEAR(look.angH, 90 * look.speed, 0.5f);
    EXPECT_NEAR(rollOf(*camera), 0, 0.01f);

    UIRotator& area = *scene().findByPath("Canvas/Controls/LookArea")->get<UIRotator>();
    Random random(7);
    for (int i = 0; i < 200; ++i) {
        Vec2 delta{random.range(-400.0f, 400.0f), random.range(-300.0f, 300.0f)};
        area.OnDrag({kMouseLeftFinger, {960, 540}, delta, {960, 540}});
        ASSERT_NEAR(rollOf(*camera), 0, 0.01f) << "drag " << i;
        float elevation = std::asin(clamp((camera->transform().rotation() * Vec3::forward()).y, -1.0f, 1.0f));
        ASSERT_LE(std::abs(elevation * kRad2Deg), 90.01f) << "drag " << i;
    }
}

} // namespace
} // namespace destruct::test
