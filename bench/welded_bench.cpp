// Physics figures on welded stacks, partly asleep: our layer against raw Bullet on the same scene.
#include "bench_report.h"
#include "raw_bullet_world.h"

#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/ground_contacts.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/plane_collider.h"
#include "platform/physics/rigidbody.h"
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

constexpr float kStep = 1.0f / 60;
constexpr int kTowers = 16, kSide = 4, kStoreys = 6; // 16 towers of 96 welded 1 m cubes
constexpr int kPerTower = kSide * kSide * kStoreys;
constexpr int kKicked = 4; // towers kept awake by a push while the others sleep
// In steps: 240 at 1/60 s is 4 s of settling, then 4 s of measuring.
constexpr int kSettle = 240, kMeasured = 240;

// Cube 130 is tower 1, k = 34, storey 2, cell 2, so it stands at (10, 2.5, 0). Centres are 1 m
// apart, so 1 m cubes just touch, and towers 8 m apart leave 4 m gaps that keep them separate
// islands.
Vec3 cubeAt(int i) {
    int tower = i / kPerTower, k = i % kPerTower;
    int storey = k / (kSide * kSide), cell = k % (kSide * kSide);
    return {float(tower % 4) * 8 + float(cell % kSide), 0.5f + float(storey),
            float(tower / 4) * 8 + float(cell / kSide)};
}

/// Each cube welds to its neighbour above, right and behind: one weld per touching pair.
template <class F> void forEachWeld(F&& weld) {
    // The bounds checks stop welds from wrapping into the next row, storey or tower. A tower gets
    // 72 to the right, 72 behind and 80 above, 224 in total, or 3,584 for 16 towers. The second
    // index is always the larger one.
    for (int i = 0; i < kTowers * kPerTower; ++i) {
        int k = i % kPerTower, cell = k % (kSide * kSide);
        if (cell % kSide + 1 < kSide) weld(i, i + 1);
        if (cell / kSide + 1 < kSide) weld(i, i + kSide);
        if (k / (kSide * kSide) + 1 < kStoreys) weld(i, i + kSide * kSide);
    }
}

// True every 20 steps, a third of a second, for cubes 80 to 95 of towers 0 to 3. That is shorter
// than the 1 s of rest set in RawTowers::step, so a kicked tower does not get to doze off between
// pushes.
bool kicked(int i, int step) {
    return i / kPerTower < kKicked && step % 20 == 0 && i % kPerTower >= kPerTower - kSide * kSide;
}
constexpr float kKick = 0.8f; // m/s sideways on a kicked tower's top storey: it sways but holds

struct OurTowers {
    Scene scene;
    std::vector<Rigidbody*> bodies;
    OurTowers() {
        Scene::setCurrent(&scene);
        // The same value step() hands to runFrame, to match the single step the raw world takes.
        scene.clock().fixedDeltaTime = kStep;
        scene.createEntity("ground")->add<PlaneCollider>();
        for (int i = 0; i < kTowers * kPerTower; ++i) {
            Entity* e = scene.createEntity("cube");
            e->transform().setPosition(cubeAt(i));
            e->add<BoxCollider>();
            bodies.push_back(e->add<Rigidbody>());
        }
        // A second pass, because each weld points at a cube with a higher index, which must exist
        // by then.
        forEachWeld([&](int a, int b) {
            auto* j = bodies[size_t(a)]->entity().add<FixedJoint>();
            j->connectedBody = bodies[size_t(b)];
            // Welded neighbours still collide; the raw side gets the same from the `false` given
            // to addConstraint.
            j->enableCollision = true;
        });
    }
    ~OurTowers() { Scene::setCurrent(nullptr); }
    void step(int n) {
        for (size_t i = 0; i < bodies.size(); ++i)
            if (kicked(int(i), n)) bodies[i]->setVelocity({kKick, 0, 0});
        scene.runFrame(kStep);
    }
};

struct RawTowers : RawBulletWorld {
    btBoxShape cube{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btFixedConstraint>> welds;

    RawTowers() {
        cube.setMargin(0.04f);
        btVector3 inertia;
        cube.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kTowers * kPerTower; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &cube, inertia);
            info.m_friction = 0.6f;
            auto body = std::make_unique<btRigidBody>(info);
            Vec3 p = cubeAt(i);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // The constructor filled both transforms from the default start pose, so both have to
            // be moved.
            body->setInterpolationWorldTransform(body->getWorldTransform());
            body->setSleepingThresholds(0.6f, 1.2f);
            // Added once placed, since Bullet computes the body's bounding box on insertion.
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        forEachWeld([&](int a, int b) {
            btRigidBody &ra = *bodies[size_t(a)], &rb = *bodies[size_t(b)];
            // Cube a's pose seen from cube b, so both frames meet at a's centre and the weld
            // starts without error. With b 1 m to the right of a, the origin is (-1, 0, 0).
            btTransform frameB = rb.getWorldTransform().inverse() * ra.getWorldTransform();
            auto c = std::make_unique<btFixedConstraint>(ra, rb, btTransform::getIdentity(), frameB);
            // Three times the 6 iterations the world uses.
            c->setOverrideNumSolverIterations(18);
            world.addConstraint(c.get(), false);
            welds.push_back(std::move(c));
        });
    }
    // Runs before the base destructor, so the welds leave the world while the bodies they refer to
    // are still in it.
    ~RawTowers() {
        for (auto& c : welds)
            world.removeConstraint(c.get());
    }
    void step(int n) {
        // Bullet keeps these three as process-wide globals, and the wall bench turns deactivation
        // off, so they are set again before each step.
        gDisableDeactivation = false;
        gDeactivationTime = 1;
        gContactBreakingThreshold = 0.02f;
        for (size_t i = 0; i < bodies.size(); ++i)
            if (kicked(int(i), n)) {
                // Bullet does not move a sleeping body, so it is woken before it gets its
                // velocity.
                bodies[i]->activate(true);
                bodies[i]->setLinearVelocity(btVector3(kKick, 0, 0));
            }
        // Zero substeps makes Bullet advance by exactly the time given, with no accumulator or
        // interpolation.
        world.stepSimulation(kStep, 0, kStep);
    }
};

void report() {
    log::setQuiet(true);
    OurTowers ours;
    RawTowers raw;
    // Settled in lockstep until the untouched towers sleep, then measured side by side, step by step.
    for (int n = 0; n < kSettle; ++n) {
        ours.step(n);
        raw.step(n);
    }
    StepTimes a, b;
    // n carries on from the settling loop, so the kicks keep their rhythm; both worlds must get
    // the same n to stay comparable.
    for (int n = kSettle; n < kSettle + kMeasured; ++n) {
        a.ms.push_back(timeMs([&] { ours.step(n); }));
        b.ms.push_back(timeMs([&] { raw.step(n); }));
    }
    PhysicsWorld& w = ours.scene.system<PhysicsWorld>();
    int rawAsleep = 0;
    // With just the four kicked towers awake this comes to 12 * 96 = 1,152.
    for (auto& body : raw.bodies)
        rawAsleep += body->isActive() ? 0 : 1;
    std::printf("welded towers: %d cubes, %zu welds, %d towers kept awake, load %.1f\n", kTowers * kPerTower,
                raw.welds.size(), kKicked, loadAverage());
    std::printf("  our layer : mean %.3f ms  p95 %.3f ms  (%d asleep)\n", a.mean(), a.p95(),
                w.sleepingBodyCount());
    std::printf("  raw Bullet: mean %.3f ms  p95 %.3f ms  (%d asleep)\n", b.mean(), b.p95(), rawAsleep);
    std::printf("  ratio     : mean %.3f  p95 %.3f  (goal: at most 1.10)\n", a.mean() / b.mean(),
                a.p95() / b.p95());
}

const bool kRegistered = addReport("physics_welded", report);

} // namespace
} // namespace destruct::bench
