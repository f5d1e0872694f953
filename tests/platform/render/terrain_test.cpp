// Terrain: blocks of height samples in and out, ground sampling, and the physics height field it feeds.
#include "platform/render/terrain.h"

#include "platform/physics/height_field_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"
#include "support/scene_test_context.h"

namespace destruct::test {
namespace {

// Follows height samples from the plain TerrainData grid through Terrain, which places them in the
// world, to the HeightFieldCollider that bodies rest on. Samples are fractions of the terrain's
// size.y and lie row by row with x running fastest. An accepted write raises a revision number, by
// which others notice changes; writes through Terrain reach the collider at once, while writes to
// the shared data need a physics step.
HeightBlock ramp(int res) {
    HeightBlock b{res, res, {}};
    for (int y = 0; y < res; ++y)
        for (int x = 0; x < res; ++x)
            b.samples.push_back(float(x) / float(res - 1));
    return b;
}

TEST(TerrainData, BlocksAreClippedToTheGridAndValuesToZeroOne) {
    TerrainData d(4, 0.25f);
    EXPECT_EQ(d.getHeights(0, 0, 4, 4).samples, std::vector<float>(16, 0.25f));
    d.setHeights(2, 3, HeightBlock{3, 2, {0.5f, 2, 0.9f, 7, 7, 7}}); // only (2,3) and (3,3) are inside
    HeightBlock row = d.getHeights(0, 3, 4, 1);
    // The block's 2 is clamped to 1, its 0.9 falls off at x = 4, and its second row falls off at y
    // = 4.
    EXPECT_EQ(row.samples, (std::vector<float>{0.25f, 0.25f, 0.5f, 1}));
    d.setHeights(-1, -1, HeightBlock{2, 2, {9, 9, 9, -3}}); // only its last sample lands, on (0,0)
    EXPECT_FLOAT_EQ(d.getHeights(0, 0, 1, 1).at(0, 0), 0);
    HeightBlock corner = d.getHeights(3, 2, 5, 5);
    // Of the 5 x 5 asked for from (3, 2), only x = 3 and y = 2 and 3 exist, so the result shrinks
    // to 1 x 2.
    EXPECT_EQ(corner.width, 1);
    EXPECT_EQ(corner.height, 2);
    EXPECT_TRUE(d.getHeights(4, 0, 1, 1).empty());
    EXPECT_TRUE(d.getHeights(0, 0, 0, 3).empty());
}

TEST(TerrainData, AShortBlockIsIgnoredAndEveryWriteCounts) {
    TerrainData d(3);
    uint64_t r = d.revision();
    // Four samples announced but three given: the whole block is refused, with nothing written in
    // part.
    d.setHeights(0, 0, HeightBlock{2, 2, {1, 1, 1}});
    EXPECT_EQ(d.revision(), r);
    EXPECT_FLOAT_EQ(d.samples()[0], 0);
    d.setHeights(0, 0, HeightBlock{1, 1, {1}});
    EXPECT_GT(d.revision(), r);
}

using TerrainTest = SceneTestContext;

TEST_F(TerrainTest, SamplesTheGroundBetweenSamplesInWorldSpace) {
    Entity* e = entity("Ground", {-10, 2, 5});
    auto* t = e->add<Terrain>();
    t->size = {20, 30, 20};
    t->setTerrainData(std::make_shared<TerrainData>(3));
    t->setHeights(0, 0, ramp(3)); // rises from 0 at x = -10 to 30 at x = 10
    EXPECT_FLOAT_EQ(t->sampleHeight(-10, 5), 2);
    EXPECT_FLOAT_EQ(t->sampleHeight(0, 12), 2 + 15);
    // x = 5 is 15 of 20 along, a fraction of 0.75 lying between the samples 0.5 and 1. Times 30
    // that is 22.5, on top of the entity's own height of 2.
    EXPECT_FLOAT_EQ(t->sampleHeight(5, 20), 2 + 22.5f);
    EXPECT_FLOAT_EQ(t->sampleHeight(40, 0), 2 + 30) << "beyond the edge the border holds";
}

TEST_F(TerrainTest, FeedsTheHeightFieldAndTellsTheRendererOfChanges) {
    auto* t = entity("Ground")->add<Terrain>();
    auto* field = t->entity().get<HeightFieldCollider>();
    // Nobody added this collider here; adding the Terrain brought it along.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->heights()->resolution, t->heightmapResolution);
    uint64_t seen = t->revision();
    t->setHeights(1, 1, HeightBlock{1, 1, {0.5f}});
    EXPECT_GT(t->revision(), seen);
    // Sample (1, 1) lies one full row plus one further on.
    EXPECT_FLOAT_EQ(field->heights()->samples[size_t(t->heightmapResolution) + 1], 0.5f);

    // Writes straight into the shared data reach the collider by the next physics step.
    seen = t->revision();
    t->terrainData()->setHeights(0, 0, HeightBlock{1, 1, {0.75f}});
    frames(2);
    EXPECT_GT(t->revision(), seen);
    EXPECT_FLOAT_EQ(field->heights()->samples[0], 0.75f);
    seen = t->revision();
    frames(2);
    // Without a write the revision must stand still, or anything that rebuilds on a new revision
    // would do so for nothing.
    EXPECT_EQ(t->revision(), seen);
}

TEST_F(TerrainTest, ABallComesToRestOnTheGroundItsHeightsDescribe) {
    Entity* ground = entity("Ground", {-50, 0, -50});
    auto* t = ground->add<Terrain>();
    t->size = {100, 20, 100};
    t->setTerrainData(std::make_shared<TerrainData>(33, 0.25f)); // flat at 5 m
    Entity* ball = entity("Ball", {0, 8, 0});
    ball->add<SphereCollider>()->radius = 0.5f;
    ball->add<Rigidbody>();
    simulate(3);
    // The centre rests one radius above the ground: 0.25 * 20 + 0.5.
    EXPECT_NEAR(ball->transform().position().y, 5.5f, 0.1f);

    t->setHeights(0, 0, HeightBlock{33, 33, std::vector<float>(33 * 33, 0.5f)}); // the ground rises to 10 m
    // The ball is lifted first, since its old place at 5.5 is now under the ground. Its speed is
    // cleared so that it falls from rest.
    ball->transform().setPosition({0, 14, 0});
    ball->get<Rigidbody>()->setVelocity({});
    simulate(3);
    EXPECT_NEAR(ball->transform().position().y, 10.5f, 0.1f);
}

} // namespace
} // namespace destruct::test
