// IslandWorld: solving each island's joints from one sorted pass gives Bullet's own result, bit for bit.
#include "platform/physics/internal/island_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace destruct::physics {
namespace {

/// Many small islands (welded chains of boxes falling onto a plane, some asleep, some linked to the world)
/// on either kind of world.
template <class World> struct Chains {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Takes pointers to the members above, which therefore have to be declared before it so that
    // they are built first and destroyed last.
    World world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btCollisionObject ground;
    btBoxShape box{btVector3(0.25f, 0.25f, 0.25f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    Chains() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // The solver shuffles its constraints with its own pseudo-random sequence. Equal results
        // then require that both worlds hand it the same constraints in the same groups and order,
        // which makes the comparison much stricter.
        world.getSolverInfo().m_solverMode |= SOLVER_RANDMIZE_ORDER;
        ground.setCollisionShape(&groundShape);
        world.addCollisionObject(&ground);
        btVector3 inertia;
        box.calculateLocalInertia(1, inertia);
        // Forty chains of four boxes in rows of eight. A chain is about 2 m long but its neighbour
        // starts 1.5 m further on, so the heights cycle through 0.3, 1.3 and 2.3 to keep them
        // apart at first. Chain 9, for example, starts at x = 1.5, y = 0.3, z = 1.5.
        for (int chain = 0; chain < 40; ++chain) {
            for (int k = 0; k < 4; ++k) {
                btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
                auto b = std::make_unique<btRigidBody>(info);
                float x = float(chain % 8) * 1.5f, z = float(chain / 8) * 1.5f;
                b->setWorldTransform(btTransform(btQuaternion(0.1f * float(chain), 0, 0),
                                                 btVector3(x + 0.5f * float(k), 0.3f + float(chain % 3), z)));
                // Every fifth chain starts asleep as a whole, so the island pass meets sleeping
                // islands from the first step.
                if (chain % 5 == 0) b->forceActivationState(ISLAND_SLEEPING);
                world.addRigidBody(b.get());
                if (k > 0) {
                    btRigidBody& prev = *bodies.back();
                    // The pose of the new box as seen from the previous one. With identity on the
                    // other side the weld starts without error and keeps the boxes as they were
                    // placed.
                    btTransform frame = prev.getWorldTransform().inverse() * b->getWorldTransform();
                    joints.push_back(
                        std::make_unique<btFixedConstraint>(prev, *b, frame, btTransform::getIdentity()));
                    // The flag switches off collisions between the two linked boxes. It is set for
                    // even chains, so odd ones have contacts and joints acting on the same pair.
                    world.addConstraint(joints.back().get(), chain % 2 == 0);
                } else if (chain % 7 == 0) {
                    // A joint with one body, pinned to the world at the middle of the box's top
                    // face. Its island has to be found from that single body.
                    joints.push_back(std::make_unique<btPoint2PointConstraint>(*b, btVector3(0, 0.25f, 0)));
                    world.addConstraint(joints.back().get());
                }
                bodies.push_back(std::move(b));
            }
        }
    }
    ~Chains() {
        // Joints point at bodies, and the world points at both, so the joints leave first. The
        // owning vectors are declared after the world and are destroyed before it, which is why
        // everything must be taken out here.
        for (auto& j : joints)
            world.removeConstraint(j.get());
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
};

TEST(IslandWorld, SolvesEveryIslandExactlyAsBulletDoes) {
    // With 1, Bullet solves each island on its own; with a larger number it gathers small islands
    // until the batch is big enough. The two take different paths through the island code and can
    // shuffle differently.
    for (int batch : {1, 128}) {
        Chains<btDiscreteDynamicsWorld> bullet;
        Chains<IslandWorld> ours;
        bullet.world.getSolverInfo().m_minimumSolverBatchSize = batch;
        ours.world.getSolverInfo().m_minimumSolverBatchSize = batch;
        for (int step = 0; step < 150; ++step) {
            // Zero substeps makes Bullet advance by exactly the given time in one step, with no
            // remainder carried over. 150 steps are 2.5 s.
            bullet.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
            ours.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
        }
        int asleep = 0;
        for (size_t i = 0; i < bullet.bodies.size(); ++i) {
            const btTransform &a = bullet.bodies[i]->getWorldTransform(),
                              &b = ours.bodies[i]->getWorldTransform();
            // Stops at the first difference, since one body that deviates soon disturbs those it
            // touches.
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "body " << i << ", batch " << batch;
            asleep += bullet.bodies[i]->getActivationState() == ISLAND_SLEEPING;
        }
        EXPECT_GT(asleep, 0) << "some islands sleep, so not every island is solved";
        // Some bodies must still be awake at the end, or the run would mostly compare chains at
        // rest.
        EXPECT_LT(asleep, int(bullet.bodies.size()));
    }
}

} // namespace
} // namespace destruct::physics
