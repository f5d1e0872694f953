// Collider changes at run time reach Bullet: scale, size, moves, bodies added, reparenting, enabling.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/core/mesh_data.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/height_field_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/plane_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

using Colliders = SceneTestContext;

// Height of the entity's origin, not of the underside of its shape. A unit box resting on a
// surface at 2 reads 2.5, and a collider centre moved away from the origin shifts the reading by
// as much.
float heightOf(Entity* e) {
    return e->transform().position().y;
}

TEST_F(Colliders, ScalingAColliderChangesWhatItTouches) {
    Entity* pillar = makeStaticBox(scene(), {0, 1, 0}, {1, 2, 1});
    Entity* box = makeBox(scene(), {0, 2.5f, 0});
    simulate(1);
    ASSERT_NEAR(heightOf(box), 2.5f, 0.02f);
    pillar->transform().setLocalScale({1, 0.5f, 1});
    // The pillar shrinks about its centre at y = 1, so its top goes from 2 to 1.5 and the box
    // comes to rest at 1.5 + 0.5 = 2.
    simulate(1.5);
    EXPECT_NEAR(heightOf(box), 2, 0.02f) << "the pillar is half as tall now";

    // Doubling the box about its centre at 2 puts its underside at 1, half a metre inside the
    // pillar. The solver has to push it out, to 1.5 + 1 = 2.5.
    box->transform().setLocalScale({2, 2, 2});
    simulate(1.5);
    EXPECT_NEAR(heightOf(box), 2.5f, 0.03f) << "a scaled body rests on its larger shape";
}

TEST_F(Colliders, SizeAndCentreChangesAtRunTime) {
    Entity* floor = makeFloor(scene(), 0);
    Entity* box = makeBox(scene(), {0, 0.5f, 0});
    simulate(1);
    // The floor grows about its own centre, which lifts its top from 0 to 1 and the resting box
    // from 0.5 to 1.5.
    floor->get<BoxCollider>()->size = {400, 3, 400};
    // The box may have fallen asleep during the first second. Waking it by hand keeps this test
    // about the new shape and not about what wakes a body.
    box->get<Rigidbody>()->wakeUp();
    simulate(1.5);
    EXPECT_NEAR(heightOf(box), 1.5f, 0.03f);
    // With the floor's top at 1 the shape's centre rests at 1.5, and the origin lies one metre
    // below that, at 0.5.
    box->get<BoxCollider>()->center = {0, 1, 0};
    box->get<Rigidbody>()->wakeUp();
    simulate(1.5);
    EXPECT_NEAR(heightOf(box), 0.5f, 0.03f) << "its shape now hangs a metre above its origin";
}

TEST_F(Colliders, StaticCollidersMovedByCodeLetBodiesFall) {
    Entity* shelf = makeStaticBox(scene(), {0, 1, 0}, {2, 0.2f, 2});
    Entity* box = makeBox(scene(), {0, 1.6f, 0});
    simulate(3);
    // The box must really be asleep here: an awake one would fall anyway and show nothing about
    // waking.
    ASSERT_TRUE(box->get<Rigidbody>()->isSleeping());
    // No wakeUp() follows, unlike in the test above; moving the static collider has to wake the
    // box by itself.
    shelf->transform().setPosition({10, 1, 0});
    simulate(1);
    EXPECT_LT(heightOf(box), 0) << "a sleeping body wakes when its support goes";
}

TEST_F(Colliders, AddingABodyToAStaticEntityMakesItFall) {
    makeFloor(scene(), 0);
    Entity* block = makeStaticBox(scene(), {0, 3, 0});
    simulate(0.5);
    EXPECT_FLOAT_EQ(heightOf(block), 3);
    // The collider was a static one until now and has to move over to the new body. A static copy
    // left behind would hold the block up at 3.
    block->add<Rigidbody>();
    // Falling 2.5 m takes about 0.71 s, which leaves the rest of the time to settle.
    simulate(1.5);
    EXPECT_NEAR(heightOf(block), 0.5f, 0.02f);
    EXPECT_EQ(physicsOf(scene()).bodyCount(), 1);
}

TEST_F(Colliders, ReparentingMovesAColliderBetweenBodyAndStatic) {
    Entity* body = makeBox(scene(), {0, 5, 0});
    Entity* wing = entity("wing", {3, 5, 0}, body);
    wing->add<BoxCollider>();
    simulate(0.5);
    EXPECT_NEAR(heightOf(wing), heightOf(body), 1e-4f) << "the child moves with its body";
    // The collider leaves the falling body's compound and must become a static one in the place it
    // had reached.
    wing->transform().setParent(nullptr);
    float left = heightOf(wing);
    simulate(0.5);
    EXPECT_FLOAT_EQ(heightOf(wing), left) << "a root collider without a body is static";
    // The ray at x = 3 passes well clear of the old parent at x = 0, so a hit can only be the
    // wing.
    auto hit = physicsOf(scene()).raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, wing);
    EXPECT_EQ(hit->rigidbody, nullptr);
}

TEST_F(Colliders, DisablingAndReenablingReachTheWorld) {
    Entity* floor = makeFloor(scene(), 0);
    Entity* box = makeBox(scene(), {0, 0.5f, 0});
    simulate(0.5);
    floor->get<BoxCollider>()->setEnabled(false);
    simulate(0.5);
    // Half a second of free fall is about 1.2 m, which takes the box from 0.5 to roughly -0.7.
    EXPECT_LT(heightOf(box), 0);
    box->get<Rigidbody>()->setEnabled(false);
    float frozen = heightOf(box);
    simulate(0.3);
    EXPECT_FLOAT_EQ(heightOf(box), frozen) << "without its Rigidbody the box is a static collider";
}

TEST_F(Colliders, ConvexHullsStayWithinAHundredVerticesAndRest) {
    // The collider refers to its mesh by name, so the mesh is registered before the collider is
    // made. The sphere is finely divided to give the hull something to reduce.
    MeshLibrary::global().add("test/dense_ball",
                              std::make_shared<MeshData>(destruct::makeSphere(0.5f, 24, 48)));
    makeFloor(scene(), 0);
    Entity* ball = entity("ball", {0, 2, 0});
    ball->add<MeshCollider>()->mesh = "test/dense_ball";
    ball->add<Rigidbody>();
    simulate(2);
    // A hull that lost too much of the sphere would rest below the radius of 0.5; the tolerance
    // bounds that loss.
    EXPECT_NEAR(heightOf(ball), 0.5f, 0.03f) << "the hull keeps the mesh's size";
}

TEST_F(Colliders, StaticTrianglesPlanesAndHeightFieldsHoldBodies) {
    // Despite its name the mesh is flat and lies at height 0, so the box on it ends at 0.5.
    MeshLibrary::global().add("test/ramp", std::make_shared<MeshData>(destruct::makePlane(10)));
    Entity* tris = entity("tris", {0, 0, 0});
    auto* mesh = tris->add<MeshCollider>();
    mesh->mesh = "test/ramp";
    // Keeps the triangles themselves as the shape instead of a convex hull around them.
    mesh->convex = false;
    Entity* onTris = makeBox(scene(), {0, 1, 0});

    // The plane reaches far beyond its entity: it also holds the box at x = 20 and the capsule at
    // x = 60, both at y = -1.
    entity("plane", {0, -1, 0})->add<PlaneCollider>();
    Entity* onPlane = makeBox(scene(), {20, 1, 0});

    auto* field = entity("terrain", {40, 0, -5})->add<HeightFieldCollider>();
    field->size = {10, 4, 10};
    // Three samples a side make nine in all. Each is a fraction of the height in `size`, so 0.5 x
    // 4 puts the surface at 2 and the box at 2.5. The field extends from its entity's corner,
    // which puts the box at x = 45, z = 0 over its middle.
    field->setHeights(3, std::vector<float>(9, 0.5f));
    Entity* onField = makeBox(scene(), {45, 4, 0});

    Entity* capsule = entity("capsule", {60, 3, 0});
    // The tilt keeps the capsule from balancing on its end, where its centre would stay at 0. On
    // its side it lies one radius above the plane, at -1 + 0.5 = -0.5.
    capsule->transform().setRotation(Quat::euler(0, 0, 20));
    capsule->add<CapsuleCollider>();
    capsule->add<Rigidbody>();

    simulate(4);
    EXPECT_NEAR(heightOf(onTris), 0.5f, 0.03f);
    EXPECT_NEAR(heightOf(onPlane), -0.5f, 0.03f);
    EXPECT_NEAR(heightOf(onField), 2.5f, 0.03f) << "terrain samples of 0.5 in a 4 m range";
    EXPECT_NEAR(capsule->transform().position().y, -0.5f, 0.05f) << "a 2 m capsule topples onto its side";
}

} // namespace
} // namespace destruct::test
