// AwakeSet: notes each solved island's bodies and joints as Bullet hands them to the solver.
#include "platform/physics/awake_set.h"

#include "platform/physics/world_state.h"

namespace destruct::physics {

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
        BodyRecord& b = *ref->body;
        if (b.awakeIn == subStep) continue;
        if (b.awakeIn + 3 <= subStep) woken.push_back(&b);
        b.awakeIn = subStep;
        bodies.push_back(&b);
    }
    for (int i = 0; i < jointCount; ++i)
        joints.push_back(static_cast<JointRecord*>(islandJoints[i]->getUserConstraintPtr()));
}

} // namespace destruct::physics
