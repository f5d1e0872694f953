// Rocket flight through the real physics world: starts by flight kind, top speed, tumbling, thrown balls.
#include "weapons/weapons_fixture.h"

#include "weapons/lrocket.h"

#include <cmath>

namespace destruct::test {
namespace {

// Flies rockets and thrown balls in the physics world and checks speed, course, spin and lifetime
// after set spans of simulated time. Test rockets are built from inline templates without gravity,
// so changes in their motion come from the flight code; the ball tests spawn shipped templates
// instead. Scatter and target rate are shared settings and are set before the object that should
// feel them is spawned.
class RocketTest : public WeaponsTest {
  protected:
    /// A weightless test rocket of flight kind `kind` and `speed` flying along +Z.
    Entity* rocket(int kind, float speed = 2, bool body = true) {
        // Speed is not part of the name, and a template that is found is reused, so a kind keeps
        // to one speed here: 2 for kinds 0 and 3, and 3 for kind 2.
        std::string name = "test/rocket" + std::to_string(kind) + (body ? "b" : "n");
        if (!TemplateLibrary::global().find(name))
            templateFrom(
                name, std::string(R"({"name": "Test Rocket", "tag": "Rocket", "components": [
              {"type": "SphereCollider", "radius": 0.1},)") +
                          (body ? R"({"type": "Rigidbody", "useGravity": false, "angularDrag": 0},)" : "") +
                          R"({"component": "Lrocket", "type": )" + std::to_string(kind) + R"(, "speed": )" +
                          std::to_string(speed) + "}]}");
        return spawn(name, {0, 30, 0});
    }
    Rigidbody& body(Entity* e) { return *e->get<Rigidbody>(); }
};

TEST_F(RocketTest, ARocketWithoutABodyRemovesItself) {
    // Held as a Ref because it turns false once the entity is gone, where a raw pointer could not
    // be tested.
    Ref<Entity> r(rocket(0, 2, false));
    frames(1);
    EXPECT_FALSE(r);
}

TEST_F(RocketTest, AStraightRocketStartsAtItsSpeedAndSettlesNearTenTimesIt) {
    Entity* r = rocket(0, 2);
    frames(1);
    Vec3 v = body(r).velocity();
    EXPECT_GE(v.z, 1.8f);
    EXPECT_LE(v.z, 2.2f);
    EXPECT_NEAR(v.x, 0, 1e-5f);
    // Read after the start, so the band below follows the value the rocket really uses. For 2 it
    // is 20 plus or minus 3.
    float speed = r->get<Lrocket>()->speed;
    simulate(4);
    EXPECT_NEAR(body(r).velocity().length(), 10 * speed, 1.5f * speed);
    EXPECT_GT(body(r).velocity().z, 0);
}

TEST_F(RocketTest, AFallFlyRocketStartsAtRestAndItsThrustBuildsTheSpeed) {
    Entity* r = rocket(3, 2);
    frames(1);
    EXPECT_EQ(body(r).velocity(), Vec3{});
    simulate(1);
    EXPECT_GT(body(r).velocity().z, 2);
}

TEST_F(RocketTest, ABeeRocketWeavesAwayFromItsStraightCourse) {
    Entity* r = rocket(2, 3);
    simulate(3);
    Vec3 p = r->transform().position();
    EXPECT_GT(p.z, 2) << "it flies forward";
    EXPECT_GT(std::fabs(p.x) + std::fabs(p.y - 30), 0.2f) << "and weaves off its course";
}

TEST_F(RocketTest, TumblingGrowsWithTheSquareOfTheScatter) {
    // The strength is 0.000128 x scat^2: 10 gives 0.0128, and five times the scatter gives 25
    // times the strength, 0.32.
    for (auto [scat, strength] : {std::pair{0.0f, 0.0f}, std::pair{10.0f, 0.0128f}, std::pair{50.0f, 0.32f}})
        EXPECT_NEAR(Lrocket::tumbleStrength(scat), strength, 1e-6f) << scat;

    Entity* calm = rocket(0);
    simulate(1);
    EXPECT_EQ(body(calm).angularVelocity(), Vec3{}) << "no scatter, no tumbling";

    scenesettings::Scat = 10;
    Entity* tumbling = rocket(0);
    simulate(1);
    EXPECT_GT(body(tumbling).angularVelocity().length(), 0);
}

TEST_F(RocketTest, ASmallBallBecomesDebrisAfterFourSecondsAndALargeOneStays) {
    floor(10);
    Entity* small = spawn("weapons/ball_small", {0, 11, 0});
    Entity* large = spawn("weapons/ball_large", {5, 12, 0});
    Ref<Entity> alive(small);
    simulate(3.9);
    EXPECT_EQ(small->get<DebrieSet>(), nullptr);
    simulate(0.2);
    ASSERT_NE(small->get<DebrieSet>(), nullptr);
    EXPECT_EQ(small->get<Lrocket>(), nullptr);
    // Now 4.1 s in. Debris since 4 s, with 2.5 s to wait, starts shrinking at 6.5 s: the checks at
    // 6.4 s and 6.55 s fall on either side of that.
    simulate(2.3);
    EXPECT_EQ(small->transform().localScale().x, 0.5f) << "it waits 1 + 3 x 0.5 s";
    simulate(0.15);
    ASSERT_TRUE(alive);
    EXPECT_LT(small->transform().localScale().x, 0.5f) << "then shrinks out";
    simulate(1);
    EXPECT_FALSE(alive);

    EXPECT_EQ(large->get<DebrieSet>(), nullptr);
    EXPECT_NE(large->get<Lrocket>(), nullptr);
}

TEST_F(RocketTest, AThrownBallFliesAtTwentyWithCollisionDetectionByItsSizeAndTheTargetRate) {
    struct Case {
        float rate, xScale;
        int detection;
    };
    for (Case c : {Case{1, 0.4f, Rigidbody::kContinuousDynamic}, Case{1, 0.5f, Rigidbody::kContinuous},
                   Case{0.09f, 0.4f, Rigidbody::kContinuous}})
        EXPECT_EQ(Lrocket::ballCollisionDetection(c.rate, c.xScale), c.detection)
            << c.rate << " " << c.xScale;

    ss().rate = 1;
    Entity* ball = spawn("weapons/ball_small", {0, 30, 0});
    // At its shipped scale of 0.5 the ball would get kContinuous; scaled to 0.4 before the first
    // frame, it gets the dynamic mode at a rate of 1.
    ball->transform().setLocalScale({0.4f, 0.4f, 0.4f});
    frames(1);
    EXPECT_EQ(body(ball).collisionDetection, Rigidbody::kContinuousDynamic);
    EXPECT_NEAR(body(ball).velocity().z, 20, 0.5f);
    EXPECT_FALSE(ball->get<Lrocket>()->enabled()) << "a thrown ball has no flight step";
}

} // namespace
} // namespace destruct::test
