// Trigger volumes through the real Bullet world: enter, stay and exit per collider pair.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

// Places trigger spheres in a scene, moves bodies through, into or out of them, and reads what
// PhysicsProbe components recorded. A probe hears events for the entity it sits on, so tests put
// one on the trigger, on the other body, or on both. Events arrive only while the simulation runs,
// so each test sets up its colliders first, then advances time, then counts the entries.
class Triggers : public SceneTestContext {
  protected:
    /// A static trigger sphere, listening.
    PhysicsProbe* volume(Vec3 pos, float radius) {
        Entity* e = entity("volume", pos);
        auto* s = e->add<SphereCollider>();
        s->isTrigger = true;
        s->radius = radius;
        return e->add<PhysicsProbe>();
    }
};

TEST_F(Triggers, ABodyFallingThroughEntersStaysAndExits) {
    PhysicsProbe* v = volume({0, 5, 0}, 1);
    // The ball has radius 0.25 and the sphere spans y 4 to 6, so they overlap while the ball's
    // centre is between 6.25 and 3.75. Starting at 8 leaves it clearly outside at first.
    Entity* ball = makeSphere(scene(), {0, 8, 0}, 0.25f);
    auto* seen = ball->add<PhysicsProbe>();
    simulate(3);
    ASSERT_EQ(v->entered.size(), 1u);
    ASSERT_EQ(v->exited.size(), 1u);
    EXPECT_EQ(v->entered[0], ball->get<Collider>());
    EXPECT_GT(v->stayed.size(), 3u) << "every step in between";
    EXPECT_EQ(seen->entered.size(), 1u) << "the body hears it too, with the trigger as partner";
    EXPECT_EQ(seen->entered[0], v->entity().get<Collider>());
    EXPECT_EQ(seen->exited.size(), 1u);
    EXPECT_LT(ball->transform().position().y, 3) << "a trigger does not stop anything";
    EXPECT_TRUE(seen->contacts.empty());
}

TEST_F(Triggers, TwoCollidersOfOneEntityCountTwice) {
    PhysicsProbe* v = volume({0, 0, 0}, 2);
    Entity* body = entity("two", {0, 6, 0});
    body->add<BoxCollider>()->center = {-0.6f, 0, 0};
    body->add<BoxCollider>()->center = {0.6f, 0, 0};
    body->add<Rigidbody>();
    // Long enough for both boxes to fall into the sphere but not out of it; the later two seconds
    // carry them out below, as there is no floor.
    simulate(1.2);
    EXPECT_EQ(v->entered.size(), 2u);
    EXPECT_NE(v->entered[0], v->entered[1]);
    simulate(2);
    EXPECT_EQ(v->exited.size(), 2u);
}

TEST_F(Triggers, ASleepingBodyInsideKeepsStaying) {
    makeFloor(scene(), 0);
    PhysicsProbe* v = volume({0, 0.5f, 0}, 1);
    Entity* box = makeBox(scene(), {0, 0.5f, 0});
    simulate(4);
    ASSERT_TRUE(box->get<Rigidbody>()->isSleeping());
    // Counted only once the box sleeps, so any growth after this comes from stays reported for a
    // sleeping body.
    size_t stays = v->stayed.size();
    simulate(0.5);
    EXPECT_GT(v->stayed.size(), stays);
    EXPECT_TRUE(v->exited.empty());
}

TEST_F(Triggers, StaticTriggersIgnoreStaticCollidersButBodyTriggersDoNot) {
    makeStaticBox(scene(), {0, 0, 0}, {2, 2, 2})->add<PhysicsProbe>();
    PhysicsProbe* still = volume({0, 0, 0}, 1);
    Entity* preview = entity("preview", {0, 0, 0});
    // Both a trigger and a kinematic body: the body is what lets it pair with the static box,
    // which the static sphere ignores.
    preview->add<BoxCollider>()->isTrigger = true;
    preview->add<Rigidbody>()->isKinematic = true;
    auto* moving = preview->add<PhysicsProbe>();
    frames(3);
    ASSERT_EQ(still->entered.size(), 1u) << "the static box inside it does not count";
    EXPECT_EQ(still->entered[0], preview->get<Collider>());
    ASSERT_EQ(moving->entered.size(), 2u) << "the kinematic preview meets the box and the static trigger";
    preview->transform().setPosition({10, 0, 0});
    frames(2);
    EXPECT_EQ(moving->exited.size(), 2u);
}

TEST_F(Triggers, GrowingATriggerAtRunTimeReachesBodiesFurtherOut) {
    PhysicsProbe* v = volume({0, 0, 0}, 0.1f);
    Rigidbody* rb = makeBox(scene(), {3, 0, 0})->get<Rigidbody>();
    // Without gravity the box stays at x = 3, so only the change of radius can bring the two
    // together.
    rb->useGravity = false;
    frames(3);
    EXPECT_TRUE(v->entered.empty());
    v->entity().get<SphereCollider>()->radius = 3;
    frames(2);
    EXPECT_EQ(v->entered.size(), 1u);
}

} // namespace
} // namespace destruct::test
