// RunOrderSolver: the solver's passes over joint, contact and friction rows, shuffled run by run.
#include "platform/physics/internal/run_order_solver.h"

#include <algorithm>
#include <utility>

namespace destruct::physics {

namespace {

/// Cuts a row pool into runs of consecutive rows that `same` says belong together.
template <class Same> void cutRuns(const btConstraintArray& pool, Same same, auto& runs) {
    runs.clear();
    for (int i = 0; i < pool.size();) {
        int j = i + 1;
        while (j < pool.size() && same(pool[i], pool[j]))
            ++j;
        runs.push_back({i, j - i, pool[i].m_overrideNumSolverIterations});
        i = j;
    }
}

bool sameJoint(const btSolverConstraint& a, const btSolverConstraint& b) {
    return a.m_originalContactPoint == b.m_originalContactPoint;
}

bool samePair(const btSolverConstraint& a, const btSolverConstraint& b) {
    return a.m_solverBodyIdA == b.m_solverBodyIdA && a.m_solverBodyIdB == b.m_solverBodyIdB;
}

} // namespace

bool RunOrderSolver::handles(const btContactSolverInfo& info) {
    return (info.m_solverMode & SOLVER_RANDMIZE_ORDER) &&
           !(info.m_solverMode & SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS);
}

btScalar RunOrderSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                      btPersistentManifold** manifolds, int numManifolds,
                                                      btTypedConstraint** constraints, int numConstraints,
                                                      const btContactSolverInfo& info,
                                                      btIDebugDraw* debugDrawer) {
    btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    cutRuns(m_tmpSolverNonContactConstraintPool, sameJoint, jointRuns_);
    cutRuns(m_tmpSolverContactConstraintPool, samePair, contactRuns_);
    cutRuns(m_tmpSolverContactFrictionConstraintPool, samePair, frictionRuns_);
    return r;
}

int RunOrderSolver::below(int n) {
    // Bullet's own generator calls into its library and divides for every draw; a draw per row and pass
    // showed in the solver's time.
    seed_ = seed_ * 1664525u + 1013904223u;
    return int((uint64_t(seed_) * uint64_t(n)) >> 32);
}

void RunOrderSolver::shuffle(std::vector<Run>& runs) {
    for (int j = 0; j < int(runs.size()); ++j)
        std::swap(runs[size_t(j)], runs[size_t(below(j + 1))]);
}

const std::vector<int>& RunOrderSolver::shuffledRows(const Run& run) {
    // A run's rows sit together in memory, so their order costs nothing to shuffle; a fixed order within a
    // body pair's contacts tips a tall stack the same way every pass.
    rows_.resize(size_t(run.count));
    for (int j = 0; j < run.count; ++j) {
        int k = below(j + 1);
        rows_[size_t(j)] = rows_[size_t(k)];
        rows_[size_t(k)] = run.first + j;
    }
    return rows_;
}

btScalar RunOrderSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                              btPersistentManifold** manifolds, int numManifolds,
                                              btTypedConstraint** constraints, int numConstraints,
                                              const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    if (!handles(info))
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies,
                                                                         manifolds, numManifolds, constraints,
                                                                         numConstraints, info, debugDrawer);
    // Our joints are all solved through their rows; none uses Bullet's obsolete per-joint solve.
    btScalar residual = solveJoints(iteration);
    if (iteration < info.m_numIterations) {
        shuffle(contactRuns_);
        shuffle(frictionRuns_);
        residual = std::max(residual, solveContacts());
        residual = std::max(residual, solveFriction());
        residual = std::max(residual, solveRollingFriction());
    }
    return residual;
}

btScalar RunOrderSolver::solveRow(const btSolverConstraint& row) {
    btScalar r = resolveSingleConstraintRowGeneric(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                                   m_tmpSolverBodyPool[row.m_solverBodyIdB], row);
    return r * r;
}

btScalar RunOrderSolver::solveFrictionRow(btSolverConstraint& row, btScalar limit) {
    row.m_lowerLimit = -limit;
    row.m_upperLimit = limit;
    return solveRow(row);
}

btScalar RunOrderSolver::solveJoints(int iteration) {
    shuffle(jointRuns_);
    btScalar residual = 0;
    for (const Run& run : jointRuns_)
        for (int k = run.first; k < run.first + run.count; ++k)
            residual = std::max(residual, solveRow(m_tmpSolverNonContactConstraintPool[k]));
    // A joint that has had all its passes is not looked at again in this solve.
    std::erase_if(jointRuns_, [&](const Run& run) { return run.passes <= iteration + 1; });
    return residual;
}

btScalar RunOrderSolver::solveContacts() {
    btScalar residual = 0;
    for (const Run& run : contactRuns_)
        for (int k : shuffledRows(run)) {
            const btSolverConstraint& row = m_tmpSolverContactConstraintPool[k];
            btScalar r = resolveSingleConstraintRowLowerLimit(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                                              m_tmpSolverBodyPool[row.m_solverBodyIdB], row);
            residual = std::max(residual, r * r);
        }
    return residual;
}

btScalar RunOrderSolver::solveFriction() {
    btScalar residual = 0;
    for (const Run& run : frictionRuns_)
        for (int k : shuffledRows(run)) {
            btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[k];
            btScalar push = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
            if (push > 0) residual = std::max(residual, solveFrictionRow(row, row.m_friction * push));
        }
    return residual;
}

btScalar RunOrderSolver::solveRollingFriction() {
    // Bullet solves these in their own order too; there are few (rolling balls).
    btScalar residual = 0;
    for (int k = 0; k < m_tmpSolverContactRollingFrictionConstraintPool.size(); ++k) {
        btSolverConstraint& row = m_tmpSolverContactRollingFrictionConstraintPool[k];
        btScalar push = m_tmpSolverContactConstraintPool[row.m_frictionIndex].m_appliedImpulse;
        if (push > 0)
            residual =
                std::max(residual, solveFrictionRow(row, std::min(row.m_friction * push, row.m_friction)));
    }
    return residual;
}

} // namespace destruct::physics
