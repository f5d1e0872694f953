// IslandWorld: Bullet's dynamics world, handing each awake island its joints without a search.
#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace destruct::physics {

/// Told of every island Bullet solves, as it solves it: its bodies and its joints.
struct IslandWatch {
    virtual ~IslandWatch() = default;
    virtual void solving(btCollisionObject** bodies, int bodyCount, btTypedConstraint** joints,
                         int jointCount) = 0;
};

/// Bullet's own island step finds an island's joints by scanning every joint in the world, so its cost
/// grows with islands times joints: a heap of welded fragments spent a third of its step there. This
/// world sorts the joints by island as Bullet does, notes where each island's run starts, and then
/// solves the very same groups in the same order, so the simulation is unchanged, bit for bit.
class IslandWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    /// Null (at first): nobody is told.
    void setWatch(IslandWatch* watch) { watch_ = watch; }

  protected:
    void solveConstraints(btContactSolverInfo& info) override;

  private:
    struct TaggedJoint {
        int island;
        btTypedConstraint* joint;
    };

    IslandWatch* watch_ = nullptr;
    btAlignedObjectArray<TaggedJoint> tagged_;
};

} // namespace destruct::physics
