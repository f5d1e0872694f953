// The same scene, script and frame delta give the same poses bit for bit.
#include "support/physics_helpers.h"

#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace destruct::test {
namespace {

/// A pile of boxes, welded pairs and balls hit by a trigger-driven push; returns every pose float.
std::vector<float> runPile() {
    Scene scene;
    Scene* previous = Scene::current();
    // The scene is a local, so the previous one has to be made current again before returning.
    Scene::setCurrent(&scene);
    makeFloor(scene, 0);
    std::vector<Entity*> bodies;
    for (int i = 0; i < 40; ++i) {
        // Five columns per layer, eight layers. Body 7 starts at x = 2 * 0.7 = 1.4, y = 0.6 + 1.1
        // = 1.7 and z = 0.4.
        Vec3 p{float(i % 5) * 0.7f, 0.6f + float(i / 5) * 1.1f, float(i % 3) * 0.4f};
        Entity* e =
            i % 4 == 0 ? makeSphere(scene, p, 0.4f, 2) : makeBox(scene, p, {1, 0.6f, 0.8f}, 1 + float(i % 3));
        // Joins bodies 3, 10, 17, 24, 31 and 38 to the one made just before. The first match is 3,
        // so bodies is not empty when back() is called.
        if (i % 7 == 3) e->add<FixedJoint>()->connectedBody = bodies.back()->get<Rigidbody>();
        bodies.push_back(e);
    }
    Entity* blast = scene.createEntity("blast");
    blast->transform().setPosition({1, 0, 0});
    auto* zone = blast->add<SphereCollider>();
    zone->isTrigger = true;
    zone->radius = 3;
    auto* probe = blast->add<PhysicsProbe>();
    for (int frame = 0; frame < 240; ++frame) {
        scene.runFrame(1.0 / 60);
        // Pushes on frames 0, 30 and so on up to 210, eight times in the four seconds.
        if (frame % 30 == 0)
            for (Collider* c : probe->stayed)
                if (Rigidbody* rb = c->attachedRigidbody())
                    rb->addExplosionForce(6, {1, 0, 0}, 3, 0.5f, ForceMode::VelocityChange);
        // Cleared every frame, so a push acts on the colliders noted in its own frame and not on
        // repeats from earlier ones.
        probe->stayed.clear();
    }
    std::vector<float> poses;
    for (Entity* e : bodies) {
        Vec3 p = e->transform().position();
        Quat q = e->transform().rotation();
        // Seven floats per body in creation order; the spread check below steps by seven to pick
        // out each x.
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    Scene::setCurrent(previous);
    return poses;
}

/// A welded wall over two chunk cells, standing, then blasted apart: chunks form, split and fly.
std::vector<float> runChunkedWall(int& breaks, int& chunked) {
    Scene scene;
    Scene* previous = Scene::current();
    Scene::setCurrent(&scene);
    makeFloor(scene, 0);
    scene.system<PhysicsWorld>().setChunking(true);
    std::vector<Entity*> wall;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Columns stand at x = 2.5, 3.5, 4.5 and 5.5, so the cell boundary at x = 4 runs
            // between the second and third.
            Entity* e = makeBox(scene, {2.5f + float(x), 0.5f + float(y), 0.5f}, {1, 1, 1}, 10);
            e->add<PhysicsProbe>();
            // Adds a joint on each of the two blocks, so every neighbouring pair is held by two
            // joints with their own limits.
            auto weld = [&](Entity* other) {
                for (auto [from, to] : {std::pair{e, other}, std::pair{other, e}}) {
                    auto* j = from->add<FixedJoint>();
                    j->connectedBody = to->get<Rigidbody>();
                    j->enableCollision = true;
                    j->breakForce = 300;
                    j->breakTorque = 450;
                }
            };
            if (x > 0) weld(wall.back());
            // The new block is not in the list yet, so size() - 4 is the one below it. For y = 1,
            // x = 2 the size is 6 and the index 2.
            if (y > 0) weld(wall[wall.size() - 4]);
            // With no connectedBody the joint holds the block to the world.
            if (y == 0) e->add<FixedJoint>()->breakForce = 300;
            wall.push_back(e);
        }
    chunked = 0;
    for (int frame = 0; frame < 240; ++frame) {
        scene.runFrame(1.0 / 60);
        // After 1.5 s the wall has had time to come to rest. The member count is read before the
        // blast, which would split the chunks.
        if (frame == 90) {
            std::map<std::string, double> stats;
            scene.system<PhysicsWorld>().addStats(stats);
            chunked = int(stats["chunkMembers"]);
            for (Entity* e : wall)
                e->get<Rigidbody>()->addExplosionForce(4000, {4, 0.5f, -1.5f}, 6, 0.5f, ForceMode::Impulse);
        }
    }
    breaks = 0;
    std::vector<float> poses;
    for (Entity* e : wall) {
        breaks += int(e->get<PhysicsProbe>()->breaks.size());
        Vec3 p = e->transform().position();
        Quat q = e->transform().rotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    Scene::setCurrent(previous);
    return poses;
}

TEST(Determinism, TwoIdenticalRunsWithChunksEndBitEqual) {
    int breaks = 0, chunked = 0;
    std::vector<float> first = runChunkedWall(breaks, chunked);
    // Both counters are overwritten by the next call, so they are checked before the second run.
    // The wall has 3 * 4 = 12 blocks.
    EXPECT_EQ(chunked, 12) << "the wall stood as chunks";
    EXPECT_GT(breaks, 0) << "and the blast broke welds";
    std::vector<float> second = runChunkedWall(breaks, chunked);
    ASSERT_EQ(first.size(), second.size());
    // memcmp compares the bits, so even 0.0 and -0.0 would count as different. The size check
    // above must come first, because this reads the first run's length from both.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(Determinism, TwoIdenticalRunsEndBitEqual) {
    std::vector<float> first = runPile();
    std::vector<float> second = runPile();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    float spread = 0;
    // Takes the largest |x|. No body starts beyond 4 * 0.7 = 2.8, so passing 4 means at least one
    // has travelled well over a metre; a pile that never moved would match itself trivially.
    for (size_t i = 0; i < first.size(); i += 7)
        spread = std::max(spread, std::abs(first[i]));
    EXPECT_GT(spread, 4) << "the pile was actually thrown about";
}

} // namespace
} // namespace destruct::test
