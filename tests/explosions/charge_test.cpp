// Charges: the impact budget and its slow-motion divisor, detonation (volume, effect, sound, smoke) and the
// shell.
#include "explosions/explosions_fixture.h"

#include "explosions/charge.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collision.h"
#include "platform/physics/fixed_joint.h"
#include "platform/render/particle_system.h"

namespace destruct::test {
namespace {

// Sets off charges by a direct call, a simulated landing or a fuse, then looks at what they leave
// in the scene: volumes, effects, sound, smoke trail and shell pieces. A test takes a charge from
// the helper, changes its fields before triggering it, and finds the results by component, tag or
// path. The launcher callback and the explosion switch live outside the scene and outlast a test,
// so the destructor resets both.
class ChargeTest : public ExplosionsTest {
  protected:
    ChargeTest() {
        Charge::launcherDeadRocket = [this] { ++recounts; };
    }
    ~ChargeTest() override {
        // The callback captures this fixture, so leaving it set would let a charge in a later test
        // write to a destroyed counter.
        Charge::launcherDeadRocket = nullptr;
        // The switch test starts with 0, and an ASSERT that fails there returns before the next
        // row sets it back to 1.
        scenesettings::explosion = 1;
    }

    /// A gravity-free 0.5 m charge with a body and a box collider.
    Charge* charge(Vec3 pos = {}, float budget = 0) {
        Entity* e = entity("Charge", pos);
        e->add<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        // Without gravity the charge stays where it was put, so positions can be compared exactly
        // even after frames have run.
        e->add<Rigidbody>()->useGravity = false;
        auto* c = e->add<Charge>();
        c->radius = 4;
        c->duration = 0.25f;
        c->force = 10;
        c->peakTime = 0.2f;
        // A budget of 0 means that any contact sets the charge off.
        c->detonationForce = budget;
        return c;
    }
    // Feeds the charge an exact impulse without the physics engine, whose solver would give
    // amounts too rough for testing the edge of a budget.
    static Collision hit(float impulse) {
        Collision c;
        c.impulse = {0, impulse, 0};
        return c;
    }
    std::vector<Explosion*> volumes() { return scene().findAll<Explosion>(); }
    // The root scale of 2 shows whether a size is multiplied or replaced. No system emits by
    // itself, so any particle counted later was put there by the charge. Child order matters: the
    // tests take the smoke as child 0 and the flash as child 1.
    const Template& effect() {
        return templateFrom("test/effect", R"({"scale": [2, 2, 2], "components": [
          {"type": "ParticleSystem", "startSize": 1, "startLifetime": 1, "startSpeed": 3, "emitting": false}],
          "children": [{"name": "smoke", "components": [{"type": "ParticleSystem", "emitting": false}]},
                       {"name": "flash", "components": [{"type": "ParticleSystem", "emitting": false}]}]})");
    }
    std::vector<Entity*> effects() {
        std::vector<Entity*> out;
        // Volumes carry the same tag, so the particle system on the root is what tells an effect
        // from a volume.
        for (Entity* e : scene().findWithTag("Explosion"))
            if (e->get<ParticleSystem>()) out.push_back(e);
        return out;
    }

    int recounts = 0;
};

struct BudgetCase {
    const char* name;
    float timeScale;
    std::vector<float> impulses;
    int goesOffAt; // index of the contact that detonates, -1 for none
};

class ChargeBudgetTest : public ChargeTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(ChargeBudgetTest, SurvivesContactsUntilTheirImpulsesSpendTheBudget) {
    const BudgetCase& p = GetParam();
    Charge* c = charge({}, 24);
    frames(1);
    // Set after the frame, with no further frame before the contacts, so nothing can ease the time
    // scale away from the case's value.
    clock().timeScale = p.timeScale;
    int wentOff = -1;
    for (size_t i = 0; i < p.impulses.size(); ++i) {
        c->onCollisionEnter(hit(p.impulses[i]));
        // ce turns false when the charge goes off. The second condition keeps the first such
        // index, because ce stays false for later contacts too.
        if (!c->ce && wentOff < 0) wentOff = int(i);
    }
    EXPECT_EQ(wentOff, p.goesOffAt);
    // No frame has run since the contacts, so this also shows that the volume is created within
    // the detonating call.
    EXPECT_EQ(volumes().size(), p.goesOffAt < 0 ? 0u : 1u);
}

// Each impulse is divided by the time-scale divisor before it is taken from the budget of 24. At
// scale 0.25 the divisor is 0.6156, so 10 costs 16.2 and 5 costs 8.1, together 24.3: the second
// contact detonates. At 0.0001 the divisor stops at 0.1, so 2 and 0.39 cost 23.9 and the charge
// survives. Spending exactly 24 is enough to detonate.
INSTANTIATE_TEST_SUITE_P(Impacts, ChargeBudgetTest,
                         ::testing::Values(BudgetCase{"justShort", 1, {10, 10, 3.9f}, -1},
                                           BudgetCase{"spentExactly", 1, {10, 10, 4}, 2},
                                           BudgetCase{"slowMotionCountsMore", 0.25f, {10, 5}, 1},
                                           BudgetCase{"tenfoldAtTheCap", 0.0014f, {2, 0.5f}, 1},
                                           BudgetCase{"capHoldsBelowIt", 0.0001f, {2, 0.39f}, -1},
                                           BudgetCase{"pausedCountsTenfold", 0, {2.41f}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChargeTest, ImpulseDivisorFollowsTheTimeScaleToThePowerPoint35WithinATenthAndOne) {
    struct Row {
        float scale, divisor;
    };
    // The end rows check the clamp: 2 to the power 0.35 is about 1.27 and is cut to 1, while
    // 0.0005 gives about 0.07 and is raised to 0.1. The row at 0.0014 lies just above the lower
    // limit.
    for (Row r :
         {Row{2, 1}, Row{1, 1}, Row{0.25f, 0.6156f}, Row{0.0014f, 0.1003f}, Row{0.0005f, 0.1f}, Row{0, 0.1f}})
        EXPECT_NEAR(Charge::impulseDivisor(r.scale), r.divisor, 1e-4f) << "time scale " << r.scale;
}

TEST_F(ChargeTest, WithoutABudgetTheFirstContactDetonates) {
    Charge* c = charge();
    c->onCollisionEnter(hit(0.01f));
    EXPECT_FALSE(c->ce);
}

class ChargeLandingTest : public ChargeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ChargeLandingTest, LandingSpendsPartOfALargeBudgetUnlessAlwaysDetonateIsOn) {
    bool always = GetParam();
    ss().AlwaysDetonate = always;
    floor(0);
    // The box is 0.5 m high, so its underside starts 0.35 m above the floor. The budget is far
    // more than such a drop should cost.
    Charge* c = charge({0, 0.6f, 0}, 1000);
    c->entity().get<Rigidbody>()->useGravity = true;
    // Stops at the first frame with an effect, either a smaller budget or a detonation, so the
    // checks below see the landing and not later bounces.
    ASSERT_TRUE(runUntil([&] { return c->detonationForce < 1000 || !c->ce; }, 120));
    EXPECT_EQ(!c->ce, always);
    if (!always) {
        EXPECT_GT(c->detonationForce, 0);
        EXPECT_LT(c->detonationForce, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(AlwaysDetonate, ChargeLandingTest, ::testing::Bool());

TEST_F(ChargeTest, DetonatesOnceIntoAPlainVolumeCarryingItsParameters) {
    Charge* c = charge({3, 1, 2});
    c->Dead();
    // The second call must do nothing: one volume and one launcher callback are expected below.
    c->Dead();
    ASSERT_EQ(volumes().size(), 1u);
    Explosion* v = volumes()[0];
    EXPECT_EQ(v->entity().layer(), Explosion::kLayer);
    EXPECT_EQ(v->entity().tag(), "Explosion");
    EXPECT_EQ(v->transform().position(), (Vec3{3, 1, 2}));
    // The charge's radius arrives as distance, its force as Hit and its peakTime as maxRadTime.
    // Hit is the plain 10, without the debris-level factor that a template's own value gets.
    EXPECT_FLOAT_EQ(v->duration, 0.25f);
    EXPECT_FLOAT_EQ(v->distance, 4);
    EXPECT_FLOAT_EQ(v->Hit, 10);
    EXPECT_FLOAT_EQ(v->maxRadTime, 0.2f);
    EXPECT_EQ(recounts, 1);
}

TEST_F(ChargeTest, AVolumeTemplateAppearsAtTheSpawnTurnedLikeTheChargeOnLayer9) {
    templateFrom("test/volume", R"({"components": [{"type": "Explosion", "Hit": 50, "distance": 9}]})");
    Charge* c = charge();
    c->ForceExplosion.name = "test/volume";
    c->transform().setRotation(Quat::euler(0, 90, 0));
    c->spawn = entity("Spawn", {0, 5, 0});
    c->Dead();
    ASSERT_EQ(volumes().size(), 1u);
    Explosion* v = volumes()[0];
    EXPECT_EQ(v->entity().layer(), 9);
    EXPECT_EQ(v->transform().position(), (Vec3{0, 5, 0}));
    // Compared by angle with a small tolerance, since a rotation passed through several transforms
    // need not match bit for bit.
    EXPECT_LT(angleBetween(v->transform().rotation(), Quat::euler(0, 90, 0)), 0.01f);
    // The charge's 10 and 4 replace the template's 50 and 9, because overrideForce is on unless
    // switched off.
    EXPECT_FLOAT_EQ(v->Hit, 10);
    EXPECT_FLOAT_EQ(v->distance, 4);
}

TEST_F(ChargeTest, WithoutOverrideTheTemplateVolumeKeepsItsOwnAdjustedValues) {
    templateFrom("test/volume", R"({"components": [{"type": "Explosion", "Hit": 50, "distance": 9}]})");
    Charge* c = charge();
    c->overrideForce = false;
    c->ForceExplosion.name = "test/volume";
    c->Dead();
    ASSERT_EQ(volumes().size(), 1u);
    // The template's 50 is adjusted on creation to 70 and then left alone, as the charge no longer
    // writes its own 10 over it.
    EXPECT_FLOAT_EQ(volumes()[0]->Hit, 50 * 1.4f);
    EXPECT_FLOAT_EQ(volumes()[0]->distance, 9);
}

TEST_F(ChargeTest, AVolumeTemplateWithoutAnExplosionLeavesNoVolumeAndGoesAfterTwoSeconds) {
    templateFrom("test/dud",
                 R"({"name": "Dud", "components": [{"type": "SphereCollider", "isTrigger": true}]})");
    Charge* c = charge();
    c->ForceExplosion.name = "test/dud";
    c->Dead();
    // The lookup goes by component, so the spawned object does not count as a volume even though
    // it exists and is found by name below.
    EXPECT_TRUE(volumes().empty());
    EXPECT_EQ(recounts, 1);
    Ref<Entity> dud = scene().findByPath("Dud");
    ASSERT_TRUE(dud);
    EXPECT_EQ(dud->layer(), 9);
    // The checks at 1.9 s and 2.1 s enclose the two-second removal with a margin for whole frames.
    simulate(1.9);
    EXPECT_TRUE(dud);
    simulate(0.2);
    EXPECT_FALSE(dud);
}

TEST_F(ChargeTest, TheEffectIsSizedAndTunedToTheChargeAtTheSpawnUnrotated) {
    Charge* c = charge({1, 0, 0});
    c->Explosion = {TemplateRef{effect().name()}};
    c->sizer = 1.5f;
    c->transform().setRotation(Quat::euler(0, 45, 0));
    c->Dead();
    auto fx = effects();
    ASSERT_EQ(fx.size(), 1u);
    Entity& e = *fx[0];
    EXPECT_EQ(e.transform().position(), (Vec3{1, 0, 0}));
    // The charge is turned by 45 degrees, yet the effect stays upright. A volume made from a
    // template does take the charge's rotation.
    EXPECT_EQ(e.transform().rotation(), Quat::identity());
    // The template's scale of 2 is multiplied by the sizer of 1.5, giving 3 on each axis.
    EXPECT_EQ(e.transform().localScale(), (Vec3{3, 3, 3}));
    auto* flash = e.transform().child(1)->get<ParticleSystem>();
    EXPECT_FLOAT_EQ(flash->startSize, 4 * 2.6f);
    EXPECT_EQ(flash->particleCount(), 1);
    auto* main = e.get<ParticleSystem>();
    EXPECT_TRUE(main->sizeOverLifetime.enabled);
    EXPECT_FLOAT_EQ(main->sizeOverLifetime.curve.evaluate(0), 1);
    EXPECT_FLOAT_EQ(main->sizeOverLifetime.curve.evaluate(1), 0.5f);
    EXPECT_FLOAT_EQ(main->sizeOverLifetime.multiplier, 2 * 1.6f);
    EXPECT_FLOAT_EQ(main->startLifetime, 0.1f * 2 * 0.5f);
    EXPECT_FLOAT_EQ(main->startSpeed, 7 * 2 / 0.5f);
    // The count fits radius * sqrt(radius) * 2.25, here 4 * 2 * 2.25 = 18. The effect pack test
    // expects the same relation at radius 9.
    EXPECT_EQ(main->particleCount(), 18);
    // Only the root and the flash are made to emit; the smoke child keeps its zero particles.
    EXPECT_EQ(e.transform().child(0)->get<ParticleSystem>()->particleCount(), 0);
}

TEST_F(ChargeTest, WithoutStrengthTheEffectKeepsItsTemplateValues) {
    Charge* c = charge();
    c->Explosion = {TemplateRef{effect().name()}};
    // A force of 0 skips the tuning but not the effect itself, so one effect still appears with
    // the template's speed of 3.
    c->force = 0;
    c->Dead();
    auto fx = effects();
    ASSERT_EQ(fx.size(), 1u);
    auto* main = fx[0]->get<ParticleSystem>();
    EXPECT_FALSE(main->sizeOverLifetime.enabled);
    EXPECT_FLOAT_EQ(main->startSpeed, 3);
    EXPECT_EQ(main->particleCount(), 0);
}

TEST_F(ChargeTest, NoEffectWhenSwitchedOffOrThePackIsMissingButTheVolumeActsTheSame) {
    struct Row {
        int switchOn, pack;
    };
    // The rows are the switch turned off, an index one past the single effect in the list, and a
    // negative index. Both bad indexes must be skipped without an effect.
    for (Row r : {Row{0, 0}, Row{1, 1}, Row{1, -1}}) {
        scenesettings::explosion = r.switchOn;
        ss().explosionPack = r.pack;
        Charge* c = charge();
        c->Explosion = {TemplateRef{effect().name()}};
        c->Dead();
        EXPECT_TRUE(effects().empty()) << r.switchOn << " " << r.pack;
        ASSERT_EQ(volumes().size(), 1u);
        EXPECT_FLOAT_EQ(volumes()[0]->Hit, 10);
        EXPECT_FLOAT_EQ(volumes()[0]->distance, 4);
        // Clears the volume before the next row, which again expects exactly one in the whole
        // scene.
        scene().destroy(&volumes()[0]->entity());
        frames(2);
    }
}

TEST_F(ChargeTest, IsStrippedAtOnceAndRemovedTheNextFrame) {
    Charge* c = charge();
    Ref<Entity> e = &c->entity();
    c->entity().add<FixedJoint>();
    c->Dead();
    // Components are marked as going within the call, while the entity itself lasts until the
    // frame has run. The body is not marked on its own and goes with the entity.
    EXPECT_TRUE(e->get<BoxCollider>()->destroying());
    EXPECT_TRUE(e->get<FixedJoint>()->destroying());
    EXPECT_FALSE(e->get<Rigidbody>()->destroying());
    frames(1);
    EXPECT_FALSE(e);
}

TEST_F(ChargeTest, TheFuseDetonatesAfterItsGameTime) {
    // At half speed a real frame of 0.02 s is 0.01 s of game time. A fuse counting real time would
    // end after 0.25 s of game time and fail the first check.
    pace(0.02f, 0.02, 0.5f);
    Charge* c = charge();
    c->LifeTime = 0.5f;
    simulate(0.45);
    EXPECT_TRUE(c->ce);
    simulate(0.1);
    EXPECT_EQ(volumes().size(), 1u);
}

TEST_F(ChargeTest, TheSoundPlaysAtTheSpawnForTheLengthOfItsClip) {
    // 500 samples at 1000 per second make a clip of 0.5 s, which the checks at 0.45 s and 0.55 s
    // enclose.
    AudioClipLibrary::global().add(
        std::make_shared<AudioClip>("test/boom", 1000, 1, std::vector<int16_t>(500)));
    templateFrom("test/sound",
                 R"({"name": "Boom", "components": [{"type": "AudioSource", "clip": "test/boom"}]})");
    Charge* c = charge({0, 2, 0});
    c->exsound.name = "test/sound";
    c->Dead();
    Ref<Entity> sound = scene().findByPath("Boom");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->transform().position(), (Vec3{0, 2, 0}));
    simulate(0.45);
    EXPECT_TRUE(sound);
    simulate(0.1);
    EXPECT_FALSE(sound);
}

TEST_F(ChargeTest, TheSmokeTrailOutlivesTheChargeByPoint8SecondsOrGoesWhenSmokeIsOff) {
    for (bool smokeOn : {true, false}) {
        ss().Smoke = smokeOn;
        // Gives the charge a parent, so the test can see that the trail moves up to that parent
        // instead of being removed along with the charge.
        Entity* holder = entity("Holder");
        Charge* c = charge();
        c->entity().transform().setParent(holder);
        Ref<Entity> trail = entity("Trail", {}, &c->entity());
        c->smoke = trail.get();
        frames(1); // start step: with smoke off the trail goes now
        EXPECT_EQ(bool(trail), smokeOn);
        if (!smokeOn) continue;
        c->Dead();
        EXPECT_EQ(trail->transform().parent(), holder);
        simulate(0.7);
        EXPECT_TRUE(trail);
        simulate(0.15);
        EXPECT_FALSE(trail);
    }
}

TEST_F(ChargeTest, ShellPiecesAreThrownAlongTheLastVelocityOrJustFallAtRest) {
    templateFrom("test/shell", R"({"children": [
      {"name": "s0", "tag": "Debries", "position": [0.6, 0, 0], "scale": [0.8, 0.8, 0.8],
       "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.5}, {"type": "DebrieSet"}]},
      {"name": "s1", "tag": "Debries", "position": [-0.6, 0, 0], "scale": [0.8, 0.8, 0.8],
       "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0.5}, {"type": "DebrieSet"}]}]})");
    pace(0.02f, 0.02);
    // The first speed is enough for a throw; the second is so low that the charge counts as
    // resting and its pieces only fall.
    for (float speed : {6.0f, 0.05f}) {
        Charge* c = charge({0, 20, 0});
        c->force = 0; // a volume that pushes nothing
        c->Debr.name = "test/shell";
        c->entity().get<Rigidbody>()->setVelocity({speed, 0, 0});
        c->Dead();
        // The charge is still readable here because its entity goes only in the next frame.
        EXPECT_FLOAT_EQ(c->velDirection.x, speed);
        frames(1); // the shell is released at the scene root
        auto pieces = scene().findWithTag("Debries");
        ASSERT_EQ(pieces.size(), 2u) << speed;
        for (Entity* p : pieces) {
            EXPECT_EQ(p->transform().parent(), nullptr);
            EXPECT_EQ(p->layer(), 2); // already shrinking out
        }
        frames(1); // the throw acts over one physics step
        for (Entity* p : pieces) {
            Vec3 v = p->get<Rigidbody>()->velocity();
            // A force of 6 * 100 = 600 on a mass of 0.5 for one step of 0.02 s gives 24 m/s along
            // x. Gravity does not matter, as only x is checked.
            if (speed > 1)
                EXPECT_NEAR(v.x, 6 * 100 / 0.5f * 0.02f, 0.5f);
            else
                EXPECT_NEAR(v.x, 0, 1e-3f);
        }
        // The next pass counts pieces by tag in the whole scene, so those of this pass must be
        // gone first.
        for (Entity* p : pieces)
            scene().destroy(p);
        frames(1);
    }
}

} // namespace
} // namespace destruct::test
