// Terrain ground meshes: grid positions and normals from the heights, and rebuilding on change only.
#include "platform/render/terrain_mesh.h"

#include "platform/render/terrain.h"
#include "platform/scene/entity.h"
#include "support/scene_test_context.h"

namespace destruct::test {
namespace {

// Turns height data into vertices, normals and triangles, first by calling buildTerrainMesh on a
// small ramp, then through TerrainMeshCache, which returns the same mesh until the heights or the
// data object change. Vertices run along x first, so sample (x, z) is number z * resolution + x.
TEST(TerrainMesh, FollowsTheHeightsWithUpwardWindingAndSlopedNormals) {
    TerrainData data(3, 0);
    HeightBlock ramp{3, 3, {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1}}; // rising along x
    data.setHeights(0, 0, ramp);
    MeshData m = buildTerrainMesh(data, {20, 10, 40});
    ASSERT_EQ(m.vertices.size(), 9u);
    // Three samples a side make 2 x 2 cells, each of two triangles.
    EXPECT_EQ(m.indices.size(), 2u * 2u * 6u);
    EXPECT_EQ(m.vertices[5], (Vec3{20, 10, 20})) << "x = 2 of 2, z = 1 of 2, top height";
    Vec3 n = m.normals[4];
    EXPECT_LT(n.x, -0.1f) << "a slope rising along x faces back along -x";
    EXPECT_GT(n.y, 0.5f);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
        // The cross product's sign gives the winding: a positive y means the front is seen from
        // above.
        EXPECT_GT(cross(b - a, c - a).y, 0) << "triangle " << t / 3 << " faces up";
    }
}

using TerrainMeshes = SceneTestContext;

TEST_F(TerrainMeshes, RebuiltOnlyWhenHeightsChange) {
    auto* t = entity("ground")->add<Terrain>();
    t->setTerrainData(std::make_shared<TerrainData>(5, 0));
    TerrainMeshCache cache;
    auto first = cache.mesh(*t);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.mesh(*t), first);
    t->setHeights(1, 1, HeightBlock{1, 1, {0.5f}});
    auto second = cache.mesh(*t);
    EXPECT_NE(second, first);
    EXPECT_FLOAT_EQ(second->vertices[6].y, 0.5f * t->size.y);
    t->setTerrainData(std::make_shared<TerrainData>(5, 0.25f));
    // Swapping the data object must count as a change even though nobody wrote a height.
    EXPECT_NE(cache.mesh(*t), second) << "new height data, new mesh";
}

} // namespace
} // namespace destruct::test
