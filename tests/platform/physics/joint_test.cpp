// Joints through the real Bullet world: holding, breaking by force and by torque, partners going away.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/character_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

// Loads joints until they hold or break and watches the result through a probe on the same entity.
// The probe collects the loads passed to the break hook, while a Ref to the joint tells whether it
// still exists; together they separate a joint that broke from one that was taken away with its
// partner. Several tests run a table of cases in one scene, so they destroy what they made and run
// a frame before the next case. The box and probe of the fixture belong to the latest call of
// `hang()`.
class Joints : public SceneTestContext {
  protected:
    /// A 2 kg box hanging from the world by a fixed joint at `anchor` (box-local).
    FixedJoint* hang(Vec3 anchor, float breakForce, float breakTorque) {
        // There is no floor under it, so a box whose joint breaks falls without end and passes
        // below 0 well within the 2 s.
        box = makeBox(scene(), {0, 10, 0}, {1, 1, 1}, 2);
        probe = box->add<PhysicsProbe>();
        auto* j = box->add<FixedJoint>();
        // The fields are written after the joint is added and still count, provided no frame runs
        // in between.
        j->anchor = anchor;
        j->breakForce = breakForce;
        j->breakTorque = breakTorque;
        return j;
    }
    Entity* box = nullptr;
    PhysicsProbe* probe = nullptr;
};

struct BreakCase {
    Vec3 anchor;
    float breakForce, breakTorque;
    bool breaks;
};

// The load is the box's weight, 2 x 9.81 = 19.6 N; one metre off the anchor it is also 19.6 N m.
TEST_F(Joints, AFixedJointHoldsBelowItsLimitsAndBreaksAbove) {
    // In order: 19.6 N stays under 30 and exceeds 12, then the same for 19.6 N m of torque. The
    // last case has the offset anchor with a limit on force alone: the lever must not add to the
    // force, so the joint holds.
    const BreakCase cases[] = {
        {{0, 0, 0}, 30, Joint::kUnbreakable, false}, {{0, 0, 0}, 12, Joint::kUnbreakable, true},
        {{1, 0, 0}, Joint::kUnbreakable, 30, false}, {{1, 0, 0}, Joint::kUnbreakable, 12, true},
        {{1, 0, 0}, 30, Joint::kUnbreakable, false},
    };
    for (const BreakCase& c : cases) {
        FixedJoint* j = hang(c.anchor, c.breakForce, c.breakTorque);
        // The raw pointer dangles once the joint breaks and is removed; the Ref turns false
        // instead.
        Ref<FixedJoint> joint(j);
        simulate(2);
        const char* what = c.breakForce < Joint::kUnbreakable ? "force" : "torque";
        if (c.breaks) {
            ASSERT_EQ(probe->breaks.size(), 1u) << what;
            // A case limits one of the two and leaves the other at kUnbreakable, so the smaller
            // value is the limit that was exceeded.
            float limit = std::min(c.breakForce, c.breakTorque);
            EXPECT_GT(probe->breaks[0], limit) << "the hook hears the load that broke it";
            EXPECT_FALSE(joint) << "a broken joint is removed";
            EXPECT_LT(box->transform().position().y, 0) << "and the box falls";
        } else {
            EXPECT_TRUE(probe->breaks.empty()) << what << " " << c.breakForce << " " << c.breakTorque;
            EXPECT_TRUE(joint && joint->isConnected());
            EXPECT_NEAR(box->transform().position().y, 10, 0.02f);
        }
        scene().destroy(box);
        frames(1);
    }
}

struct SupportCase {
    const char* what;
    bool partnerIsBody; ///< else the weld holds on to the world
    bool collide;       ///< the joint's enableCollision
    bool hangs;         ///< under its partner, else on top of it
    bool breaks;
};

// A 10 kg box (98 N) welded with a 40 N limit to what it touches. A push that the contact between the
// two could carry does not count towards the limit; pull and shear do.
TEST_F(Joints, AWeldCountsPullButNotThePushItsContactCanCarry) {
    // The weight is above the limit in every case, so a weld survives only where a contact carries
    // the push. In the first case `collide` is false, yet the box still touches the floor, because
    // the weld's partner is the world. In the fourth the two bodies pass through each other, so
    // the weld bears the whole weight and breaks.
    const SupportCase cases[] = {
        {"sits on the ground, welded to the world", false, false, false, false},
        {"hangs under a static ceiling, welded to the world", false, false, true, true},
        {"sits on a body it collides with", true, true, false, false},
        {"sits on a body it does not collide with", true, false, false, true},
        {"hangs under a body it collides with", true, true, true, true},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entity*> made;
        if (!c.hangs) made.push_back(makeFloor(scene(), 0));
        Entity* partner = nullptr;
        if (c.partnerIsBody) {
            // The partner is 1 m thick. Above, its underside is at 10.5, where the top of the
            // heavy box at 10 is; below, it stands on the floor with its top at 1, under the heavy
            // box at 1.5. They touch without overlapping at the start.
            partner = makeBox(scene(), {0, c.hangs ? 11.0f : 0.5f, 0}, {4, 1, 4}, 1);
            // Hanging needs a partner that stays up. A free one would fall together with the box
            // and put hardly any load on the weld.
            partner->get<Rigidbody>()->isKinematic = c.hangs;
        } else if (c.hangs) {
            partner = makeStaticBox(scene(), {0, 11, 0}, {4, 1, 4});
        }
        if (partner) made.push_back(partner);
        Entity* heavy =
            makeBox(scene(), {0, c.hangs ? 10.0f : (c.partnerIsBody ? 1.5f : 0.5f), 0}, {1, 1, 1}, 10);
        made.push_back(heavy);
        auto* probe = heavy->add<PhysicsProbe>();
        auto* weld = heavy->add<FixedJoint>();
        if (c.partnerIsBody) weld->connectedBody = partner->get<Rigidbody>();
        weld->enableCollision = c.collide;
        weld->breakForce = 40;
        simulate(2);
        EXPECT_EQ(!probe->breaks.empty(), c.breaks);
        // The floor is among them, so the next case starts with an empty scene.
        for (Entity* e : made)
            scene().destroy(e);
        frames(1);
    }
}

TEST_F(Joints, AWeldHoldsTwoBodiesInTheirPoseWhenTheyFall) {
    makeFloor(scene(), 0);
    Entity* a = makeBox(scene(), {0, 3, 0});
    Entity* b = makeBox(scene(), {1.2f, 3.5f, 0});
    a->add<FixedJoint>()->connectedBody = b->get<Rigidbody>();
    simulate(3);
    // Measured in the frame of `a`, so it stays (1.2, 0.5) however the pair tumbles, as long as
    // the weld holds.
    Vec3 gap = a->transform().inverseTransformPoint(b->transform().position());
    EXPECT_NEAR(gap.x, 1.2f, 0.02f);
    EXPECT_NEAR(gap.y, 0.5f, 0.02f);
    EXPECT_LT(a->transform().position().y, 2) << "the pair fell and tipped together onto the floor";
}

TEST_F(Joints, AJointWhosePartnerGoesAwayIsRemovedWithoutABreak) {
    Entity* a = makeBox(scene(), {0, 5, 0});
    // Leaves 0.1 m between the boxes, so the weld alone holds the lower one, without help from a
    // contact.
    Entity* b = makeBox(scene(), {0, 6.1f, 0});
    b->get<Rigidbody>()->isKinematic = true;
    auto* weld = a->add<FixedJoint>();
    weld->connectedBody = b->get<Rigidbody>();
    auto* probe = a->add<PhysicsProbe>();
    Ref<FixedJoint> joint(weld);
    simulate(1);
    EXPECT_NEAR(a->transform().position().y, 5, 0.02f) << "held by the kinematic box";
    // The break hook is meant for overload, so losing the partner must remove the joint without
    // calling it.
    scene().destroy(b);
    simulate(1);
    EXPECT_FALSE(joint);
    EXPECT_TRUE(probe->breaks.empty());
    // One second of free fall is about 4.9 m, which takes the box from 5 to near 0.1.
    EXPECT_LT(a->transform().position().y, 1);
}

TEST_F(Joints, ASleepingWeldWhosePartnerGoesAwayIsRemovedWithoutABreak) {
    makeFloor(scene(), 0);
    Entity* a = makeBox(scene(), {0, 0.5f, 0});
    Entity* b = makeBox(scene(), {1, 0.5f, 0});
    auto* weld = a->add<FixedJoint>();
    weld->connectedBody = b->get<Rigidbody>();
    weld->enableCollision = true;
    auto* probe = a->add<PhysicsProbe>();
    Ref<FixedJoint> joint(weld);
    simulate(3);
    // The case depends on this: with the bodies asleep their joint is not being solved, and its
    // removal must not wait for that.
    ASSERT_TRUE(a->get<Rigidbody>()->isSleeping());
    ASSERT_TRUE(weld->isConnected());
    scene().destroy(b);
    // A short time on purpose: the joint has to go promptly, not whenever something happens to
    // wake the body.
    simulate(0.1);
    EXPECT_FALSE(joint);
    EXPECT_TRUE(probe->breaks.empty());
}

TEST_F(Joints, JointsAddedAtRunTimeTakeFieldsSetAfterAdding) {
    Entity* a = makeBox(scene(), {0, 5, 0});
    simulate(0.5);
    float y = a->transform().position().y;
    // Added to a body already falling, with no partner, so it ties the box to the world where it
    // is now.
    auto* j = a->add<FixedJoint>();
    j->breakForce = 5;
    simulate(0.5);
    EXPECT_FALSE(a->get<FixedJoint>()) << "the weight breaks a 5 N joint";
    EXPECT_LT(a->transform().position().y, y);
}

TEST_F(Joints, ACharacterJointKeepsALimbOnItsSocketAsItSwings) {
    Entity* limb = makeBox(scene(), {1, 10, 0}, {2, 0.3f, 0.3f});
    auto* j = limb->add<CharacterJoint>();
    // The limb is 2 m long and its centre is at x = 1, so this end lies at (0, 10, 0). With no
    // connected body the socket is a fixed point in the world.
    j->anchor = {-1, 0, 0};
    simulate(3);
    // Carries the anchor through the limb's current pose. Its distance from the starting point is
    // the drift of the joint after 3 s of swinging.
    Vec3 socket = limb->transform().transformPoint({-1, 0, 0});
    EXPECT_NEAR(distance(socket, {0, 10, 0}), 0, 0.05f);
    EXPECT_LT(limb->transform().position().y, 9.9f) << "it swung down within its limits";
    EXPECT_TRUE(j->isConnected());
}

} // namespace
} // namespace destruct::test
