// A bare Bullet world on a plane, set up as our physics layer sets up its own, for side-by-side runs.
#pragma once

#include "platform/physics/ground_contacts.h"

#include <btBulletDynamicsCommon.h>
#include <memory>
#include <vector>

namespace destruct::bench {

/// The solver, margins, friction and ground contacts our layer gives its world; scenes add their bodies.
struct RawBulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawBulletWorld() {
        physics::useGroundContacts(dispatcher);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 6;
        world.getSolverInfo().m_solverMode =
            SOLVER_SIMD | SOLVER_USE_WARMSTARTING | SOLVER_USE_2_FRICTION_DIRECTIONS |
            SOLVER_ENABLE_FRICTION_DIRECTION_CACHING | SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION |
            SOLVER_RANDMIZE_ORDER;
        ground.setCollisionShape(&groundShape);
        ground.setFriction(0.6f);
        ground.forceActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&ground);
    }
    ~RawBulletWorld() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    RawBulletWorld(const RawBulletWorld&) = delete;
    RawBulletWorld& operator=(const RawBulletWorld&) = delete;
};

} // namespace destruct::bench
