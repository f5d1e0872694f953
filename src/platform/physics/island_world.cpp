// IslandWorld: one pass over the island-sorted joints, then Bullet's batched solve of awake islands.
#include "platform/physics/internal/island_world.h"

namespace destruct::physics {
namespace {

/// The island a joint belongs to, as Bullet reckons it: body A's, or body B's when A is static.
int islandOf(const btTypedConstraint* c) {
    int a = c->getRigidBodyA().getIslandTag();
    return a >= 0 ? a : c->getRigidBodyB().getIslandTag();
}

/// Gathers awake islands into batches of at least the solver's minimum batch size, as Bullet does.
struct BatchingCallback : btSimulationIslandManager::IslandCallback {
    btConstraintSolver& solver;
    btContactSolverInfo& info;
    btIDebugDraw* draw;
    btDispatcher* dispatcher;
    IslandWatch* watch;
    btTypedConstraint** all;
    int allCount;
    const std::vector<std::pair<int, int>>& runs;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> joints;

    BatchingCallback(btConstraintSolver& s, btContactSolverInfo& i, btIDebugDraw* d, btDispatcher* disp,
                     IslandWatch* w, btTypedConstraint** a, int n, const std::vector<std::pair<int, int>>& r)
        : solver(s), info(i), draw(d), dispatcher(disp), watch(w), all(a), allCount(n), runs(r) {}

    void processIsland(btCollisionObject** islandBodies, int numBodies,
                       btPersistentManifold** islandManifolds, int numManifolds, int islandId) override {
        if (islandId < 0) {
            if (watch) watch->solving(islandBodies, numBodies, all, allCount);
            solver.solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, all, allCount, info,
                              draw, dispatcher);
            return;
        }
        auto [start, count] = size_t(islandId) < runs.size() ? runs[size_t(islandId)] : std::pair{0, 0};
        btTypedConstraint** first = count > 0 ? all + start : nullptr;
        if (watch) watch->solving(islandBodies, numBodies, first, count);
        if (info.m_minimumSolverBatchSize <= 1) {
            solver.solveGroup(islandBodies, numBodies, islandManifolds, numManifolds, first, count, info,
                              draw, dispatcher);
            return;
        }
        for (int i = 0; i < numBodies; ++i)
            bodies.push_back(islandBodies[i]);
        for (int i = 0; i < numManifolds; ++i)
            manifolds.push_back(islandManifolds[i]);
        for (int i = 0; i < count; ++i)
            joints.push_back(first[i]);
        if (joints.size() + manifolds.size() > info.m_minimumSolverBatchSize) flush();
    }

    void flush() {
        solver.solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(),
                          manifolds.size() ? &manifolds[0] : nullptr, manifolds.size(),
                          joints.size() ? &joints[0] : nullptr, joints.size(), info, draw, dispatcher);
        bodies.resize(0);
        manifolds.resize(0);
        joints.resize(0);
    }
};

} // namespace

void IslandWorld::solveConstraints(btContactSolverInfo& info) {
    int n = getNumConstraints();
    // Bullet sorts the joints by island, reading both bodies' island tags at every comparison. The same
    // sort over the joints paired with their islands, read once, makes the same comparisons and the same
    // swaps, so the order comes out the same, without a walk to two bodies per comparison.
    tagged_.resize(n);
    for (int i = 0; i < n; ++i)
        tagged_[i] = {islandOf(m_constraints[i]), m_constraints[i]};
    tagged_.quickSort([](const TaggedJoint& l, const TaggedJoint& r) { return l.island < r.island; });
    m_sortedConstraints.resize(n);
    for (int i = 0; i < n; ++i)
        m_sortedConstraints[i] = tagged_[i].joint;
    // Sorted by island, each island's joints form one run.
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < n; ++i) {
        int island = tagged_[i].island;
        if (island < 0) continue;
        if (size_t(island) >= runs.size()) runs.resize(size_t(island) + 1, {0, 0});
        if (runs[size_t(island)].second++ == 0) runs[size_t(island)].first = i;
    }
    btTypedConstraint** sorted = n ? &m_sortedConstraints[0] : nullptr;
    BatchingCallback callback(*m_constraintSolver, info, getDebugDrawer(), getDispatcher(), watch_, sorted, n,
                              runs);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &callback);
    callback.flush();
    m_constraintSolver->allSolved(info, m_debugDrawer);
}

} // namespace destruct::physics
