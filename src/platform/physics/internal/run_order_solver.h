// RunOrderSolver: Bullet's sequential impulse solver, shuffling whole joints and manifolds, not rows.
#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <cstdint>
#include <vector>

namespace destruct::physics {

/// Bullet shuffles every solver row on its own each pass, so each row it solves is a cache miss in a pool
/// of several megabytes, and it reads every joint row every pass even after the joint's own passes are
/// done: a collapsing skyscraper spent most of its solver time waiting on memory. This solver keeps the
/// random order (a fixed one biases tall stacks into a lean) but shuffles runs: the rows of one joint,
/// or the contact or friction rows of one pair of bodies, are solved together, in an order shuffled
/// within the run, and a joint leaves the list once it has had its passes. Every row is solved in the same
/// passes as in Bullet's own solver, with the same row functions; only the order within a pass differs.
class RunOrderSolver : public btSequentialImpulseConstraintSolver {
  protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds,
                                  btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;

  private:
    /// Consecutive rows of one joint (all with the same passes) or of one pair of bodies.
    struct Run {
        int first;
        int count;
        int passes; ///< a joint's own passes; contacts and friction take the world's
    };

    static bool handles(const btContactSolverInfo& info);
    int below(int n);
    void shuffle(std::vector<Run>& runs);
    const std::vector<int>& shuffledRows(const Run& run);
    /// Solves one row with Bullet's row function; its squared change, as Bullet sums residuals.
    btScalar solveRow(const btSolverConstraint& row);
    /// A friction row held within plus or minus `limit`.
    btScalar solveFrictionRow(btSolverConstraint& row, btScalar limit);
    btScalar solveJoints(int iteration);
    btScalar solveContacts();
    btScalar solveFriction();
    btScalar solveRollingFriction();

    std::vector<Run> jointRuns_;
    std::vector<Run> contactRuns_;
    std::vector<Run> frictionRuns_;
    std::vector<int> rows_;
    uint32_t seed_ = 0;
};

} // namespace destruct::physics
