// Physics figures: a 1,000-box wall knocked by a 200-body spray, through our layer and through raw Bullet.
#include "bench_report.h"
#include "raw_bullet_world.h"

#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/ground_contacts.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/plane_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace destruct::bench {
namespace {

constexpr int kSteps = 600;
constexpr float kStep = 1.0f / 60;
constexpr int kColumns = 50, kRows = 20; // the wall: 1,000 bricks
constexpr Vec3 kBrick{1.0f, 0.5f, 0.5f}; // metres
constexpr int kSpray = 200;
constexpr float kBallRadius = 0.3f, kBallMass = 4;

Vec3 brickAt(int i) {
    int row = i / kColumns, col = i % kColumns;
    float shift = row % 2 ? 0.5f : 0.0f; // running bond
    return {(float(col) + shift - kColumns / 2.0f) * kBrick.x, (float(row) + 0.5f) * kBrick.y, 0};
}

/// The spray leaves a band 12 m in front of the wall over 3 s, every ball aimed at it.
void ballAt(int i, Vec3& pos, Vec3& vel) {
    float x = (float((i * 37) % 100) / 100.0f - 0.5f) * 40;
    float y = 1 + float((i * 13) % 8);
    pos = {x, y, -12.0f - float(i / 20) * 3.0f};
    vel = {0, 2, 22};
}

/// The scene through our layer: components on entities, stepped by the engine's frame loop.
struct OurWall {
    Scene scene;
    std::vector<Entity*> bodies;

    OurWall() {
        Scene::setCurrent(&scene);
        scene.clock().fixedDeltaTime = kStep;
        scene.system<PhysicsWorld>().setSleepingEnabled(false);
        scene.createEntity("ground")->add<PlaneCollider>();
        for (int i = 0; i < kColumns * kRows; ++i) {
            Entity* e = scene.createEntity("brick");
            e->transform().setPosition(brickAt(i));
            e->add<BoxCollider>()->size = kBrick;
            e->add<Rigidbody>();
            bodies.push_back(e);
        }
        for (int i = 0; i < kSpray; ++i) {
            Vec3 p, v;
            ballAt(i, p, v);
            Entity* e = scene.createEntity("ball");
            e->transform().setPosition(p);
            e->add<SphereCollider>()->radius = kBallRadius;
            auto* rb = e->add<Rigidbody>();
            rb->mass = kBallMass;
            rb->setVelocity(v);
            bodies.push_back(e);
        }
    }
    ~OurWall() { Scene::setCurrent(nullptr); }
    void step() { scene.runFrame(kStep); }
    Vec3 position(size_t i) const { return bodies[i]->transform().position(); }
};

/// The same scene straight on Bullet, with the settings our layer gives it (solver, margins, drag).
struct RawWall : RawBulletWorld {
    btBoxShape brick{btVector3(kBrick.x, kBrick.y, kBrick.z) * 0.5f};
    btSphereShape ball{kBallRadius};

    RawWall() {
        brick.setMargin(std::min(0.04f, 0.2f * 0.25f));
        for (int i = 0; i < kColumns * kRows; ++i)
            add(&brick, 1, brickAt(i), {});
        for (int i = 0; i < kSpray; ++i) {
            Vec3 p, v;
            ballAt(i, p, v);
            add(&ball, kBallMass, p, v);
        }
    }
    void add(btCollisionShape* shape, float mass, Vec3 p, Vec3 v) {
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = 0.6f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        body->setLinearVelocity(btVector3(v.x, v.y, v.z));
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    void step() {
        gDisableDeactivation = true;
        for (auto& b : bodies)
            b->setAngularVelocity(b->getAngularVelocity() * (1 / (1 + 0.05f * kStep)));
        world.stepSimulation(kStep, 0, kStep);
    }
    Vec3 position(size_t i) const {
        const btVector3& o = bodies[i]->getWorldTransform().getOrigin();
        return {o.x(), o.y(), o.z()};
    }
};

constexpr int kRounds = 3;

void report() {
    log::setQuiet(true);
    // Both worlds advance in lockstep, and each step keeps its best time over the rounds: the runs are
    // deterministic, so step i does the same work every round and only the machine's noise differs.
    StepTimes ours, raw;
    ours.ms.assign(kSteps, 1e30);
    raw.ms.assign(kSteps, 1e30);
    float apart = 0;
    for (int round = 0; round < kRounds; ++round) {
        OurWall a;
        RawWall b;
        for (size_t s = 0; s < size_t(kSteps); ++s) {
            ours.ms[s] = std::min(ours.ms[s], timeMs([&] { a.step(); }));
            raw.ms[s] = std::min(raw.ms[s], timeMs([&] { b.step(); }));
        }
        for (size_t i = 0; i < a.bodies.size(); ++i)
            apart = std::max(apart, distance(a.position(i), b.position(i)));
    }
    std::printf(
        "physics wall: %d bricks, %d-body spray, %d steps of %.4f s, sleeping off, best of %d rounds\n",
        kColumns * kRows, kSpray, kSteps, double(kStep), kRounds);
    // Zero means both ran the very same simulation, so the ratio is our layer's own cost.
    std::printf("  largest gap between the two runs' bodies: %.6f m\n", double(apart));
    std::printf("  our layer : mean %.3f ms  p95 %.3f ms\n", ours.mean(), ours.p95());
    std::printf("  raw Bullet: mean %.3f ms  p95 %.3f ms\n", raw.mean(), raw.p95());
    std::printf("  ratio     : mean %.3f  p95 %.3f  (goal: at most 1.10)\n", ours.mean() / raw.mean(),
                ours.p95() / raw.p95());
}

const bool kRegistered = addReport("physics_wall", report);

} // namespace
} // namespace destruct::bench
