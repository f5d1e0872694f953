// Raycasts through the real Bullet world: nearest hit, triggers, layers, compounds, fresh changes.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"

#include <functional>

namespace destruct::test {
namespace {

// Casts rays through small scenes and checks which entity, collider and body a hit reports, and at
// what distance. Many tests use alongX(), an unlimited ray from the origin towards +x that skips
// triggers unless asked. A box's x then settles both the order of hits and the distance: a unit
// box at 5 is struck at 4.5. Several tests edit the scene between two rays without running a
// frame, so a query has to take in pending changes itself.
class Raycasts : public SceneTestContext {
  protected:
    PhysicsWorld& world() { return physicsOf(scene()); }
    std::optional<RaycastHit> alongX(uint32_t mask = kDefaultRaycastLayers, bool triggers = false) {
        return world().raycast({0, 0, 0}, {1, 0, 0}, PhysicsWorld::kUnlimited, mask, triggers);
    }
};

TEST_F(Raycasts, TheNearestSolidColliderWinsUnlessTriggersAreAsked) {
    Entity* trigger = makeStaticBox(scene(), {2, 0, 0});
    trigger->get<BoxCollider>()->isTrigger = true;
    Entity* near = makeBox(scene(), {5, 0, 0});
    near->get<Rigidbody>()->useGravity = false;
    // A farther box on the same line, so that a hit on the one at 5 shows the nearest was chosen.
    makeStaticBox(scene(), {8, 0, 0});
    auto hit = alongX();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, near);
    EXPECT_EQ(hit->rigidbody, near->get<Rigidbody>());
    EXPECT_EQ(hit->collider, near->get<Collider>());
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1, 1e-4f);

    auto withTriggers = alongX(kDefaultRaycastLayers, true);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(withTriggers->entity, trigger);
    EXPECT_EQ(withTriggers->rigidbody, nullptr);
    // The near box's face is at 4.5, just out of reach. The trigger's face at 1.5 is within range,
    // but triggers are left out by default.
    EXPECT_FALSE(world().raycast({0, 0, 0}, {1, 0, 0}, 4)) << "beyond the distance";
    EXPECT_FALSE(world().raycast({0, 0, 0}, {-1, 0, 0}));
}

TEST_F(Raycasts, LayerTwoIsSkippedByDefaultAndMasksPickLayers) {
    Entity* dissolving = makeStaticBox(scene(), {3, 0, 0});
    dissolving->setLayer(2);
    Entity* behind = makeStaticBox(scene(), {6, 0, 0});
    behind->setLayer(9);
    EXPECT_EQ(alongX()->entity, behind);
    EXPECT_EQ(alongX(~0u)->entity, dissolving);
    // Neither box is on layer 0, the only one this mask lets through.
    EXPECT_FALSE(alongX(1u << 0));
    dissolving->setLayer(0);
    EXPECT_EQ(alongX()->entity, dissolving) << "a layer change is seen at once";
}

TEST_F(Raycasts, RaysSeeChangesMadeSinceTheLastStep) {
    Entity* a = makeStaticBox(scene(), {3, 0, 0});
    EXPECT_EQ(alongX()->entity, a) << "added this frame, before any step";
    a->get<BoxCollider>()->setEnabled(false);
    Entity* b = makeStaticBox(scene(), {6, 0, 0});
    EXPECT_EQ(alongX()->entity, b) << "a disabled collider is not hit";
    a->get<BoxCollider>()->setEnabled(true);
    // The other box is enabled again and stands at 3, so the ray can only report this one if it
    // sees the new position, which is in front.
    b->transform().setPosition({1.5f, 0, 0});
    EXPECT_EQ(alongX()->entity, b) << "moved by code";
    scene().destroy(b);
    // No frame has run since destroy(), yet the box must already be out of the ray's way.
    EXPECT_EQ(alongX()->entity, a) << "being removed";
}

// Each change lands between two rays with no step in between; some touch no transform at all, so a ray
// must not take an unmoved scene for an unchanged one.
TEST_F(Raycasts, ARaySeesEveryKindOfChangeSinceTheRayBefore) {
    struct Case {
        const char* change;
        std::function<void(Entity& box, Entity& holder)> apply;
        // The box starts at 3 with its face at 2.5. Growing to 3 wide brings the face to 3 - 1.5 =
        // 1.5, and moving the parent by -1 does the same by putting the box at 2.
        float distance; ///< of the nearest hit afterwards; negative: nothing is hit
        bool body;      ///< the hit reports a body
    };
    const Case cases[] = {
        {"resized by its field",
         [](Entity& b, Entity&) {
             b.get<BoxCollider>()->size = {3, 3, 3};
         },
         1.5f, false},
        {"scaled",
         [](Entity& b, Entity&) {
             b.transform().setLocalScale({3, 3, 3});
         },
         1.5f, false},
        {"its parent moved",
         [](Entity&, Entity& h) {
             h.transform().setPosition({-1, 0, 0});
         },
         1.5f, false},
        {"made a trigger", [](Entity& b, Entity&) { b.get<BoxCollider>()->isTrigger = true; }, -1, false},
        {"given a body", [](Entity& b, Entity&) { b.add<Rigidbody>()->useGravity = false; }, 2.5f, true},
        {"its body moved by code",
         [this](Entity& b, Entity&) {
             b.add<Rigidbody>()->isKinematic = true;
             // This ray comes between adding the body and moving it, so the new body is already
             // taken in and the move is left as a change of its own. Without it the two would be
             // seen together.
             EXPECT_TRUE(alongX());
             b.transform().setPosition({5, 0, 0});
         },
         4.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Entity* holder = entity("holder");
        // As a child of the holder, the box moves with it, and destroying the holder at the end of
        // the case takes the box away too.
        Entity* box = entity("box", {3, 0, 0}, holder);
        box->add<BoxCollider>();
        // Besides checking the starting point, this is the earlier ray whose view of the scene the
        // change must make stale.
        ASSERT_NEAR(alongX()->distance, 2.5f, 1e-3f);
        c.apply(*box, *holder);
        auto hit = alongX();
        if (c.distance < 0) {
            EXPECT_FALSE(hit);
        } else {
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->entity, box);
            EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
            EXPECT_EQ(hit->rigidbody != nullptr, c.body);
        }
        scene().destroy(holder);
        frames(1);
    }
}

TEST_F(Raycasts, ACompoundChildIsHitAsItselfButReportsItsBody) {
    Entity* body = makeBox(scene(), {3, 0, 0});
    body->get<Rigidbody>()->useGravity = false;
    // The position is in world space: added to the body's, it would put the arm at x = 6 and the
    // hit could not be at 2.5. At z = -3 the ray passes clear of the body's own box, so only the
    // arm can be hit.
    Entity* arm = entity("arm", {3, 0, -3}, body);
    arm->add<SphereCollider>();
    frames(1);
    auto hit = world().raycast({0, 0, -3}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, arm);
    EXPECT_EQ(hit->collider, arm->get<Collider>());
    EXPECT_EQ(hit->rigidbody, body->get<Rigidbody>());
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
}

TEST_F(Raycasts, RaycastAllListsEveryColliderNearestFirst) {
    // The far box is made first, so creation order cannot pass for nearest first.
    makeStaticBox(scene(), {7, 0, 0});
    makeStaticBox(scene(), {3, 0, 0});
    makeStaticBox(scene(), {5, 0, 0})->get<BoxCollider>()->isTrigger = true;
    auto all = world().raycastAll({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[0].distance, 2.5f, 1e-3f);
    EXPECT_NEAR(all[1].distance, 6.5f, 1e-3f);
    // With every layer and triggers let in, the box at 5 joins the two solid ones.
    EXPECT_EQ(world().raycastAll({0, 0, 0}, {1, 0, 0}, 100, ~0u, true).size(), 3u);
}

} // namespace
} // namespace destruct::test
