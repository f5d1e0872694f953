// Two bodies welded to each other from both sides: one constraint, each weld its own limits and break.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

#include <map>
#include <string>

namespace destruct::test {
namespace {

// Checks how two fixed joints welding the same pair of boxes from opposite ends share one load,
// break and outlive each other. hang() builds the pair with a probe on each box. A test then steps
// the simulation and reads the breaks the probes recorded, the refs to the two welds and the
// world's joint count. A ref turns false once its weld has broken, which tells the tests which
// side is left. clear() has to come before the next hang(), since both work on the same members.
class MirroredWelds : public SceneTestContext {
  protected:
    /// A 10 kg box (98 N) hanging under a box held by the world, welded to it from both sides.
    void hang(float upperLimit, float lowerLimit) {
        upper = makeBox(scene(), {0, 10, 0});
        // With no connectedBody this joint ties the upper box to the world, and it counts as one
        // of the two joints the tests expect from constraints().
        upper->add<FixedJoint>();
        lower = makeBox(scene(), {0, 9, 0}, {1, 1, 1}, 10);
        upperProbe = upper->add<PhysicsProbe>();
        lowerProbe = lower->add<PhysicsProbe>();
        up = weld(*upper, *lower, upperLimit);
        down = weld(*lower, *upper, lowerLimit);
    }
    static FixedJoint* weld(Entity& from, Entity& to, float limit) {
        auto* j = from.add<FixedJoint>();
        j->connectedBody = to.get<Rigidbody>();
        j->enableCollision = true;
        j->breakForce = limit;
        // The torque limit scales with the force limit: a 40 N weld gets 60.
        j->breakTorque = 1.5f * limit;
        return j;
    }
    int constraints() {
        std::map<std::string, double> stats;
        physicsOf(scene()).addStats(stats);
        // A missing "joints" entry would read as 0 here, because operator[] inserts a zero.
        return int(stats["joints"]);
    }
    void clear() {
        scene().destroy(upper);
        scene().destroy(lower);
        frames(1);
    }

    Entity *upper = nullptr, *lower = nullptr;
    PhysicsProbe *upperProbe = nullptr, *lowerProbe = nullptr;
    Ref<FixedJoint> up, down;
};

TEST_F(MirroredWelds, TheTwoAreOneConstraintThatHoldsWhatBothHeld) {
    hang(70, 70);
    simulate(2);
    EXPECT_TRUE(upperProbe->breaks.empty() && lowerProbe->breaks.empty())
        << "each weld takes half of the 98 N, under its 70 N";
    ASSERT_TRUE(up && down);
    EXPECT_TRUE(up->isConnected() && down->isConnected());
    EXPECT_EQ(constraints(), 2) << "the world's hold on the upper box, and one for the pair";
    EXPECT_NEAR(lower->transform().position().y, 9, 0.02f);
    clear();
}

struct PairCase {
    const char* what;
    float upperLimit, lowerLimit;
    bool upperBreaks, lowerBreaks;
};

// Half of the 98 N passes a 40 N weld, which breaks; the other then carries all of it, and breaks too
// unless it holds 98 N alone.
TEST_F(MirroredWelds, TheWeakerBreaksAtHalfTheLoadAndTheOtherOnceItCarriesAll) {
    const PairCase cases[] = {
        {"both too weak", 40, 55, true, true},
        {"the carrier breaks, the rider holds alone", 40, 200, true, false},
        {"the rider breaks, the carrier holds alone", 200, 40, false, true},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        hang(c.upperLimit, c.lowerLimit);
        simulate(2);
        ASSERT_EQ(upperProbe->breaks.size(), c.upperBreaks ? 1u : 0u);
        ASSERT_EQ(lowerProbe->breaks.size(), c.lowerBreaks ? 1u : 0u);
        EXPECT_EQ(bool(up), !c.upperBreaks);
        EXPECT_EQ(bool(down), !c.lowerBreaks);
        // When both welds break, this takes the upper one as the weaker, so a case where both give
        // way must keep upperLimit the smaller, as 40 against 55 does. Each case also needs at
        // least one break, or breaks[0] would read an empty list.
        float weakHeard = (c.upperBreaks ? upperProbe : lowerProbe)->breaks[0];
        EXPECT_GT(weakHeard, 40);
        EXPECT_LT(weakHeard, 80) << "the weaker heard its half of the load";
        if (c.upperBreaks && c.lowerBreaks) {
            // Half the load is 49 N and the whole is 98 N, so 80 separates the two readings.
            EXPECT_GT(lowerProbe->breaks[0], 80) << "the other heard the whole load";
            // With both welds gone the box falls from 9 and, in most of 2 s, drops well past 0.
            EXPECT_LT(lower->transform().position().y, 0);
        } else {
            Ref<FixedJoint> left = up ? up : down;
            EXPECT_TRUE(left->isConnected());
            EXPECT_NEAR(lower->transform().position().y, 9, 0.05f) << "the survivor still holds the box";
            EXPECT_EQ(constraints(), 2);
        }
        clear();
    }
}

TEST_F(MirroredWelds, RemovingOneWeldLeavesTheOtherHoldingOnItsOwn) {
    for (bool removeCarrier : {true, false}) {
        SCOPED_TRACE(removeCarrier ? "the carrier goes" : "the rider goes");
        hang(200, 200);
        // Half a second under load comes first, so the weld is removed from a pair that is already
        // holding the box.
        simulate(0.5);
        // Only the joint component is destroyed and both boxes stay; the remaining 200 N weld can
        // carry the full 98 N.
        scene().destroy(removeCarrier ? up.get() : down.get());
        simulate(1.5);
        Ref<FixedJoint> left = removeCarrier ? down : up;
        ASSERT_TRUE(left);
        EXPECT_TRUE(left->isConnected());
        EXPECT_TRUE(upperProbe->breaks.empty() && lowerProbe->breaks.empty()) << "a removal is no break";
        EXPECT_NEAR(lower->transform().position().y, 9, 0.05f);
        EXPECT_EQ(constraints(), 2);
        clear();
    }
}

} // namespace
} // namespace destruct::test
