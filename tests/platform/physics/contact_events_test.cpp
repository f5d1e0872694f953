// Contact-begin events through the real Bullet world: impulse, relative velocity, pairs, safe removal.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <gmock/gmock.h>

namespace destruct::test {
namespace {

using ::testing::ElementsAre;

/// Removes its own entity on its first contact, or (with `other`) the first thing it hits.
class Breaker : public Component {
    DESTRUCT_COMPONENT(Breaker)
  public:
    bool other = false;
    bool done = false;
    // Shared by all Breakers and kept between tests, so a test that reads it has to reset it
    // first.
    static inline int calls = 0;
    void onCollisionEnter(const Collision& c) override {
        // Counted before the `done` check, so a contact delivered after the removal would show up
        // in the total.
        ++calls;
        // The entity has to outlive this call, since `done` is written after it. That relies on
        // destroy() putting off the actual deletion to the end of the frame.
        if (!done) scene()->destroy(other ? c.entity : &entity());
        done = true;
    }
};
DESTRUCT_REGISTER_COMPONENT(Breaker);

using Contacts = SceneTestContext;

TEST_F(Contacts, ADroppedBoxHitsTheGroundWithItsMomentumAndFallSpeed) {
    Entity* floor = makeFloor(scene(), 0);
    auto* ground = floor->add<PhysicsProbe>();
    // The underside starts at 5.5 - 0.5 = 5 m above the floor, and the fall takes about 1.01 s of
    // the 1.5 s simulated.
    Entity* box = makeBox(scene(), {0, 5.5f, 0}, {1, 1, 1}, 2);
    auto* probe = box->add<PhysicsProbe>();
    simulate(1.5);
    ASSERT_EQ(probe->contacts.size(), 1u) << "one begin for a box that lands and stays";
    ASSERT_EQ(ground->contacts.size(), 1u);
    const Collision& hit = probe->contacts[0];
    // From v = sqrt(2 g h): about 9.9 m/s, which for the 2 kg box makes an impulse near 19.8 N s.
    // The tolerances of a tenth leave room for a landing that falls between two steps.
    float fallSpeed = std::sqrt(2 * 9.81f * 5);
    EXPECT_EQ(hit.entity, floor);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.collider, floor->get<Collider>());
    EXPECT_NEAR(hit.relativeVelocity.y, fallSpeed, 0.1f * fallSpeed) << "ground minus box, before the step";
    EXPECT_NEAR(hit.impulse.y, 2 * hit.relativeVelocity.y, 0.1f * 2 * fallSpeed)
        << "the impulse stops it: m v";
    EXPECT_NEAR(hit.point.y, 0, 0.2f);

    // The floor hears the same contact from its own side: the other entity is now the box, and
    // both vectors change sign.
    const Collision& seen = ground->contacts[0];
    EXPECT_EQ(seen.entity, box);
    EXPECT_EQ(seen.rigidbody, box->get<Rigidbody>());
    EXPECT_FLOAT_EQ(seen.impulse.y, -hit.impulse.y);
    EXPECT_FLOAT_EQ(seen.relativeVelocity.y, -hit.relativeVelocity.y);
}

// Resting pairs are not read while they sleep; waking must not make them begin again, and a pair that
// parts and meets again while its neighbours sleep begins once more.
TEST_F(Contacts, ASleepingStackWakesWithoutBeginningItsContactsAgain) {
    makeFloor(scene(), 0);
    std::vector<PhysicsProbe*> probes;
    std::vector<Entity*> boxes;
    for (int i = 0; i < 3; ++i) {
        // The boxes start exactly touching, at 0.5, 1.5 and 2.5. A drop could make them bounce and
        // add begins to the counts.
        boxes.push_back(makeBox(scene(), {0, 0.5f + float(i), 0}));
        probes.push_back(boxes.back()->add<PhysicsProbe>());
    }
    simulate(4);
    ASSERT_TRUE(boxes[0]->get<Rigidbody>()->isSleeping());
    std::vector<size_t> settled;
    for (auto* p : probes)
        settled.push_back(p->contacts.size());
    // The bottom box touches the floor and the middle box, the middle one both its neighbours, and
    // the top one just the middle.
    EXPECT_EQ(settled, (std::vector<size_t>{2, 2, 1})) << "below and above, once each";

    // Enough to wake the stack, but too slow to slide a box off its neighbour or lift it, so no
    // pair parts.
    boxes[1]->get<Rigidbody>()->setVelocity({0.2f, 0, 0});
    simulate(0.5);
    ASSERT_FALSE(boxes[0]->get<Rigidbody>()->isSleeping()) << "the nudge woke the stack";
    simulate(3.5);
    ASSERT_TRUE(boxes[0]->get<Rigidbody>()->isSleeping());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(probes[i]->contacts.size(), settled[i]) << "box " << i << " still touched what it touched";

    Vec3 top = boxes[2]->transform().position();
    // Lifts the top box clear of the sleeping pair below. That contact has to end although its
    // neighbours sleep, or the landing about 0.45 s later would not count as a new begin.
    boxes[2]->transform().setPosition(top + Vec3{0, 1, 0});
    simulate(2);
    EXPECT_EQ(probes[2]->contacts.size(), settled[2] + 1) << "the top box lands again";
    EXPECT_EQ(probes[1]->contacts.size(), settled[1] + 1);
    EXPECT_EQ(probes[0]->contacts.size(), settled[0]) << "the bottom pair never parted";
}

TEST_F(Contacts, EachColliderOfACompoundMakesItsOwnPair) {
    makeFloor(scene(), 0);
    Entity* body = makeBox(scene(), {0, 2, 0}, {1, 0.5f, 1});
    // A child without a Rigidbody of its own, so its collider joins the parent's body as a second
    // shape, two metres to the side.
    Entity* foot = entity("foot", {2, 2, 0}, body);
    auto* footCollider = foot->add<BoxCollider>();
    footCollider->size = {1, 0.5f, 1};
    auto* probe = body->add<PhysicsProbe>();
    auto* footProbe = foot->add<PhysicsProbe>();
    simulate(2);
    // Pairs are kept by collider and not by body, so one body landing on one floor gives two
    // begins.
    ASSERT_EQ(probe->contacts.size(), 2u) << "the body hears both of its colliders land";
    EXPECT_EQ(footProbe->contacts.size(), 1u) << "the child hears only its own";
    EXPECT_NEAR(foot->transform().position().y, 0.25f, 0.03f) << "both halves rest on the floor";
    EXPECT_NEAR(body->transform().position().y, 0.25f, 0.03f);
}

TEST_F(Contacts, KinematicBodiesPushWhatTheyTouch) {
    makeFloor(scene(), 0);
    Entity* box = makeBox(scene(), {2, 0.5f, 0});
    Entity* pusher = makeBox(scene(), {0, 0.5f, 0}, {1, 1, 1});
    pusher->get<Rigidbody>()->isKinematic = true;
    auto* probe = box->add<PhysicsProbe>();
    for (int i = 0; i < 90; ++i) {
        // Small steps let the pusher shove the box instead of jumping into it. It covers 90 x 0.02
        // = 1.8 m and meets the box after 1 m, so its front face ends at 2.3 and the box's centre
        // near 2.8.
        pusher->transform().translate({0.02f, 0, 0}, Space::World);
        frames(1);
    }
    // Touching unit boxes are 1 m apart; the missing 0.05 allows for some overlap while pushing.
    EXPECT_GT(box->transform().position().x, pusher->transform().position().x + 0.95f);
    EXPECT_GT(box->transform().position().x, 2.7f);
    ASSERT_FALSE(probe->contacts.empty());
    // The last contact is read because the box also touches the floor.
    EXPECT_EQ(probe->contacts.back().rigidbody, pusher->get<Rigidbody>());
}

TEST_F(Contacts, ABodyRemovingItselfInItsHandlerHearsNothingMore) {
    makeFloor(scene(), 0);
    for (int i = 0; i < 8; ++i) {
        // Two rows of four. Neighbours stand 0.9 apart although they are 1 wide, so they overlap
        // from the start and a box can have several contacts waiting when its handler removes it.
        Entity* e = makeBox(scene(), {float(i % 4) * 0.9f, 1 + 1.1f * float(i / 4), 0});
        e->add<Breaker>();
        // Added after the Breaker, so its turn would come once the entity is already marked for
        // removal. Its silence is checked below.
        e->add<Recorder>()->label = "late";
    }
    // The counter and the log are static and may hold what earlier tests left in them.
    Breaker::calls = 0;
    clock().fixedDeltaTime = 0.004f; // several steps a frame: removal waits for the frame's end
    Recorder::log().clear();
    frames(40);
    EXPECT_EQ(Breaker::calls, 8) << "each hears its first contact and nothing after";
    EXPECT_EQ(std::count(Recorder::log().begin(), Recorder::log().end(), "late:contact"), 0);
    EXPECT_EQ(scene().entityCount(), 1u) << "only the floor is left";
}

TEST_F(Contacts, ABodyRemovedByTheOtherSideLeavesTheSimulationAtOnce) {
    makeFloor(scene(), 0);
    Entity* victim = makeBox(scene(), {0, 0.5f, 0});
    Entity* hammer = makeBox(scene(), {0, 2.5f, 0});
    // Its first contact is the victim, one metre below. `done` then keeps it from removing the
    // floor, which it reaches next.
    hammer->add<Breaker>()->other = true;
    Ref<Entity> gone(victim);
    clock().fixedDeltaTime = 0.004f;
    simulate(2);
    EXPECT_FALSE(gone);
    EXPECT_EQ(physicsOf(scene()).bodyCount(), 1);
    // The hammer can rest at 0.5 only if the victim no longer holds it up; on top of the victim it
    // would stop at 1.5.
    EXPECT_NEAR(hammer->transform().position().y, 0.5f, 0.02f) << "it fell through where the victim was";
}

TEST_F(Contacts, EventsReachEveryComponentOnBothEntitiesInOrder) {
    makeFloor(scene(), 0)->add<Recorder>()->label = "floor";
    Entity* body = makeBox(scene(), {0, 1, 0});
    body->add<Recorder>()->label = "body";
    Entity* child = entity("child", {0, 1, 0}, body);
    child->add<BoxCollider>()->center = {0, 0, 0.6f};
    child->add<Recorder>()->label = "child";
    Recorder::log().clear();
    simulate(1);
    std::vector<std::string> contacts;
    for (const std::string& line : Recorder::log())
        if (line.find(":contact") != line.npos) contacts.push_back(line);
    // Two pairs, reported one after the other. For the body's own collider the body hears first
    // and then the floor. For the child's collider the entity that owns it comes first, then the
    // body it belongs to, then the floor.
    EXPECT_THAT(contacts, ElementsAre("body:contact", "floor:contact", "child:contact", "body:contact",
                                      "floor:contact"));
}

} // namespace
} // namespace destruct::test
