// Rigidbody through the real Bullet world: force modes, drag, gravity, kinematic switches, explosion push.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

/// Every frame is exactly one physics step, so one-step effects can be read off.
class Bodies : public SceneTestContext {
  protected:
    // The fixed step is copied once, so a test that changes clock().fixedDeltaTime has to set
    // frameDt again to keep one step per frame.
    Bodies() { frameDt = clock().fixedDeltaTime; }
    // Gravity and angular drag are switched off so that the velocities a test reads come from its
    // own pushes.
    Rigidbody* floating(Vec3 pos, float mass) {
        auto* rb = makeBox(scene(), pos, {1, 1, 1}, mass)->get<Rigidbody>();
        rb->useGravity = false;
        rb->angularDrag = 0;
        return rb;
    }
    float dt() { return clock().fixedDeltaTime; }
};

struct ModeCase {
    ForceMode mode;
    float dvLight; // velocity change of a 1 kg body under 10 units along x
    float dvHeavy; // of a 4 kg body
};

TEST_F(Bodies, ForceModesScaleWithMassAndStepAsDocumented) {
    // 0.07 s is a coarse game step that Bullet takes in four sub-steps; a force still lasts all of it.
    for (float step : {0.02f, 0.07f}) {
        SCOPED_TRACE(step);
        clock().fixedDeltaTime = step;
        frameDt = step;
        // With a step of 0.02, a Force of 10 adds 0.2 to the 1 kg body and 0.05 to the 4 kg one,
        // while an Acceleration adds 0.2 to both. The last two modes act at once, so the step does
        // not enter into them; only Impulse divides by mass.
        const ModeCase cases[] = {
            {ForceMode::Force, 10 * step, 10 * step / 4},
            {ForceMode::Acceleration, 10 * step, 10 * step},
            {ForceMode::Impulse, 10, 10.0f / 4},
            {ForceMode::VelocityChange, 10, 10},
        };
        for (const ModeCase& c : cases) {
            Rigidbody* light = floating({0, 0, 0}, 1);
            Rigidbody* heavy = floating({0, 0, 10}, 4);
            frames(1);
            light->addForce({10, 0, 0}, c.mode);
            heavy->addForce({10, 0, 0}, c.mode);
            frames(1);
            EXPECT_NEAR(light->velocity().x, c.dvLight, 1e-4f) << int(c.mode);
            EXPECT_NEAR(heavy->velocity().x, c.dvHeavy, 1e-4f) << int(c.mode);
            // A second step without a new push: a force that was not cleared after the first would
            // add to the velocity again.
            frames(1);
            EXPECT_NEAR(light->velocity().x, c.dvLight, 1e-4f) << "a force lasts one step only";
            scene().destroy(&light->entity());
            scene().destroy(&heavy->entity());
        }
    }
}

TEST_F(Bodies, VelocityChangeBeforeTheFirstStepIsKept) {
    Rigidbody* rb = floating({0, 0, 0}, 3);
    rb->addForce({0, 2, 0}, ForceMode::VelocityChange);
    rb->addForce({0, 6, 0}, ForceMode::Impulse);
    // 2 from the velocity change plus 6 / 3 from the impulse make 4. With a mass of 1 the impulse
    // alone would give 6 and the sum would be 8. No step has run yet, so both pushes must show at
    // once.
    EXPECT_NEAR(rb->velocity().y, 4, 1e-5f) << "impulses read the mass set after add<Rigidbody>()";
    frames(1);
    EXPECT_NEAR(rb->velocity().y, 4, 1e-5f);
}

TEST_F(Bodies, DragDampsByOneOverOnePlusDragTimesStep) {
    Rigidbody* rb = floating({0, 0, 0}, 1);
    rb->drag = 2;
    rb->angularDrag = 5;
    rb->setVelocity({10, 0, 0});
    rb->setAngularVelocity({0, 3, 0});
    frames(1);
    // With a step of 0.02 this is 10 / 1.04, about 9.615, and the spin below becomes 3 / 1.1,
    // about 2.727.
    EXPECT_NEAR(rb->velocity().x, 10 / (1 + 2 * dt()), 1e-4f);
    EXPECT_NEAR(rb->angularVelocity().y, 3 / (1 + 5 * dt()), 1e-4f);
}

TEST_F(Bodies, GravityFlagAndWorldGravity) {
    Rigidbody* falls = makeBox(scene(), {0, 10, 0})->get<Rigidbody>();
    Rigidbody* floats = floating({5, 10, 0}, 1);
    // 25 steps of 0.02 s are half a second of falling, which gives the factor 0.5 below.
    frames(25);
    EXPECT_NEAR(falls->velocity().y, -9.81f * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(floats->transform().position().y, 10);

    physicsOf(scene()).setGravity({0, -1.6f, 0});
    // Only the change from here on is compared, because the body keeps the speed it gained under
    // the old gravity.
    Vec3 before = falls->velocity();
    frames(50);
    EXPECT_NEAR(falls->velocity().y - before.y, -1.6f, 1e-3f);
    floats->useGravity = true;
    frames(50);
    EXPECT_NEAR(floats->velocity().y, -1.6f, 1e-3f) << "a resting body wakes when its gravity flag changes";
}

TEST_F(Bodies, TorqueModesAndRelativeAxes) {
    Rigidbody* rb = floating({0, 0, 0}, 1);
    rb->addTorque({0, 0, 2}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->angularVelocity().z, 2, 1e-5f);

    Rigidbody* turned = floating({5, 0, 0}, 1);
    turned->transform().setRotation(Quat::euler(0, 90, 0));
    frames(1);
    turned->addRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);
    // The expected axis comes from the same rotation the body was given, so the check does not
    // depend on which way a positive yaw turns.
    Vec3 expected = Quat::euler(0, 90, 0) * Vec3{1, 0, 0};
    EXPECT_NEAR(turned->angularVelocity().x, expected.x, 1e-4f);
    EXPECT_NEAR(turned->angularVelocity().z, expected.z, 1e-4f);
}

TEST_F(Bodies, KinematicBodiesIgnoreForcesAndStartAtRestWhenLetGo) {
    for (float step : {0.02f, 0.07f}) {
        SCOPED_TRACE(step);
        clock().fixedDeltaTime = step;
        frameDt = step;
        Rigidbody* rb = floating({0, 0, 0}, 1);
        rb->isKinematic = true;
        frames(1);
        // This push must be dropped, not stored: if it came back after the switch below, the body
        // would not move at exactly 1.
        rb->addForce({0, 50, 0}, ForceMode::VelocityChange);
        for (int i = 0; i < 5; ++i) {
            // Five moves of -0.4 end at -2. The derived velocity is one move over one step, so -20
            // for a step of 0.02 and about -5.7 for 0.07.
            rb->transform().translate({0, -0.4f, 0}, Space::World);
            frames(1);
        }
        EXPECT_NEAR(rb->transform().position().y, -2, 1e-5f) << "only its transform moves it";
        EXPECT_NEAR(rb->velocity().y, -0.4f / dt(), 0.01f) << "Bullet derives the velocity it is moved with";
        rb->isKinematic = false;
        // No frame runs between clearing isKinematic and this push, so the switch has to take
        // effect at once. The velocity from being moved is discarded: the result is 1, not -20 +
        // 1.
        rb->addForce({0, 1, 0}, ForceMode::VelocityChange);
        EXPECT_NEAR(rb->velocity().y, 1, 1e-5f);
        scene().destroy(&rb->entity());
        frames(1);
    }
}

TEST_F(Bodies, ContinuousDetectionStopsFastSmallBodiesAtThinWalls) {
    // The wall spans z from 4.95 to 5.05. At 150 m/s and 0.02 s a step the spheres go from 3 to 6
    // in one step, so the discrete one is never found inside it.
    makeStaticBox(scene(), {0, 0, 5}, {10, 10, 0.1f});
    Entity* discrete = makeSphere(scene(), {-2, 0, 0}, 0.05f);
    Entity* swept = makeSphere(scene(), {2, 0, 0}, 0.05f);
    swept->get<Rigidbody>()->collisionDetection = Rigidbody::kContinuous;
    for (Entity* e : {discrete, swept}) {
        e->get<Rigidbody>()->useGravity = false;
        e->get<Rigidbody>()->setVelocity({0, 0, 150});
    }
    frames(10);
    EXPECT_GT(discrete->transform().position().z, 6) << "3 m a step: it jumps the wall";
    EXPECT_LT(swept->transform().position().z, 5);
}

TEST_F(Bodies, ABodyUnderABodyMovesOnItsOwn) {
    makeFloor(scene(), 0);
    Entity* parent = makeBox(scene(), {0, 3, 0});
    // Set 3 to the side of its parent, the child has a clear fall to the floor and does not land
    // on the box above which it starts.
    Entity* child = makeBox(scene(), {3, 6, 0});
    child->transform().setParent(parent);
    parent->get<Rigidbody>()->useGravity = false;
    simulate(2);
    EXPECT_NEAR(parent->transform().position().y, 3, 1e-4f);
    EXPECT_NEAR(child->transform().position().y, 0.5f, 0.02f) << "its own body, not part of its parent's";
    // Raising the parent from 3 to 4 lifts the resting child from 0.5 to 1.5. The one step that
    // follows lets it fall only about 0.004, well within the tolerance.
    parent->transform().setPosition({0, 4, 0});
    frames(1);
    EXPECT_NEAR(child->transform().position().y, 1.5f, 0.02f) << "moving the parent by code carries it along";
    simulate(1.5);
    EXPECT_NEAR(child->transform().position().y, 0.5f, 0.02f) << "then it falls back on its own";
}

struct PushCase {
    Vec3 body;
    float upwards;
    Vec3 expected;
};

// The push is f * (1 - distance / r) away from the centre: at 5 of 10 it is 8 * 0.5 = 4, at 2.5 it
// is 6, and from 10 outwards it is zero. An upwards of 1 lowers the centre by 1, so a body at (3,
// 0, 0) is pushed along (3, 1, 0) from a distance of about 3.16. A body right at the centre has no
// direction of its own and gets the full push straight up.
TEST(ExplosionPush, FallsLinearlyToZeroAtTheRadiusFromTheLoweredCentre) {
    const float f = 8, r = 10;
    const float x = std::sqrt(10.0f);
    const PushCase cases[] = {
        {{5, 0, 0}, 0, {4, 0, 0}},
        {{0, 0, -2.5f}, 0, {0, 0, -6}},
        {{10, 0, 0}, 0, {}},
        {{12, 0, 0}, 0, {}},
        {{3, 0, 0}, 1, Vec3{3, 1, 0} / x * (f * (1 - x / r))},
        {{0, 0, 0}, 0, {0, f, 0}},
    };
    for (const PushCase& c : cases) {
        Vec3 p = explosionPush(f, {}, r, c.upwards, c.body);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << toString(c.body);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << toString(c.body);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << toString(c.body);
    }
}

TEST_F(Bodies, ExplosionAsVelocityChangeIgnoresMassAndStopsAtTheRadius) {
    Rigidbody* light = floating({4, 0, 0}, 1);
    Rigidbody* heavy = floating({0, 0, 4}, 50);
    // Just 0.01 past the radius of 6, so even a slight reach beyond it would show as a velocity.
    Rigidbody* outside = floating({-6.01f, 0, 0}, 1);
    frames(1);
    for (Rigidbody* rb : {light, heavy, outside})
        rb->addExplosionForce(10, {}, 6, 0, ForceMode::VelocityChange);
    // 4 of 6 leaves a third of the strength, about 3.33, for 1 kg and 50 kg alike.
    EXPECT_NEAR(light->velocity().x, 10 * (1 - 4.0f / 6), 1e-4f);
    EXPECT_NEAR(heavy->velocity().z, 10 * (1 - 4.0f / 6), 1e-4f);
    EXPECT_EQ(outside->velocity(), Vec3{});
    // No frame has run since the first push, so the body is still 4 from the centre and the same
    // falloff applies. As a force it adds only 3.33 * 0.02 / 50, about 0.0013; without the
    // division by mass it would add 0.067 and miss the tolerance.
    heavy->addExplosionForce(10, {}, 6, 0, ForceMode::Force);
    frames(1);
    EXPECT_NEAR(heavy->velocity().z, 10 * (1 - 4.0f / 6) * (1 + dt() / 50), 1e-3f)
        << "as a force it is mass-dependent";
}

} // namespace
} // namespace destruct::test
