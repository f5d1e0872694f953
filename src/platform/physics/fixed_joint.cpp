// FixedJoint: what it asks of the physics world.
#include "platform/physics/fixed_joint.h"

#include "platform/scene/component_registry.h"

namespace destruct {

JointDesc FixedJoint::describe() const {
    JointDesc d;
    d.kind = JointDesc::Kind::Fixed;
    d.anchor = anchor;
    d.enableCollision = enableCollision;
    return d;
}

DESTRUCT_REGISTER_COMPONENT(FixedJoint);

} // namespace destruct
