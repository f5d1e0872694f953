// Collider: registration with the physics world, and the body it moves with.
#include "platform/physics/collider.h"

#include "platform/physics/internal/world_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace destruct {

// Adds the collider to its physics world when enabled and removes it when disabled, doing nothing
// if no world is returned.
void Collider::visitFields(FieldVisitor& v) {
    v.field("isTrigger", isTrigger);
}

void Collider::onEnable() {
    if (auto* w = physics::WorldState::of(*this, true)) w->addCollider(*this);
}

void Collider::onDisable() {
    if (auto* w = physics::WorldState::of(*this, false)) w->removeCollider(*this);
}

// Starts at the collider's own entity and climbs. A disabled body does not end the search, so one
// higher up can still be found.
Rigidbody* Collider::attachedRigidbody() const {
    for (Entity* e = &entity(); e; e = e->transform().parent())
        if (Rigidbody* rb = e->get<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

} // namespace destruct
