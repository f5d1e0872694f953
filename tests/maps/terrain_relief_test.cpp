// Terrain relief: a flat building site at the terrain's base height, seeded hills beyond it, and every
// shipped environment's ground top at height 10 where maps are built.
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "explosions/terrain_controller.h"
#include "game/content.h"
#include "maps/map_catalogue.h"
#include "maps/terrain_relief.h"
#include "platform/render/terrain.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"

namespace destruct::test {
namespace {

class Relief : public SceneTestContext {
  protected:
    // Builds a 200 m square of ground centred on the world's origin, with its base at 0.25 × 40 =
    // 10 m. The site is flat for 30 m around the centre, and the hills blend in over the next 20
    // m.
    Terrain* ground(int seed, float hills) {
        Entity* e = entity("Ground", {-100, 0, -100});
        // The fields are filled in between beginBuild and endBuild, and the tests read the
        // finished heights right after this helper returns, without running a frame.
        scene().beginBuild();
        auto* t = e->add<Terrain>();
        t->heightmapResolution = 65;
        t->size = {200, 40, 200};
        t->baseHeight = 0.25f;
        auto* r = e->add<TerrainRelief>();
        r->seed = seed;
        r->hills = hills;
        r->flatRadius = 30;
        r->blend = 20;
        e->add<TerrainController>();
        scene().endBuild();
        return t;
    }
};

TEST_F(Relief, TheSiteIsFlatAtTheBaseHeightAndTheHillsBeyondFollowTheSeed) {
    Terrain* a = ground(5, 0.2f);
    Terrain* b = ground(5, 0.2f);
    Terrain* c = ground(6, 0.2f);
    // The points lie 0, 25 and 26 m from the centre, inside the flat radius of 30.
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{20, 0, -15}, Vec3{-26, 0, 0}})
        EXPECT_FLOAT_EQ(a->sampleHeight(p.x, p.z), 10) << toString(p);
    // Whole sample grids are compared: the same seed must repeat exactly, and another seed must
    // differ somewhere.
    EXPECT_EQ(a->terrainData()->samples(), b->terrainData()->samples());
    EXPECT_NE(a->terrainData()->samples(), c->terrainData()->samples());
    float highest = 0;
    for (float h : a->terrainData()->samples())
        highest = std::max(highest, h);
    // Samples are shares of the 40 m height, so 0.27 is 10.8 m, clearly above the 10 m site.
    EXPECT_GT(highest, 0.27f) << "hills rise beyond the site";
    // The controller must record its starting heights after the relief has shaped them; an earlier
    // snapshot would hold a ground without hills.
    EXPECT_EQ(a->entity().get<TerrainController>()->stHeights.samples, a->terrainData()->samples())
        << "the snapshot sees the relief";
}

TEST_F(Relief, EveryShippedEnvironmentTopsOutAtTenOverTheBuildingSite) {
    for (auto& e : loadContent(sourcePath("/assets")))
        ADD_FAILURE() << e;
    for (const EnvironmentEntry& env : MapCatalogue::global().environments()) {
        const Template* t = TemplateLibrary::global().find(env.terrain);
        ASSERT_NE(t, nullptr) << env.terrain;
        // Placed at the template's own root position, because the height of 10 depends on where
        // the terrain was authored as well as on its samples.
        Entity* g = scene().instantiate(*t, t->root().transform().localPosition(), Quat::identity());
        Terrain* terrain = g->get<Terrain>();
        ASSERT_NE(terrain, nullptr) << env.name;
        EXPECT_EQ(g->tag(), "Finish") << env.name;
        EXPECT_NE(g->get<TerrainController>(), nullptr) << env.name;
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{25, 0, 10}, Vec3{-10, 0, -30}})
            EXPECT_NEAR(terrain->sampleHeight(p.x, p.z), 10, 1e-4f) << env.name << " " << toString(p);
        scene().destroy(g);
        frames(1);
    }
}

} // namespace
} // namespace destruct::test
