// CharacterJoint: limb limits and what it asks of the physics world.
#include "platform/physics/character_joint.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Exposes the joint's axes and limits to visitors and copies them into a JointDesc, after the base
// class has visited its own fields.
void CharacterJoint::visitFields(FieldVisitor& v) {
    Joint::visitFields(v);
    v.field("axis", axis);
    v.field("swingAxis", swingAxis);
    v.field("lowTwistLimit", lowTwistLimit);
    v.field("highTwistLimit", highTwistLimit);
    v.field("swing1Limit", swing1Limit);
    v.field("swing2Limit", swing2Limit);
}

// Limits are passed on in degrees and axes as entered, neither normalized nor checked; anchor and
// enableCollision come from the Joint base.
JointDesc CharacterJoint::describe() const {
    JointDesc d;
    d.kind = JointDesc::Kind::Character;
    d.anchor = anchor;
    d.enableCollision = enableCollision;
    d.axis = axis;
    d.swingAxis = swingAxis;
    d.lowTwistLimit = lowTwistLimit;
    d.highTwistLimit = highTwistLimit;
    d.swing1Limit = swing1Limit;
    d.swing2Limit = swing2Limit;
    return d;
}

DESTRUCT_REGISTER_COMPONENT(CharacterJoint);

} // namespace destruct
