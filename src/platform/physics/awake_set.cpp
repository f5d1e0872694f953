// AwakeSet: notes each solved island's bodies and joints as Bullet hands them to the solver.
#include "platform/physics/internal/awake_set.h"

#include "platform/physics/internal/world_state.h"

namespace destruct::physics {

// Collects the bodies and joints solved in one sub-step. begin() must run before the solving()
// calls of each sub-step, as the new number is what tells fresh entries from old stamps.
void AwakeSet::begin() {
    ++subStep;
    bodies.clear();
    woken.clear();
    joints.clear();
}

void AwakeSet::solving(btCollisionObject** islandBodies, int bodyCount, btTypedConstraint** islandJoints,
                       int jointCount) {
    for (int i = 0; i < bodyCount; ++i) {
        auto* ref = static_cast<ObjectRef*>(islandBodies[i]->getUserPointer());
        if (!ref || ref->kind != ObjectKind::Body) continue;
        if (ref->awakeIn == subStep) continue;
        // Counts as woken after at least two missed sub-steps: last solved in 4, a body is woken
        // in 7 but not in 6.
        if (ref->awakeIn + 3 <= subStep) woken.push_back(ref->body);
        ref->awakeIn = subStep;
        bodies.push_back(ref->body);
    }
    for (int i = 0; i < jointCount; ++i)
        joints.push_back(static_cast<JointRecord*>(islandJoints[i]->getUserConstraintPtr()));
}

} // namespace destruct::physics
