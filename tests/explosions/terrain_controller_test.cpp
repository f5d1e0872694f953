// TerrainController: the starting-heights snapshot and the swaps between it and the heights of the game.
#include "explosions/terrain_controller.h"

#include "platform/physics/height_field_collider.h"
#include "platform/scene/entity.h"
#include "support/scene_test_context.h"

namespace destruct::test {
namespace {

// Builds a small flat terrain and checks how its controller swaps the designed heights with those
// changed during the game. Tests dig by writing heights straight to the terrain, then call
// StartHeights or LastHeights and compare whole blocks. StartHeights saves the shown ground before
// replacing it, so LastHeights has something to show only after that.
class TerrainControllerTest : public SceneTestContext {
  protected:
    static constexpr int kRes = 9;
    /// A terrain at (-40, 0, 20), 80 x 10 x 80, flat at 0.2, with the controller listed first.
    TerrainController* ground() {
        // The controller stands before the terrain in the list, so activation has to find a
        // component that is listed later.
        const Template& t = templateFrom("test/terrain", R"({"name": "Ground", "position": [-40, 0, 20],
          "components": [{"type": "TerrainController"},
                         {"type": "Terrain", "heightmapResolution": 9, "size": [80, 10, 80], "baseHeight": 0.2}]})");
        return scene().instantiate(t, {-40, 0, 20}, {})->get<TerrainController>();
    }
    static HeightBlock filled(float h) { return HeightBlock{kRes, kRes, std::vector<float>(kRes * kRes, h)}; }
    static HeightBlock shown(TerrainController& c) { return c.ter->getHeights(0, 0, kRes, kRes); }
};

TEST_F(TerrainControllerTest, TakesTheStartingHeightsAtActivation) {
    TerrainController* c = ground();
    ASSERT_TRUE(c->ter);
    EXPECT_EQ(c->terDat, c->ter->terrainData());
    EXPECT_EQ(c->stHeights, filled(0.2f));
    EXPECT_TRUE(c->gameHeights.empty());
    // The offset is the negated position divided by the size, times the resolution: 40 / 80 * 9 =
    // 4.5 along x and -20 / 80 * 9 = -2.25 along z.
    EXPECT_FLOAT_EQ(c->offX, 40.0f / 80 * kRes);
    EXPECT_FLOAT_EQ(c->offZ, -20.0f / 80 * kRes);
}

TEST_F(TerrainControllerTest, StartHeightsAndLastHeightsSwapTheDesignedAndTheGameGround) {
    TerrainController* c = ground();
    c->ter->setHeights(0, 0, filled(0.6f));
    c->StartHeights();
    EXPECT_EQ(shown(*c), filled(0.2f));
    EXPECT_EQ(c->gameHeights, filled(0.6f));
    frames(2);
    // Sample 40 is the middle of the 9 by 9 grid, row 4 and column 4. The frames before it give
    // the collider time to take over the new heights.
    EXPECT_FLOAT_EQ(c->entity().get<HeightFieldCollider>()->heights()->samples[40], 0.2f)
        << "the ground collides as shown";
    c->LastHeights();
    EXPECT_EQ(shown(*c), filled(0.6f));
    c->StartHeights();
    EXPECT_EQ(shown(*c), filled(0.2f));
}

TEST_F(TerrainControllerTest, StartHeightsTwiceKeepsTheStartAndSavesItAsTheGameHeights) {
    TerrainController* c = ground();
    c->ter->setHeights(0, 0, filled(0.6f));
    c->StartHeights();
    c->StartHeights();
    EXPECT_EQ(shown(*c), filled(0.2f));
    // The second call saves what is shown, which is already the designed ground, so the 0.6 of the
    // game is overwritten and LastHeights could no longer bring it back.
    EXPECT_EQ(c->gameHeights, filled(0.2f));
}

TEST_F(TerrainControllerTest, LastHeightsBeforeAnyStartHeightsDoesNothing) {
    TerrainController* c = ground();
    c->ter->setHeights(0, 0, filled(0.6f));
    c->LastHeights();
    // With no saved game heights the call must leave the ground alone instead of writing an empty
    // block.
    EXPECT_EQ(shown(*c), filled(0.6f));
}

TEST_F(TerrainControllerTest, TheDesignedGroundComesBackWhenTheSceneLetsGo) {
    TerrainController* c = ground();
    // Taken while the controller still exists, because the heights are read after the entity and
    // its components are gone.
    auto data = c->terDat;
    c->ter->setHeights(0, 0, filled(0.6f));
    scene().destroy(&c->entity());
    frames(1);
    EXPECT_EQ(data->getHeights(0, 0, kRes, kRes), filled(0.2f));
}

TEST_F(TerrainControllerTest, WithoutATerrainThereIsNothingToSwap) {
    auto* c = entity("Plain")->add<TerrainController>();
    EXPECT_FALSE(c->ter);
    // Both calls must return without touching the missing terrain.
    c->StartHeights();
    c->LastHeights();
    EXPECT_TRUE(c->stHeights.empty());
}

} // namespace
} // namespace destruct::test
