// Explosion volume: growth and lifetime in game time, push strength, listing and the debris-level rules.
#include "explosions/explosions_fixture.h"

#include <algorithm>

namespace destruct::test {
namespace {

// Steps Explosion volumes frame by frame under a clock set by pace() and checks their growth,
// their push and the bodies they list. Volumes come from volume() or a template, bodies from
// ball() or block(). Tests that need a body in reach wait for it to be listed, since the frame in
// which the growing sphere touches it is not fixed. The list holds one entry per touching
// collider, so an entity may appear more than once.
class ExplosionVolumeTest : public ExplosionsTest {
  protected:
    static int listed(const Explosion& x, const Entity* e) {
        return int(std::count_if(x._objects.begin(), x._objects.end(),
                                 [&](const Ref<Entity>& r) { return r == e; }));
    }
    static float speed(Entity* e) { return e->get<Rigidbody>()->velocity().length(); }
};

struct GrowthCase {
    const char* name;
    float timeScale;
    // The rows pair scale and frame so that the product stays the same: 1 * 0.005 and 0.25 * 0.02.
    // Equal results then show that the volume runs on game time.
    double realFrame; // every row runs 0.005 s of game time a frame
};

class ExplosionGrowthTest : public ExplosionVolumeTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(ExplosionGrowthTest, ReachesFullRadiusAtOneOver2point4OfTheGrowthTimeAndLivesItsDuration) {
    pace(0.001f, GetParam().realFrame, GetParam().timeScale);
    Explosion* x = volume({}, 10, 5, 0.1f);
    // The volume removes itself, after which the plain pointer must not be used; the reference
    // turns false instead.
    Ref<Entity> e = &x->entity();
    frames(8); // 0.040 s: 96 % of the way
    // 0.040 s * 2.4 / 0.1 s = 0.96, so the radius has covered 96 % of the way from 0.1 to 5, which
    // is 4.804.
    EXPECT_NEAR(x->radius, 0.1f + 4.9f * 0.96f, 1e-3f);
    EXPECT_NEAR(x->collider->radius, x->radius, 1e-6f);
    frames(1); // 0.045 s, past 0.0417 s
    EXPECT_FLOAT_EQ(x->radius, 5);
    frames(10); // 0.095 s
    EXPECT_TRUE(e);
    frames(2); // 0.105 s: its lifetime is over
    EXPECT_FALSE(e);
}

INSTANTIATE_TEST_SUITE_P(GameTime, ExplosionGrowthTest,
                         ::testing::Values(GrowthCase{"normal", 1, 0.005},
                                           GrowthCase{"slowMotion", 0.25f, 0.02}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExplosionVolumeTest, StrengthRisesWithTheRootOfTimeAtTwentyMillisecondsAFrame) {
    pace(0.02f, 0.02);
    Explosion* x = volume({}, 10, 5, 1);
    frames(5);
    // Strength is sqrt(time / maxRadTime) * Hit * 0.35. After 0.1 s the root is 1 and the result
    // 3.5; after 0.4 s the root is 2 and the result 7.
    EXPECT_NEAR(x->force, 3.5f, 1e-3f);
    frames(15);
    EXPECT_NEAR(x->force, 7.0f, 1e-3f);
}

TEST_F(ExplosionVolumeTest, ShortFramesAreMergedAndTheirTimeMakesUpTheStrength) {
    pace(0.04f, 0.01); // frames under 0.135 * sqrt(0.04) = 0.027 s are merged
    Explosion* x = volume({}, 10, 5, 1);
    frames(1); // 0.01 + 0.01 carried: merged
    // The radius is still 0 because a merged frame is not processed at all, only its time is kept.
    EXPECT_FLOAT_EQ(x->radius, 0);
    frames(1); // 0.01 + 0.02 accumulated: processed with k = sqrt(1.5)
    // 0.02 s have passed, so the root is sqrt(0.02 / 0.1). The factor sqrt(0.03 / 0.02) makes up
    // for the skipped push, giving about 1.92.
    EXPECT_NEAR(x->force, std::sqrt(0.2f) * 10 * 0.35f * std::sqrt(1.5f), 1e-3f);
    // The carried time must be cleared once used, or it would strengthen the next push again.
    EXPECT_FLOAT_EQ(x->additDeltaTime, 0);
}

TEST_F(ExplosionVolumeTest, PushesBodiesOutwardAsAVelocityChange) {
    pace(0.02f, 0.02);
    Entity* light = ball({2, 0, 0}, 0.5f);
    Entity* heavy = ball({-2, 0, 0}, 50);
    Explosion* x = volume({}, 10, 5, 1);
    // Stops at the first frame with an entry, so the bodies have had a single push and the
    // expected value can be worked out from the volume's current force and radius.
    ASSERT_TRUE(runUntil([&] { return !x->_objects.empty(); }));
    Vec3 expected = explosionPush(x->force, {}, x->radius, 0.1f, {2, 0, 0});
    Vec3 v = light->get<Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    EXPECT_GT(v.x, 0);
    // One body weighs a hundred times the other, yet both gain the same speed at the same
    // distance: mass plays no part.
    EXPECT_NEAR(speed(heavy), speed(light), 1e-3f);
}

TEST_F(ExplosionVolumeTest, AnEntityWithTwoCollidersIsPushedTwiceUntilOneLeaves) {
    pace(0.02f, 0.02);
    Entity* twin = ball({2, 0, 0});
    auto* second = twin->add<SphereCollider>();
    second->radius = 0.25f;
    Entity* single = ball({-2, 0, 0});
    Explosion* x = volume({}, 10, 5, 1);
    ASSERT_TRUE(runUntil([&] { return listed(*x, twin) == 2 && listed(*x, single) == 1; }));
    EXPECT_NEAR(speed(twin), 2 * speed(single), 1e-3f);

    // Moves one collider far beyond the 5 m reach while the other stays inside. Leaving must take
    // out one entry, not all entries of the entity.
    second->center = {0, 0, 40};
    ASSERT_TRUE(runUntil([&] { return listed(*x, twin) == 1; }, 10));
    float twinBefore = speed(twin), singleBefore = speed(single);
    frames(1);
    // Compares what each gained in one frame, since the twin is already faster. The 5 % margin
    // allows for the two now being at different distances.
    EXPECT_NEAR(speed(twin) - twinBefore, speed(single) - singleBefore,
                0.05f * (speed(single) - singleBefore));
}

TEST_F(ExplosionVolumeTest, RemovedEntitiesDropOutOfTheListWithoutDisturbingTheOthers) {
    pace(0.02f, 0.02);
    Entity* a = ball({2, 0, 0});
    Entity* gone = ball({0, 0, 2});
    Entity* c = ball({-2, 0, 0});
    Explosion* x = volume({}, 10, 5, 1);
    ASSERT_TRUE(runUntil([&] { return x->_objects.size() == 3; }));
    scene().destroy(gone);
    frames(1); // removed at the end of this frame; the list notices at the next push
    float aBefore = speed(a), cBefore = speed(c);
    frames(1);
    ASSERT_EQ(x->_objects.size(), 2u);
    // The remaining entries keep their order, and both are still pushed in the frame that drops
    // the dead one.
    EXPECT_EQ(x->_objects[0], a);
    EXPECT_EQ(x->_objects[1], c);
    EXPECT_GT(speed(a), aBefore);
    EXPECT_GT(speed(c), cBefore);
}

TEST_F(ExplosionVolumeTest, AVolumeWithNoDurationIsGoneAfterOneFrame) {
    Explosion* x = volume({}, 10, 5, 0);
    Ref<Entity> e = &x->entity();
    frames(1);
    EXPECT_FALSE(e);
}

TEST_F(ExplosionVolumeTest, SitsOnTheExplosionLayerWithAGrowingTriggerSphere) {
    Explosion* x = volume({}, 10, 5, 1);
    EXPECT_EQ(x->entity().layer(), Explosion::kLayer);
    ASSERT_TRUE(x->collider);
    EXPECT_TRUE(x->collider->isTrigger);
    // The collider has its starting radius before any frame has run.
    EXPECT_FLOAT_EQ(x->collider->radius, 0.1f);
}

TEST_F(ExplosionVolumeTest, BodiesOnTheExplosionLayerAreIgnored) {
    pace(0.02f, 0.02);
    Entity* shielded = ball({2, 0, 0});
    shielded->setLayer(Explosion::kLayer);
    Entity* plain = ball({-2, 0, 0});
    Explosion* x = volume({}, 10, 5, 1);
    ASSERT_TRUE(runUntil([&] { return !x->_objects.empty(); }));
    // Both balls are equally far away, so the shielded one is in reach as well; the extra frames
    // give it time to be listed wrongly.
    frames(3);
    EXPECT_EQ(listed(*x, shielded), 0);
    EXPECT_FLOAT_EQ(speed(shielded), 0);
    EXPECT_GT(speed(plain), 0);
}

struct LevelCase {
    int level;
    bool breaks;
};

class ExplosionLevelTest : public ExplosionVolumeTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ExplosionLevelTest, BlocksBreakAtOnceExceptAtLevelMinusOneWhereTheyStayWholeAndUnpushed) {
    ss().type = GetParam().level;
    pace(0.02f, 0.02);
    Destructer* stone = block({1.5f, 0, 0});
    // Without gravity, any speed the block has at the end could only come from a push.
    stone->entity().get<Rigidbody>()->useGravity = false;
    Ref<Entity> e = &stone->entity();
    Explosion* x = volume({}, 10, 5, 1);
    frames(10);
    // Holds at every level: a block is either broken on contact or ignored, but never listed for
    // pushing.
    EXPECT_TRUE(x->_objects.empty());
    ASSERT_EQ(bool(e), !GetParam().breaks);
    if (!GetParam().breaks) {
        EXPECT_FALSE(stone->dest);
        EXPECT_FLOAT_EQ(e->get<Rigidbody>()->velocity().length(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(DebrisLevels, ExplosionLevelTest,
                         ::testing::Values(LevelCase{-1, false}, LevelCase{0, true}, LevelCase{3, true}));

struct AdjustCase {
    int level;
    float hit, distance;
};

class ExplosionAdjustTest : public ExplosionVolumeTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(ExplosionAdjustTest, TemplateValuesAreAdjustedByDebrisLevelAtCreation) {
    ss().type = GetParam().level;
    // The values must come from the template, because the adjustment runs on creation; values
    // written afterwards, as volume() does, are not adjusted.
    const Template& t =
        templateFrom("test/volume", R"({"components": [{"type": "Explosion", "Hit": 10, "distance": 5}]})");
    auto* x = scene().instantiate(t, {}, {})->get<Explosion>();
    EXPECT_FLOAT_EQ(x->Hit, GetParam().hit);
    EXPECT_FLOAT_EQ(x->distance, GetParam().distance);
}

// Level -1 multiplies the hit by 4, levels 0 and 1 by 1.4. From level 2 on the hit stays and the
// distance shrinks to 0.8 of its value, 5 to 4.
INSTANTIATE_TEST_SUITE_P(DebrisLevels, ExplosionAdjustTest,
                         ::testing::Values(AdjustCase{-1, 40, 5}, AdjustCase{0, 14, 5}, AdjustCase{1, 14, 5},
                                           AdjustCase{2, 10, 4}, AdjustCase{5, 10, 4}));

} // namespace
} // namespace destruct::test
