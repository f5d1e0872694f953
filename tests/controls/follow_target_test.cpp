// FollowTarget: takes its target's world pose every frame, and stays put once the target is gone.
#include "controls/follow_target.h"

#include "support/scene_test_context.h"

namespace destruct::test {
namespace {

// Places the target under a shifted, turned parent so that its world pose differs from its local
// one, then moves the parent alone and at last destroys the target. Each check follows a frame,
// since that is when the follower catches up.
class FollowTargetTest : public SceneTestContext {};

TEST_F(FollowTargetTest, CopiesTheTargetsWorldPoseEachFrame) {
    Entity* parent = entity("Parent", {10, 0, 0});
    parent->transform().setRotation(Quat::angleAxis(90, Vec3::up()));
    Entity* target = entity("Target", {}, parent);
    // The quarter turn about up carries local z onto world x, so the target stands at (10 + 1, 2,
    // 0).
    target->transform().setLocalPosition({0, 2, 1});
    Entity* follower = entity("Follower", {-5, -5, -5});
    follower->add<FollowTarget>()->target.reset(target);
    frames(1);
    Vec3 p = follower->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_LT(angleBetween(follower->transform().rotation(), target->transform().rotation()), 1e-2f);

    parent->transform().setPosition({0, 0, 0});
    frames(1);
    EXPECT_NEAR(follower->transform().position().x, 1, 1e-4f);

    scene().destroy(target);
    frames(2);
    EXPECT_NEAR(follower->transform().position().x, 1, 1e-4f);
}

} // namespace
} // namespace destruct::test
