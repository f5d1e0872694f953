// AwakeSet: the bodies and joints of the islands Bullet solved in the sub-step just taken.
#pragma once

#include "platform/physics/internal/island_world.h"

#include <cstdint>
#include <vector>

namespace destruct::physics {

struct BodyRecord;
struct JointRecord;

/// Bullet solves only awake islands; the rest of the world is asleep and unchanged. Per-sub-step work
/// (contact scanning, joint loads) walks these lists instead of every body and joint, and each body
/// carries the last sub-step it was solved in (`ObjectRef::awakeIn`, beside what the scan reads anyway), so a
/// wake or a sleep moves it in or out without anything being rebuilt.
struct AwakeSet : IslandWatch {
    uint64_t subStep = 0;             ///< the sub-step being taken, counted from 1
    std::vector<BodyRecord*> bodies;  ///< solved in it
    std::vector<BodyRecord*> woken;   ///< of those, the ones that slept through the two sub-steps before
    std::vector<JointRecord*> joints; ///< solved in it, by island

    /// Before each Bullet step.
    void begin();
    void solving(btCollisionObject** islandBodies, int bodyCount, btTypedConstraint** islandJoints,
                 int jointCount) override;
};

} // namespace destruct::physics
