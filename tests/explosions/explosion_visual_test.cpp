// Effect templates: ExplosionVisual trims smoke and light by the settings; both shipped packs tune as charges
// expect.
#include "explosions/explosions_fixture.h"

#include "explosions/charge.h"
#include "explosions/explosion_visual.h"
#include "platform/render/particle_system.h"

namespace destruct::test {
namespace {

// Runs the shipped effect templates to check that their parts fit what the code expects. One suite
// spawns the fire effect directly under each mix of smoke and light settings; the other lets a
// charge pick and tune an effect by pack number. In both, shipped() has to load a template before
// it is used by name or spawned.
struct SwitchCase {
    bool smoke, light;
};

class ExplosionVisualTest : public ExplosionsTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ExplosionVisualTest, DropsTheSmokeAndLightPartsThatAreSwitchedOff) {
    ss().Smoke = GetParam().smoke;
    ss().Light = GetParam().light;
    Entity* fx = scene().instantiate(shipped("effects/explosion_fire"), {}, {});
    // The parts are taken before the first frame, because that frame removes the ones switched
    // off; the references then show which are left.
    Ref<Entity> smoke = fx->find("Smoke");
    Ref<Entity> flash = fx->find("Flash");
    Ref<Entity> light = fx->find("Light");
    ASSERT_TRUE(smoke && flash && light);
    frames(1);
    EXPECT_EQ(bool(smoke), GetParam().smoke);
    EXPECT_EQ(bool(light), GetParam().light);
    EXPECT_TRUE(flash);
}

INSTANTIATE_TEST_SUITE_P(Settings, ExplosionVisualTest,
                         ::testing::Values(SwitchCase{true, true}, SwitchCase{false, true},
                                           SwitchCase{true, false}, SwitchCase{false, false}));

class EffectPackTest : public ExplosionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EffectPackTest, EachPackIsShownTunedAndGoneAfterAFewSeconds) {
    // Both packs are loaded for either parameter, so a wrong choice shows up as the wrong name
    // instead of a missing effect.
    shipped("effects/explosion_fire");
    shipped("effects/explosion_plasma");
    ss().explosionPack = GetParam();
    Entity* e = entity("Charge", {0, 12, 0});
    auto* c = e->add<Charge>();
    c->Explosion = {TemplateRef{"effects/explosion_fire"}, TemplateRef{"effects/explosion_plasma"}};
    c->radius = 9;
    c->duration = 0.5f;
    c->force = 10;
    c->Dead();
    Entity* fx = nullptr;
    for (Entity* x : scene().findWithTag("Explosion"))
        if (x->get<ExplosionGraphic>()) fx = x;
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->name(), GetParam() == 0 ? "Fire Explosion" : "Plasma Explosion");
    EXPECT_EQ(fx->transform().child(1)->get<ParticleSystem>()->particleCount(), 1);
    // 9 * 3 * 2.25 is 60.75, cut to 60 whole particles; the 3 is the root of the radius 9.
    EXPECT_EQ(fx->get<ParticleSystem>()->particleCount(), int(9 * 3 * 2.25f));
    Ref<Entity> gone = fx;
    simulate(5.1);
    EXPECT_FALSE(gone);
}

INSTANTIATE_TEST_SUITE_P(Packs, EffectPackTest, ::testing::Values(0, 1));

} // namespace
} // namespace destruct::test
