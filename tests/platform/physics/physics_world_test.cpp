// PhysicsWorld settings: console owner, stats, layer matrix, contact offset and render interpolation.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/reflection.h"

namespace destruct::test {
namespace {

using World = SceneTestContext;

// Writes go through the reflected fields of "physics" and are read back from physicsOf(scene()),
// so the test fails if the console owner works on anything but the running scene's world.
TEST_F(World, TheConsoleOwnerReadsAndWritesTheRunningScene) {
    makeBox(scene(), {0, 3, 0});
    const TypeReflection* t = Reflection::find("physics");
    ASSERT_TRUE(t && Reflection::findOwner("physics"));
    auto& fields = t->classFields;
    EXPECT_EQ(fields.at("gravity").get(), nlohmann::json::array({0.0f, -9.81f, 0.0f}));
    fields.at("gravity").set(nlohmann::json::array({0, -1.6, 0}));
    EXPECT_FLOAT_EQ(physicsOf(scene()).gravity().y, -1.6f);
    fields.at("defaultContactOffset").set(0.03);
    EXPECT_FLOAT_EQ(physicsOf(scene()).defaultContactOffset(), 0.03f);
    EXPECT_EQ(fields.at("bodyCount").get(), 1);
    // bodyCount can be read but not set, and a string is no value for a vector; both end in a
    // ConsoleError instead of being ignored.
    EXPECT_THROW(fields.at("bodyCount").set(3), ConsoleError);
    EXPECT_THROW(fields.at("gravity").set("down"), ConsoleError);
    EXPECT_EQ(scene().stats().at("bodies"), 1);
}

// Two stacks stand 5 apart on one floor. The ghost on layer 9 sinks through the layer 8 box and
// rests at 0.5, half its height above the floor; the solid one shares layer 8 with the box below
// it and stays at 1.5.
TEST_F(World, IgnoredLayerPairsPassThroughEachOther) {
    physicsOf(scene()).ignoreLayerCollision(8, 9);
    makeFloor(scene(), 0);
    Entity* low = makeBox(scene(), {0, 0.5f, 0});
    Entity* ghost = makeBox(scene(), {0, 2, 0});
    low->setLayer(8);
    ghost->setLayer(9);
    Entity* lowB = makeBox(scene(), {5, 0.5f, 0});
    Entity* solid = makeBox(scene(), {5, 2, 0});
    lowB->setLayer(8);
    solid->setLayer(8);
    simulate(2);
    EXPECT_NEAR(ghost->transform().position().y, 0.5f, 0.05f) << "it fell through onto the floor";
    EXPECT_NEAR(solid->transform().position().y, 1.5f, 0.05f);
    // The pair was set as (8, 9) and is asked for as (9, 8), so the matrix has to be symmetric.
    EXPECT_TRUE(physicsOf(scene()).layerCollisionIgnored(9, 8));
    physicsOf(scene()).ignoreLayerCollision(8, 9, false);
    EXPECT_FALSE(physicsOf(scene()).layerCollisionIgnored(8, 9));
}

TEST_F(World, ChangingTheMatrixReachesObjectsAlreadyTouching) {
    Entity* shelf = makeStaticBox(scene(), {0, 0, 0}, {4, 1, 4});
    shelf->setLayer(8);
    Entity* box = makeBox(scene(), {0, 1, 0});
    box->setLayer(9);
    simulate(2);
    ASSERT_NEAR(box->transform().position().y, 1, 0.02f);
    physicsOf(scene()).ignoreLayerCollision(8, 9);
    // After two seconds at rest the box may be asleep, and a sleeping body would stay in place
    // even with nothing holding it. Waking it leaves the matrix change as the only thing tested.
    box->get<Rigidbody>()->wakeUp();
    simulate(1);
    EXPECT_LT(box->transform().position().y, -1) << "the shelf no longer holds it";
}

TEST_F(World, TheContactOffsetDecidesHowCloseContactsBegin) {
    for (float offset : {0.02f, 0.1f}) {
        physicsOf(scene()).setDefaultContactOffset(offset);
        Entity* floor = makeFloor(scene(), 0);
        // The ball's lowest point is 0.05 above the floor and gravity is off, so the gap stays as
        // it is. An offset of 0.02 does not bridge it, while 0.1 reports a contact without the two
        // touching.
        Entity* ball = makeSphere(scene(), {0, 0.55f, 0}, 0.5f);
        ball->get<Rigidbody>()->useGravity = false;
        auto* probe = ball->add<PhysicsProbe>();
        frames(5);
        EXPECT_EQ(probe->contacts.size(), offset > 0.05f ? 1u : 0u) << offset;
        scene().destroy(floor);
        scene().destroy(ball);
        frames(1);
    }
}

TEST_F(World, InterpolatedPosesBlendTheLastTwoStepsByTheResidual) {
    frameDt = 0.005; // four frames a step
    Rigidbody* rb = makeBox(scene(), {})->get<Rigidbody>();
    rb->useGravity = false;
    rb->interpolation = Rigidbody::kInterpolate;
    rb->setVelocity({1, 0, 0});
    Entity* plain = makeBox(scene(), {0, 5, 0});
    frames(9);
    Vec3 p;
    Quat q;
    ASSERT_TRUE(physicsOf(scene()).interpolatedPose(rb->entity(), p, q));
    float step = clock().fixedDeltaTime;
    float alpha = float(clock().fixedResidual / step);
    float now = rb->transform().position().x;
    // The pose trails the current one by the part of a step not yet covered. With a step of 0.02
    // and a residual of 0.005, alpha is 0.25, and at 1 m/s the pose lies 0.015 behind.
    EXPECT_NEAR(p.x, now - step * (1 - alpha), 1e-4f) << "between the previous and the current step";
    EXPECT_GT(alpha, 0);
    // The plain box never asked for interpolation, so the call returns false for it.
    EXPECT_FALSE(physicsOf(scene()).interpolatedPose(*plain, p, q));
}

} // namespace
} // namespace destruct::test
