// ProxyPairCache: removing bodies from a pile through each proxy's own pairs gives Bullet's result, bit for
// bit.
#include "platform/physics/internal/proxy_pair_cache.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace destruct::physics {
namespace {

/// A pile of boxes dropped in a heap onto a plane, with bodies taken out of the middle as it settles, on
/// either pair cache.
template <class Cache> struct Pile {
    // The order of these members matters: the broadphase is given the cache's address, and the
    // world those of the dispatcher, broadphase, solver and config. Each must be built before its
    // user, and reverse destruction takes the world down first.
    Cache cache;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase{&cache};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
    btCollisionObject ground;
    btBoxShape box{btVector3(0.25f, 0.25f, 0.25f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    Pile() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // The solver shuffles its constraints with a seed of its own that starts equal in both
        // piles. The shuffles therefore match only while contacts arrive in the same order, which
        // makes the final poses sensitive to the order of pairs.
        world.getSolverInfo().m_solverMode |= SOLVER_RANDMIZE_ORDER;
        ground.setCollisionShape(&groundShape);
        world.addCollisionObject(&ground);
        for (int i = 0; i < 120; ++i) {
            btTransform t = btTransform::getIdentity();
            // Layers of 5 by 5 boxes: box 37 gets x = 2 * 0.45, height 0.3 + 0.5 and z = 2 * 0.45.
            // The boxes are 0.5 wide but 0.45 apart, so neighbours overlap from the start and push
            // each other away.
            t.setOrigin(
                btVector3(float(i % 5) * 0.45f, 0.3f + 0.5f * float(i / 25), float(i / 5 % 5) * 0.45f));
            auto rb = std::make_unique<btRigidBody>(1.0f, nullptr, &box, btVector3(0.04f, 0.04f, 0.04f));
            rb->setWorldTransform(t);
            world.addRigidBody(rb.get());
            bodies.push_back(std::move(rb));
        }
    }
    // Bodies have to leave the world before the vector frees them; those run() took out already
    // are skipped.
    ~Pile() {
        for (auto& b : bodies)
            if (b->isInWorld()) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }

    void run() {
        for (int step = 0; step < 240; ++step) {
            // With zero sub-steps Bullet advances by exactly the time passed, so each call is one
            // step of 1/60 s.
            world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
            // Every tenth step a body from the middle of the pile leaves the world.
            if (step % 10 == 5) {
                // Steps 5, 15 and 25 pick bodies 35, 105 and 55. From step 125 on the same twelve
                // indexes come round again, which is why the check below is needed.
                btRigidBody* rb = bodies[size_t(step * 7 % 120)].get();
                if (rb->isInWorld()) world.removeRigidBody(rb);
            }
        }
    }

    // Seven floats per body, including bodies that have left the world, whose last pose still
    // counts in the comparison.
    std::vector<float> poses() const {
        std::vector<float> out;
        for (const auto& b : bodies) {
            const btTransform& t = b->getWorldTransform();
            for (int k = 0; k < 3; ++k)
                out.push_back(t.getOrigin()[k]);
            btQuaternion q = t.getRotation();
            for (int k = 0; k < 4; ++k)
                out.push_back(q[k]);
        }
        return out;
    }

    // Ids stand in for the proxies because pointers would differ between two piles. The order is
    // kept as the cache has it, since the order itself is compared.
    std::vector<std::pair<int, int>> pairArray() {
        std::vector<std::pair<int, int>> out;
        btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            out.push_back({pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId});
        return out;
    }
};

TEST(ProxyPairCache, RemovingBodiesFromAPileGivesBulletsOwnResult) {
    Pile<btHashedOverlappingPairCache> bullet;
    Pile<ProxyPairCache> ours;
    bullet.run();
    ours.run();
    std::vector<float> a = bullet.poses(), b = ours.poses();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing floats: even 0.0 against -0.0 would fail.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "the piles differ";
    EXPECT_EQ(bullet.pairArray(), ours.pairArray()) << "the pairs are not in Bullet's order";
    // Two empty pair lists would also be equal, so this makes sure there was something to compare.
    EXPECT_GT(ours.cache.getNumOverlappingPairs(), 100) << "the pile is a pile";
}

TEST(ProxyPairCache, EachProxyKnowsExactlyThePairsItIsIn) {
    Pile<ProxyPairCache> pile;
    pile.run();
    btBroadphasePairArray& pairs = pile.cache.getOverlappingPairArray();
    std::vector<btBroadphaseProxy*> proxies;
    for (auto& b : pile.bodies)
        if (b->isInWorld()) proxies.push_back(b->getBroadphaseHandle());
    proxies.push_back(pile.ground.getBroadphaseHandle());
    for (btBroadphaseProxy* p : proxies) {
        std::vector<btBroadphaseProxy*> expected;
        // A scan of the full pair array gives the expected partners, whichever side of the pair
        // the proxy is on.
        for (int i = 0; i < pairs.size(); ++i) {
            if (pairs[i].m_pProxy0 == p) expected.push_back(pairs[i].m_pProxy1);
            if (pairs[i].m_pProxy1 == p) expected.push_back(pairs[i].m_pProxy0);
        }
        std::vector<btBroadphaseProxy*> known = pile.cache.partnersOf(p);
        // Only membership is checked here, so both lists are sorted; a partner listed twice would
        // still show up as a difference.
        std::sort(expected.begin(), expected.end());
        std::sort(known.begin(), known.end());
        EXPECT_EQ(known, expected) << "proxy " << p->m_uniqueId;
    }
}

} // namespace
} // namespace destruct::physics
