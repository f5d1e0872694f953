// The sliding start: kinematic slide down the projectile's own axis, then release with a forward push.
#include "weapons/weapons_fixture.h"

#include "weapons/deadrocket.h"

namespace destruct::test {
namespace {

// Puts a small projectile through the physics world and checks how its slide ends: by running its
// course in open air, or early on contact with a box tagged Terrain. Both tests take the
// disappearance of the Deadrocket component as the sign of release and then expect a body that is
// no longer kinematic.
class SlideStartTest : public WeaponsTest {
  protected:
    Entity* projectile(Vec3 at) {
        if (!TemplateLibrary::global().find("test/slider"))
            templateFrom("test/slider", R"({"name": "Slider", "components": [
              {"type": "BoxCollider", "size": [0.3, 0.3, 0.6]},
              {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
              {"type": "Deadrocket"}]})");
        return spawn("test/slider", at);
    }
};

TEST_F(SlideStartTest, ItSlidesDownItsOwnAxisAsAKinematicBodyThenIsPushedForward) {
    Entity* p = projectile({0, 30, 0});
    p->transform().setRotation(Quat::euler(0, 0, 90)); // own down axis points along +X
    frames(2);
    EXPECT_TRUE(p->get<Rigidbody>()->isKinematic);
    EXPECT_GT(p->transform().position().x, 0.3f);
    EXPECT_NEAR(p->transform().position().y, 30, 1e-3f);

    simulate(0.1);
    EXPECT_EQ(p->get<Deadrocket>(), nullptr);
    EXPECT_FALSE(p->get<Rigidbody>()->isKinematic);
    // Sampled after release: the push acts along +Z, which the roll about Z left unchanged, so X
    // must now stand still.
    float x = p->transform().position().x;
    simulate(0.2);
    Vec3 v = p->get<Rigidbody>()->velocity();
    EXPECT_GT(v.z, 1) << "pushed along its forward axis";
    EXPECT_NEAR(p->transform().position().x, x, 0.05f) << "and no longer sliding";
}

TEST_F(SlideStartTest, MeetingTheTerrainReleasesItAtOnce) {
    clock().fixedDeltaTime = 0.01f; // several physics steps within the slide
    Entity* terrain = makeBox(scene(), {0, 29.2f, 0}, {4, 0.5f, 4}, 50);
    // This box has a rigidbody, and with gravity it would drop away from the slider above it.
    terrain->get<Rigidbody>()->useGravity = false;
    terrain->setTag("Terrain");
    Entity* p = projectile({0, 30, 0});
    ASSERT_TRUE(runUntil([&] { return p->get<Deadrocket>() == nullptr; }, 4));
    EXPECT_FALSE(p->get<Rigidbody>()->isKinematic);
    EXPECT_LT(clock().time, 0.06) << "before the slide's time was up";
}

} // namespace
} // namespace destruct::test
