// Joint: designer fields and registration with the physics world.
#include "platform/physics/joint.h"

#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"

namespace destruct {

void Joint::visitFields(FieldVisitor& v) {
    v.field("connectedBody", connectedBody);
    v.field("breakForce", breakForce);
    v.field("breakTorque", breakTorque);
    v.field("anchor", anchor);
    v.field("enableCollision", enableCollision);
}

// Passing true creates the scene's physics world if there is none yet; without a scene the joint
// stays unregistered.
void Joint::onEnable() {
    if (auto* w = physics::WorldState::of(*this, true)) w->addJoint(*this);
}

// Passing false avoids creating a world just to leave it.
void Joint::onDisable() {
    if (auto* w = physics::WorldState::of(*this, false)) w->removeJoint(*this);
}

bool Joint::isConnected() const {
    // A weld inside a chunk, or held by the link between two, acts through that chunk or link.
    return record_ && (record_->constraint || record_->carrier || record_->absorbedIn || record_->linkedBy);
}

} // namespace destruct
