// ParticleSystem: bursts, the steady rate, motion, ageing and size over lifetime, stepped in game time.
#include "platform/render/particle_system.h"

#include "platform/core/random.h"
#include "platform/scene/entity.h"
#include "support/scene_test_context.h"

namespace destruct::test {
namespace {

// Checks an emitter's particles after known amounts of game time, against values worked out by
// hand. The fixture makes an emitter on a scene entity with the steady rate off, so a test gets
// particles from its own emit calls unless it turns the rate on. Some tests then call simulate
// directly with a chosen step, while the later ones run scene frames, which bring in the clock's
// time scale and the enabled state. The curve test stands apart and needs no scene.
TEST(ParticleCurve, InterpolatesBetweenKeysAndHoldsBeyondThem) {
    ParticleCurve flat;
    EXPECT_FLOAT_EQ(flat.evaluate(0.3f), 1);
    ParticleCurve c{{{0.2f, 2}, {0.6f, 0}, {1, 1}}};
    struct Row {
        float t, value;
    };
    // 0.4 lies halfway between the keys at 0.2 and 0.6, so 2 and 0 give 1; 0 and 3 lie outside the
    // keys and take the nearest key's value.
    for (Row r : {Row{0, 2}, Row{0.2f, 2}, Row{0.4f, 1}, Row{0.6f, 0}, Row{0.8f, 0.5f}, Row{1, 1}, Row{3, 1}})
        EXPECT_FLOAT_EQ(c.evaluate(r.t), r.value) << "t = " << r.t;
}

class ParticleSystemTest : public SceneTestContext {
  protected:
    ParticleSystem* emitter(Vec3 pos = {}, float scale = 1) {
        Entity* e = entity("Emitter", pos);
        e->transform().setLocalScale({scale, scale, scale});
        auto* p = e->add<ParticleSystem>();
        p->emitting = false;
        p->startSpeed = 2;
        p->startLifetime = 1;
        p->startSize = 0.5f;
        return p;
    }
};

TEST_F(ParticleSystemTest, ABurstStartsAtTheEmitterScaledByItsEntityUpToTheLimit) {
    ParticleSystem* p = emitter({1, 2, 3}, 2);
    p->shapeRadius = 0.5f;
    p->maxParticles = 30;
    p->emit(50);
    ASSERT_EQ(p->particleCount(), 30);
    // The entity's scale of 2 doubles everything: radius 0.5 becomes 1, speed 2 becomes 4 and size
    // 0.5 becomes 1.
    for (const Particle& q : p->particles()) {
        EXPECT_LE(distance(q.position, {1, 2, 3}), 1.0f + 1e-4f);
        EXPECT_NEAR(q.velocity.length(), 4, 1e-4f);
        EXPECT_FLOAT_EQ(q.size, 1);
        EXPECT_FLOAT_EQ(q.age, 0);
    }
}

// Particles only show: however many a frame emits, the simulation's draws after them are the ones it
// would have drawn without them, and a seed fixes the particles too.
TEST_F(ParticleSystemTest, EmittingDrawsNothingFromTheSimulationsGenerator) {
    ParticleSystem* p = emitter();
    p->shapeRadius = 1;
    Random::seedAll(11);
    float expected = Random::global().range(0.0f, 1.0f);
    // Seeding again puts the generator back where the expected draw was taken, so any draw made
    // inside emit would shift the next one.
    Random::seedAll(11);
    p->emit(40);
    std::vector<Particle> first = p->particles();
    EXPECT_EQ(Random::global().range(0.0f, 1.0f), expected);
    p->clear();
    Random::seedAll(11);
    p->emit(40);
    ASSERT_EQ(p->particles().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(p->particles()[i].position, first[i].position) << i;
}

TEST_F(ParticleSystemTest, ParticlesMoveFallAgeAndGoAtTheEndOfTheirLifetime) {
    ParticleSystem* p = emitter();
    p->startSpeed = 0;
    p->gravityModifier = 1;
    p->startColor = {1, 0, 0, 1};
    p->endColor = {0, 0, 1, 0};
    p->emit(3);
    p->simulate(0.5f);
    ASSERT_EQ(p->particleCount(), 3);
    const Particle& q = p->particles()[0];
    // Velocity is stepped before position: after 0.5 s it is -4.905, and that new value times 0.5
    // s gives -2.4525, not the -1.226 of exact free fall.
    EXPECT_NEAR(q.velocity.y, -9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(q.position.y, -9.81f * 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(q.color.r, 0.5f);
    EXPECT_FLOAT_EQ(q.color.a, 0.5f);
    // This brings the age to 1, equal to the lifetime, which already removes the particle; q must
    // not be read afterwards.
    p->simulate(0.5f);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, SizeFollowsTheCurveTimesItsMultiplierOverEachLife) {
    ParticleSystem* p = emitter();
    p->sizeOverLifetime.enabled = true;
    p->sizeOverLifetime.curve.keys = {{0, 1}, {1, 0.5f}};
    p->sizeOverLifetime.multiplier = 2;
    p->emit(1);
    EXPECT_FLOAT_EQ(p->particles()[0].size, 0.5f * 2);
    p->simulate(0.5f);
    // Halfway through the life the curve gives 0.75, so the size is 0.5 * 0.75 * 2 = 0.75.
    EXPECT_FLOAT_EQ(p->particles()[0].size, 0.5f * 0.75f * 2);
}

TEST_F(ParticleSystemTest, TheSteadyRateEmitsPerGameSecondWhileEmitting) {
    struct Row {
        bool emitting;
        float rate, timeScale;
        int expected;
    };
    for (Row r : {Row{true, 30, 1, 30}, Row{true, 30, 0.5f, 15}, Row{false, 30, 1, 0}, Row{true, -2, 1, 0}}) {
        ParticleSystem* p = emitter();
        // Longer than the second simulated, so no particle dies before it is counted.
        p->startLifetime = 10;
        p->emitting = r.emitting;
        p->emissionRate = r.rate;
        clock().timeScale = r.timeScale;
        simulateReal(1.0 + 1e-6);
        EXPECT_NEAR(p->particleCount(), r.expected, 1) << "rate " << r.rate << " scale " << r.timeScale;
        scene().destroy(&p->entity());
        frames(1);
    }
}

TEST_F(ParticleSystemTest, PausedTimeHoldsParticlesAndADisabledSystemIsNotStepped) {
    ParticleSystem* p = emitter();
    p->emit(2);
    clock().timeScale = 0;
    frames(30);
    EXPECT_FLOAT_EQ(p->particles()[0].age, 0);
    clock().timeScale = 1;
    p->setEnabled(false);
    frames(30);
    EXPECT_FLOAT_EQ(p->particles()[0].age, 0);
    EXPECT_TRUE(scene().system<ParticleWorld>().systems().empty());
    p->setEnabled(true);
    // Six frames make 0.1 s, so the age resumes from 0 and the disabled frames are not caught up.
    frames(6);
    EXPECT_NEAR(p->particles()[0].age, 0.1f, 1e-4f);
    EXPECT_EQ(scene().stats()["particles"], 2);
}

} // namespace
} // namespace destruct::test
