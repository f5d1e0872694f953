// Shape building: convex hulls are capped at a hundred vertices and keep the mesh's outline.
#include "platform/core/mesh_data.h"
#include "platform/physics/internal/shape_factory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace destruct::physics {
namespace {

// Registers meshes by name in the global MeshLibrary, asks a ShapeFactory for their hulls and
// measures the points it returns. A second test builds shapes from descriptors and compares the
// returned pointers. Each HullCase pairs a mesh with its vertex limit and largest coordinate, so
// one loop can check them all. A mesh has to be registered before its hull is requested, because
// the factory is given only the name.
struct HullCase {
    const char* name;
    MeshData mesh;
    size_t atMost;
    float extent; // largest coordinate of the mesh
};

TEST(ShapeFactoryHulls, DenseMeshesAreReducedAndEveryHullKeepsItsSize) {
    const HullCase cases[] = {
        {"test/hull_cube", makeCube({2, 1, 1}), 8, 1.0f},
        {"test/hull_dense_ball", makeSphere(0.5f, 30, 60), 100, 0.5f},
        {"test/hull_capsule", makeCapsule(0.5f, 2, 16, 32), 100, 1.0f},
    };
    ShapeFactory factory;
    for (const HullCase& c : cases) {
        MeshLibrary::global().add(c.name, std::make_shared<MeshData>(c.mesh));
        auto hull = factory.hull(c.name);
        // Points are a flat x, y, z list: a cube's 8 corners make 24 floats.
        size_t vertices = hull->points.size() / 3;
        EXPECT_GE(vertices, 4u) << c.name;
        EXPECT_LE(vertices, c.atMost) << c.name;
        float reach = 0;
        for (float v : hull->points)
            reach = std::max(reach, std::abs(v));
        EXPECT_GT(hull->margin, 0) << c.name;
        EXPECT_NEAR(reach + hull->margin, c.extent, 0.02f)
            << c.name << ": shrunk by the margin it gives back";
        EXPECT_EQ(factory.hull(c.name), hull) << "computed once";
    }
    // An unknown mesh name gives a hull without points, not a null pointer.
    EXPECT_TRUE(factory.hull("test/no_such_mesh")->points.empty());
}

TEST(ShapeFactoryShapes, EqualShapesAreSharedWhileAnyoneHoldsThem) {
    ShapeFactory factory;
    ShapeDesc box;
    box.size = {1, 2, 1};
    BuiltShape a = factory.build(box, {1, 1, 1}, true);
    // Only the last argument differs from the first build, so it must not split the sharing of
    // boxes.
    BuiltShape b = factory.build(box, {1, 1, 1}, false);
    BuiltShape taller = factory.build(box, {1, 2, 1}, true);
    ASSERT_TRUE(a.shape && taller.shape);
    EXPECT_EQ(a.shape, b.shape);
    EXPECT_NE(a.shape, taller.shape);

    ShapeDesc plane;
    plane.kind = ShapeDesc::Kind::Plane;
    EXPECT_FALSE(factory.build(plane, {1, 1, 1}, true).shape) << "planes cannot move";
    EXPECT_TRUE(factory.build(plane, {1, 1, 1}, false).shape);
}

} // namespace
} // namespace destruct::physics
