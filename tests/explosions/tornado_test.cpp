// Tornado: spin-up and wind-down, the fade-out, the spiral pull, random block breaks and the wander.
#include "explosions/explosions_fixture.h"

#include "explosions/tornado.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/render/particle_system.h"

#include <cmath>

namespace destruct::test {
namespace {

// Follows a tornado through its life: growth from a small radius, a pull that rises and falls with
// that radius, then fading effects and removal, and it measures the force on bodies and blocks.
// The fixture instantiates an inline template and steps a simulated clock in fixed frames, so
// expected values depend on the frame length, and the tests that compare forces switch to 20 ms
// first. Several tests write public fields such as Power or the collider radius to reach a state
// directly instead of waiting for the growth.
class TornadoTest : public ExplosionsTest {
  protected:
    // 0.025 s frames (0.025f lies just above 0.025) end exactly on the 0.1 s steps of the spin-up.
    TornadoTest() { pace(0.025f, 0.025); }

    /// A small tornado: a tall capsule around (0, 10, 0), funnels with slow emission rates.
    Tornado* small(float radius, float duration, Vec3 pos = {}) {
        // Child order matters: ps, ps2, subPS[0] and subPS[1] are checked against funnel, inner,
        // dust and debris by position. A moveSpeed of 0 keeps the tornado from travelling.
        const Template& t = templateFrom("test/tornado", R"({"name": "Twister", "components": [
          {"type": "CapsuleCollider", "isTrigger": true, "height": 60, "center": [0, 10, 0]},
          {"type": "Tornado", "moveSpeed": 0}],
          "children": [
            {"name": "funnel", "components": [{"type": "ParticleSystem", "emissionRate": 1}],
             "children": [{"name": "inner", "components": [{"type": "ParticleSystem", "emissionRate": 1}]}]},
            {"name": "dust", "components": [{"type": "ParticleSystem", "emissionRate": 8}]},
            {"name": "debris", "components": [{"type": "ParticleSystem", "emissionRate": 14}]}]})");
        // Radius and duration go into the prototype before instantiate, so the new tornado has
        // them from its start.
        auto* proto = t.root().get<Tornado>();
        proto->radius = radius;
        proto->duration = duration;
        return scene().instantiate(t, pos, {})->get<Tornado>();
    }
    static float radiusOf(const Tornado& t) { return t.Col->radius; }
};

TEST_F(TornadoTest, SpinsUpInTwentyEightStepsFromAQuarterToFullPull) {
    Tornado* t = scene().instantiate(shipped("hazards/tornado"), {}, {})->get<Tornado>();
    EXPECT_FLOAT_EQ(t->stPower, 100);
    EXPECT_FLOAT_EQ(radiusOf(*t), 1.25f);
    // The pull is the radius as a share of the full radius: 1.25 / 8 * 100 = 15.625.
    EXPECT_FLOAT_EQ(t->Power, 15.625f);
    // The creation time is the first entry, so 28 entries mean 27 growths: 6.75 m at 0.25 m each,
    // the last at 27 * 0.1 = 2.7 s.
    std::vector<double> steps{clock().time};
    float last = radiusOf(*t);
    while (clock().time < 3.2) {
        frames(1);
        if (radiusOf(*t) != last) steps.push_back(clock().time);
        last = radiusOf(*t);
    }
    EXPECT_EQ(steps.size(), 28u);
    EXPECT_NEAR(steps.back(), 2.7, 1e-6);
    EXPECT_FLOAT_EQ(radiusOf(*t), 8);
    EXPECT_FLOAT_EQ(t->Power, 100);
}

TEST_F(TornadoTest, FindsItsEffectsInTheChildLayout) {
    Tornado* t = small(2, 3);
    Transform& tr = t->transform();
    EXPECT_EQ(t->ps.get(), tr.child(0)->get<ParticleSystem>());
    EXPECT_EQ(t->ps2.get(), tr.child(0)->transform().child(0)->get<ParticleSystem>());
    EXPECT_EQ(t->subPS[0].get(), tr.child(1)->get<ParticleSystem>());
    EXPECT_EQ(t->subPS[1].get(), tr.child(2)->get<ParticleSystem>());
}

TEST_F(TornadoTest, HoldsFullSizeThenWindsDownToOneWithThePull) {
    Tornado* t = small(2, 3);
    simulate(1.1);
    EXPECT_FLOAT_EQ(radiusOf(*t), 2);
    EXPECT_FLOAT_EQ(t->Power, 100);
    simulate(0.45);
    EXPECT_FLOAT_EQ(radiusOf(*t), 1);
    // Half of the full radius 2 leaves half of the pull.
    EXPECT_FLOAT_EQ(t->Power, 50);
    EXPECT_FLOAT_EQ(t->sideForceMult, 2.5f);
}

TEST_F(TornadoTest, ATornadoOfRadiusOneKeepsAPullOfTen) {
    Tornado* t = small(1, 3);
    simulate(2.5);
    EXPECT_FLOAT_EQ(t->Power, 10);
    EXPECT_FLOAT_EQ(radiusOf(*t), 1);
}

TEST_F(TornadoTest, FadesItsEffectsAfterItsDurationAndGoesWhenTheFunnelIsEmpty) {
    Tornado* t = small(1, 1);
    // The reference reads as null once the entity is destroyed, so removal can be tested without
    // touching t, which dangles by then.
    Ref<Entity> e = &t->entity();
    simulate(1.01);
    // Just past the duration of 1 s one fade step has run: the rates 1, 1, 8 and 14 have lost 0.5,
    // 0.7, 4 and 7.
    EXPECT_FLOAT_EQ(t->ps->emissionRate, 0.5f);
    EXPECT_FLOAT_EQ(t->ps2->emissionRate, 1 - 0.7f);
    EXPECT_FLOAT_EQ(t->subPS[0]->emissionRate, 4);
    EXPECT_FLOAT_EQ(t->subPS[1]->emissionRate, 7);
    simulate(0.24); // 1.25 s: the funnel is down to 0 and the next look removes it
    EXPECT_TRUE(e);
    simulate(0.1);
    EXPECT_FALSE(e);
}

TEST_F(TornadoTest, PullMatchesTheWorkedExample) {
    pace(0.02f, 0.02);
    Tornado* t = small(1, 30);
    frames(1); // a frame of 20 ms
    // Zeroing the sway offsets puts the axis at the tornado's own position, which the expected
    // numbers assume.
    t->myX = 0;
    t->myZ = 0;
    Vec3 f = t->calculatedForce({2, 12, 0}, 0);
    EXPECT_NEAR(f.x, -0.09325f, 1e-5f);
    // Agrees with the lift rows of the next test: 2 m above the centre L = 11 - 2 = 9, so 3.5 *
    // 0.02 * 9 / 5 = 0.126, and c = 1 / sqrt(2) at two metres from the axis gives 0.0891.
    EXPECT_NEAR(f.y, 0.08910f, 1e-5f);
    EXPECT_NEAR(f.z, 0.00592f, 1e-5f);
    Vec3 g = t->calculatedForce({2, 12, 0}, 7);
    EXPECT_FLOAT_EQ(g.y, f.y);
    EXPECT_GT(distance(f, g), 1e-3f) << "list position turns the spiral point";
}

TEST_F(TornadoTest, LiftIsStrongNearTheGroundEvenInTheMiddleAndWeakAtTheTop) {
    pace(0.02f, 0.02);
    Tornado* t = small(1, 30);
    frames(1);
    t->myX = 0;
    t->myZ = 0;
    struct Row {
        // h is measured from the capsule centre at y = 10. The row {0, 11} expects 3.5 * 0.02 * 11
        // / 5 = 0.154.
        float h, lift;
    };
    // At one metre from the axis c = 1, so F.y = 3.5 * dt * L / 5.
    for (Row r : {Row{-1.5f, 5}, Row{-1, 5}, Row{0, 11}, Row{5.5f, 5.5f}, Row{6, 5}, Row{20, 5},
                  Row{22, 4.5f}, Row{24, 4.5f}, Row{30, 4}})
        EXPECT_NEAR(t->calculatedForce({1, 10 + r.h, 0}, 0).y, 3.5f * 0.02f * r.lift / 5, 1e-6f)
            << "h = " << r.h;
}

TEST_F(TornadoTest, PullsABodyInsideByItsVelocityChangeAndLimbsByThirteenPercent) {
    pace(0.02f, 0.02);
    Tornado* t = small(1, 30);
    t->Power = 100;
    // Both bodies stand within 2.3 m of the axis, beyond the tornado's full radius of 1, so the
    // collider is widened to take them in.
    t->Col->radius = 3;
    Entity* free = ball({2, 12, 0});
    Entity* limb = ball({-2, 12, 1});
    limb->add<CharacterJoint>();
    ASSERT_TRUE(runUntil([&] { return t->_objects.size() == 2; }, 10));
    Vec3 v = free->get<Rigidbody>()->velocity();
    // The worked example's force times Power / 40 = 2.5: -0.09325 * 2.5 = -0.2331.
    EXPECT_NEAR(v.x, -0.2331f, 2e-3f);
    EXPECT_NEAR(v.y, 0.2227f, 2e-3f);
    EXPECT_NEAR(v.z, 0.0148f, 2e-3f);
    // The list position turns the spiral point, and either body may have entered first, so the
    // limb's own index is looked up.
    int limbIndex = t->_objects[0] == limb ? 0 : 1;
    Vec3 expected = t->calculatedForce(limb->transform().position(), limbIndex) * (100.0f / 40 * 0.13f);
    Vec3 w = limb->get<Rigidbody>()->velocity();
    EXPECT_NEAR(w.x, expected.x, 1e-4f);
    EXPECT_NEAR(w.y, expected.y, 1e-4f);
    EXPECT_NEAR(w.z, expected.z, 1e-4f);
}

TEST_F(TornadoTest, BreaksBlocksAtRandomMoreOftenBelowHeightEleven) {
    Tornado* t = small(8, 30);
    t->Col->radius = 8;
    struct Group {
        std::vector<Ref<Entity>> blocks;
        int broken = 0;
    } low, high;
    for (float y : {2.0f, 3.5f, 5.0f, 6.5f, 8.0f, 9.5f, 12.0f, 13.5f, 15.0f, 16.5f, 18.0f, 19.5f})
        for (float x = -6; x <= 6; x += 1.5f)
            for (float z = -6; z <= 6; z += 1.5f) {
                if (x * x + z * z > 49) continue;
                Destructer* d = block({x, y, z});
                // Without gravity each block stays at its height and cannot fall from the high
                // group into the low one.
                d->entity().get<Rigidbody>()->useGravity = false;
                (y < 11 ? low : high).blocks.emplace_back(&d->entity());
            }
    frames(2);
    size_t survivors = 0;
    for (Group* g : {&low, &high})
        for (auto& b : g->blocks) {
            if (!b)
                ++g->broken;
            else
                ++survivors;
        }
    EXPECT_EQ(t->_objects.size(), survivors) << "survivors are pulled like other bodies";
    // Each layer keeps 69 of 81 grid points and each group has six layers, so n = 414 holds for
    // both groups.
    double n = double(low.blocks.size());
    ASSERT_GT(n, 300);
    auto within = [n](int broken, double p) {
        // Four standard deviations of a binomial count: for p = 0.26 the mean is 107.6 and the
        // margin 35.7, so 72 to 143 broken blocks pass.
        return std::abs(broken - n * p) < 4 * std::sqrt(n * p * (1 - p));
    };
    EXPECT_TRUE(within(low.broken, 0.26)) << low.broken << " of " << n;
    EXPECT_TRUE(within(high.broken, 0.13)) << high.broken << " of " << n;
    frames(10);
    EXPECT_EQ(t->_objects.size(), survivors) << "a survivor is not drawn for again";
}

TEST_F(TornadoTest, WandersAlongItsFacingWhileSwaying) {
    Tornado* t = small(1, 30);
    t->moveSpeed = 3;
    t->transform().setRotation(Quat::euler(0, 90, 0)); // facing +x
    simulate(1);
    Vec3 p = t->transform().position();
    // One second at speed 3 is nominally 3 m; a quarter either way is allowed.
    EXPECT_GE(p.x, 3 * 0.75f);
    EXPECT_LE(p.x, 3 * 1.25f);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_LT(p.z, 0) << "the sway runs along its own right, world -z here";
}

} // namespace
} // namespace destruct::test
