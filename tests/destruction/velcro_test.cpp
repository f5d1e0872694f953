// Velcro: a placed charge sticks to the first body it touches within 0.05 s, and only then.
#include "destruction/velcro.h"

#include "explosions/charge.h"
#include "explosions/explosions_fixture.h"
#include "platform/physics/fixed_joint.h"

namespace destruct::test {
namespace {

class VelcroTest : public ExplosionsTest {
  protected:
    VelcroTest() { pace(0.02f, 0.02); }
    /// A 0.4 m charge with a box collider and an impact budget of 5, without a body.
    Entity* placed(Vec3 pos) {
        Entity* e = entity("Charge", pos);
        e->add<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
        e->add<Charge>()->detonationForce = 5;
        return e;
    }
    /// A loose 1 m crate with a body resting on the floor at height 0.
    Rigidbody* crate() {
        Entity* e = entity("Crate", {0, 0.5f, 0});
        e->add<BoxCollider>();
        return e->add<Rigidbody>();
    }
};

TEST_F(VelcroTest, LeavesAtOnceUnlessOnAChargeWithABoxCollider) {
    Entity* noBox = entity("NoBox");
    noBox->add<Charge>()->detonationForce = 5;
    Entity* noCharge = entity("NoCharge");
    noCharge->add<BoxCollider>();
    for (Entity* e : {noBox, noCharge}) {
        auto* v = e->add<Velcro>();
        EXPECT_TRUE(v->destroying()) << e->name();
        EXPECT_EQ(e->get<Rigidbody>(), nullptr) << e->name();
    }
    EXPECT_FLOAT_EQ(noBox->get<Charge>()->detonationForce, 5);
}

TEST_F(VelcroTest, GivesTheChargeABudgetOf24AndASmoothBody) {
    Entity* e = placed({0, 3, 0});
    auto* v = e->add<Velcro>();
    EXPECT_FLOAT_EQ(e->get<Charge>()->detonationForce, 24);
    ASSERT_TRUE(v->rb);
    EXPECT_EQ(v->rb.get(), e->get<Rigidbody>());
    EXPECT_EQ(v->rb->interpolation, Rigidbody::kInterpolate);
}

TEST_F(VelcroTest, SticksToABodyTouchedInTime) {
    floor(0);
    Rigidbody* target = crate();
    Entity* e = placed({0, 1.2f, 0}); // resting on the crate
    Ref<Velcro> v = e->add<Velcro>();
    simulate(0.05);
    auto* joint = e->get<FixedJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->connectedBody.get(), target);
    EXPECT_FLOAT_EQ(joint->breakForce, 45);
    EXPECT_FLOAT_EQ(joint->breakTorque, 45);
    EXPECT_FALSE(v);
    EXPECT_EQ(e->getAll<FixedJoint>().size(), 1u);
    EXPECT_TRUE(e->get<Charge>()->ce) << "the light touch stays within the budget";
}

TEST_F(VelcroTest, NeverSticksWhenNothingWithABodyIsTouchedInTime) {
    floor(0);
    crate();
    Entity* e = placed({0, 2.5f, 0});
    Ref<Velcro> v = e->add<Velcro>();
    simulate(0.08); // the 0.05 s window starts in its first frame
    EXPECT_FALSE(v);
    simulate(1.5); // lands on the crate long after
    EXPECT_EQ(e->get<FixedJoint>(), nullptr);
}

TEST_F(VelcroTest, TheGroundHasNoBodyToStickTo) {
    floor(0);
    Entity* e = placed({0, 0.21f, 0});
    Ref<Velcro> v = e->add<Velcro>();
    simulate(0.04);
    EXPECT_TRUE(v);
    EXPECT_EQ(e->get<FixedJoint>(), nullptr);
}

} // namespace
} // namespace destruct::test
