// Resting contact: stacks and piles settle, stay put and fall asleep; sleeping can be switched off.
#include "support/physics_helpers.h"
#include "support/scene_test_context.h"

#include "platform/core/mesh_data.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

class Stacking : public SceneTestContext {
  protected:
    std::vector<Entity*> stack(int n) {
        makeFloor(scene(), 0);
        std::vector<Entity*> boxes;
        for (int i = 0; i < n; ++i)
            boxes.push_back(makeBox(scene(), {0, 0.5f + float(i), 0}));
        return boxes;
    }
};

TEST_F(Stacking, TenBoxesComeToRestAndStay) {
    auto boxes = stack(10);
    simulate(4);
    std::vector<Vec3> settled;
    for (int i = 0; i < 10; ++i) {
        Vec3 p = boxes[size_t(i)]->transform().position();
        // Bullet's soft contacts let each box sink a few millimetres and the stack lean a little.
        EXPECT_NEAR(p.y, 0.5f + float(i), 0.05f) << "box " << i;
        EXPECT_NEAR(p.x, 0, 0.05f) << "box " << i;
        EXPECT_NEAR(p.z, 0, 0.05f) << "box " << i;
        EXPECT_LT(boxes[size_t(i)]->get<Rigidbody>()->velocity().length(), 0.05f);
        settled.push_back(p);
    }
    simulate(10);
    for (int i = 0; i < 10; ++i)
        EXPECT_LT(distance(boxes[size_t(i)]->transform().position(), settled[size_t(i)]), 2e-3f)
            << "box " << i;
    EXPECT_EQ(physicsOf(scene()).sleepingBodyCount(), 10) << "a still stack falls asleep";
}

// Full game speed at low physics quality steps 0.07 s at a time; a brick-sized box that Bullet would let
// sink through the ground at that step rests on it, and so does a column of them.
TEST_F(Stacking, ThinBoxesRestOnTheGroundAtACoarseStep) {
    clock().fixedDeltaTime = 0.07f;
    makeFloor(scene(), 0);
    Entity* brick = makeBox(scene(), {0, 0.125f, 0}, {0.5f, 0.25f, 0.25f}, 0.6f);
    std::vector<Entity*> column;
    for (int i = 0; i < 8; ++i)
        column.push_back(makeBox(scene(), {3, 0.125f + 0.25f * float(i), 0}, {0.5f, 0.25f, 0.25f}, 0.6f));
    simulate(4);
    EXPECT_NEAR(brick->transform().position().y, 0.125f, 0.01f);
    EXPECT_NEAR(column.back()->transform().position().y, 0.125f + 0.25f * 7, 0.05f)
        << "a few millimetres a contact";
}

TEST_F(Stacking, WithSleepingOffTheStackStaysAwakeAndStill) {
    physicsOf(scene()).setSleepingEnabled(false);
    auto boxes = stack(5);
    simulate(8);
    EXPECT_EQ(physicsOf(scene()).sleepingBodyCount(), 0);
    EXPECT_NEAR(boxes[4]->transform().position().y, 4.5f, 0.03f);
}

TEST_F(Stacking, APileOfSmallHullsFallsAsleep) {
    MeshLibrary::global().add("test/chip", std::make_shared<MeshData>(makeCube({0.2f, 0.12f, 0.16f})));
    makeFloor(scene(), 0);
    for (int i = 0; i < 150; ++i) {
        Entity* e =
            entity("chip", {float(i % 5) * 0.15f, 0.3f + float(i / 5) * 0.2f, float((i * 3) % 4) * 0.15f});
        e->transform().setRotation(
            Quat::euler(float(i * 37 % 360), float(i * 91 % 360), float(i * 13 % 360)));
        e->transform().setLocalScale({1.0f + float(i % 3) * 0.3f, 1, 1.0f + float(i % 2) * 0.4f});
        e->add<MeshCollider>()->mesh = "test/chip";
        auto* rb = e->add<Rigidbody>();
        rb->mass = 0.3f;
        rb->drag = rb->angularDrag = 0.5f;
    }
    simulate(8);
    EXPECT_EQ(physicsOf(scene()).sleepingBodyCount(), 150);
}

TEST_F(Stacking, AKnockWakesASleepingStack) {
    auto boxes = stack(3);
    simulate(5);
    ASSERT_TRUE(boxes[2]->get<Rigidbody>()->isSleeping());
    boxes[0]->get<Rigidbody>()->addForce({6, 0, 0}, ForceMode::VelocityChange);
    simulate(1);
    EXPECT_GT(boxes[0]->transform().position().x, 1);
    EXPECT_FALSE(boxes[2]->get<Rigidbody>()->isSleeping()) << "the boxes it carried wake with it";
}

} // namespace
} // namespace destruct::test
