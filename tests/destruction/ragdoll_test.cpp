// Ragdoll: limbs doubled by fixed joints of 20 that give way to a hard hit, and pinning to the body below.
#include "destruction/ragdoll.h"

#include "explosions/explosions_fixture.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/fixed_joint.h"

namespace destruct::test {
namespace {

// Checks the fixed joints that Ragdoll adds at its start step, on a complete figure, on a single
// limb and on a root pinned to what lies below. Tests therefore run a frame or more before they
// look for a weld. A limb's weld sits beside its character joint on the same entity, so when the
// weld breaks the limb still hangs on the other joint.
class RagdollTest : public ExplosionsTest {
  protected:
    RagdollTest() { pace(0.02f, 0.02); }
};

TEST_F(RagdollTest, EveryLimbOfTheFigureIsDoubledByAFixedJointToTheSameBody) {
    floor(0);
    Entity* fig =
        scene().instantiate(shipped("figures/ragdoll"), {0, 1.305f, 0}, {}); // feet just above the floor
    frames(1);
    auto limbs = fig->getAllInChildren<CharacterJoint>();
    ASSERT_EQ(limbs.size(), 7u); // head, two arms, two thighs, two shins
    for (CharacterJoint* cj : limbs) {
        auto welds = cj->entity().getAll<FixedJoint>();
        ASSERT_EQ(welds.size(), 1u) << cj->entity().name();
        // The weld has to connect the same two bodies as the character joint; tied to anything
        // else it would hold the limb against the wrong part.
        EXPECT_EQ(welds[0]->connectedBody.get(), cj->connectedBody.get()) << cj->entity().name();
        EXPECT_NE(cj->connectedBody.get(), nullptr) << cj->entity().name();
        EXPECT_FLOAT_EQ(welds[0]->breakForce, 20);
        EXPECT_FLOAT_EQ(welds[0]->breakTorque, 20);
    }
    EXPECT_EQ(fig->get<FixedJoint>(), nullptr) << "the root has no limb joint of its own";
    // Two seconds of standing load the welds with the figure's own weight, which must stay below
    // their limit of 20.
    simulate(2);
    for (CharacterJoint* cj : limbs)
        EXPECT_EQ(cj->entity().getAll<FixedJoint>().size(), 1u) << cj->entity().name() << " still welded";
    EXPECT_NEAR(fig->transform().position().y, 1.3f, 0.05f) << "it stands";
}

class RagdollLimbTest : public RagdollTest {
  protected:
    /// A kinematic anchor at (0, 5, 0) with a light limb sticking out level to +x on a character joint.
    Entity* limb(bool toWorld = false) {
        Entity* anchor = entity("Anchor", {0, 5, 0});
        anchor->add<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        anchor->add<Rigidbody>()->isKinematic = true;
        // Added before the arm exists. This works because limbs are looked up in the start step,
        // not during the add.
        anchor->add<Ragdoll>();
        Entity* arm = entity("Arm", {0.6f, 5, 0}, anchor);
        arm->transform().setPosition({0.6f, 5, 0});
        arm->add<BoxCollider>()->size = {0.8f, 0.1f, 0.1f};
        arm->add<Rigidbody>()->mass = 0.2f;
        auto* cj = arm->add<CharacterJoint>();
        // Puts the joint at x = 0.6 - 0.5 = 0.1, on the face of the 0.2 m anchor box.
        cj->anchor = {-0.5f, 0, 0};
        // A wide swing lets the character joint droop, so a level arm shows that the fixed joint
        // is holding it.
        cj->swing1Limit = cj->swing2Limit = 90;
        if (!toWorld) cj->connectedBody = anchor->get<Rigidbody>();
        return arm;
    }
};

TEST_F(RagdollLimbTest, AStiffenedLimbHoldsLevelUntilAHardHitBreaksItsFixedJoint) {
    Entity* arm = limb();
    simulate(1);
    ASSERT_NE(arm->get<FixedJoint>(), nullptr);
    EXPECT_NEAR(arm->transform().position().y, 5, 0.05f) << "the fixed joint keeps it from drooping";
    // VelocityChange ignores mass, so the arm is set moving down at 40 m/s at once.
    arm->get<Rigidbody>()->addForce({0, -40, 0}, ForceMode::VelocityChange);
    simulate(1);
    EXPECT_EQ(arm->get<FixedJoint>(), nullptr) << "the weld gave way";
    ASSERT_NE(arm->get<CharacterJoint>(), nullptr);
    EXPECT_TRUE(arm->get<CharacterJoint>()->isConnected());
    EXPECT_LT(arm->transform().position().y, 4.8f) << "now it hangs on the character joint alone";
    // The arm's centre is 0.5 m from a joint that lies 0.1 m from the anchor's centre, so while
    // attached it stays within about 0.6 m.
    EXPECT_LT(distance(arm->transform().position(), {0, 5, 0}), 1.0f) << "and is still held by it";
}

TEST_F(RagdollLimbTest, ALimbWithoutAConnectedBodyIsWeldedToTheWorld) {
    Entity* arm = limb(true);
    frames(2); // welded in the start step, connected by the next physics step
    auto* weld = arm->get<FixedJoint>();
    ASSERT_NE(weld, nullptr);
    // A null connected body means the world, so isConnected is what tells a working weld from an
    // unfinished one.
    EXPECT_EQ(weld->connectedBody.get(), nullptr);
    EXPECT_TRUE(weld->isConnected());
}

class RagdollPinTest : public RagdollTest {
  protected:
    /// A figure root at its feet, (0, 1.5, 0), with its box around the shins and one limb above.
    Entity* figure() {
        Entity* root = entity("Figure", {0, 1.5f, 0});
        auto* box = root->add<BoxCollider>();
        box->size = {0.3f, 0.3f, 0.3f};
        // Lifts the box to between y = 1.65 and 1.95, clear of the root's own position at 1.5.
        box->center = {0, 0.3f, 0};
        root->add<Rigidbody>()->isKinematic = true;
        // Set after the add but before the first frame, in time for the start step that makes the
        // pin.
        root->add<Ragdoll>()->stick = true;
        return root;
    }
};

TEST_F(RagdollPinTest, PinsTheFigureToTheBodyUnderItsFeet) {
    // A 1 m crate centred here has its top at y = 1.55, 0.1 m below the figure's box.
    Entity* crate = entity("Crate", {0, 1.05f, 0});
    crate->add<BoxCollider>();
    crate->add<Rigidbody>()->isKinematic = true;
    Entity* root = figure();
    frames(1);
    auto* pin = root->get<FixedJoint>();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->connectedBody.get(), crate->get<Rigidbody>());
    EXPECT_FLOAT_EQ(pin->breakForce, 150);
    EXPECT_FLOAT_EQ(pin->breakTorque, 150);
    // The figure's own collider must be left enabled once the search for a body below is over.
    EXPECT_TRUE(root->get<BoxCollider>()->enabled());
}

TEST_F(RagdollPinTest, NothingWithABodyBelowLeavesItFree) {
    // The same height as the crate's top in the test above, so the missing body is what makes the
    // difference.
    floor(1.55f); // static ground, no body
    Entity* root = figure();
    frames(1);
    EXPECT_EQ(root->get<FixedJoint>(), nullptr);
    EXPECT_TRUE(root->get<BoxCollider>()->enabled());
}

} // namespace
} // namespace destruct::test
