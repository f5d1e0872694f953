// Ragdoll: limb stiffening and pinning the figure to what it stands on.
#include "destruction/ragdoll.h"

#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

// Adds breakable fixed joints to a figure once, at start. The stick flag picks the path: DownStick
// joins the root to a body below it, otherwise CheckTransform walks down from each child of the
// root. Both paths end in weld, with their own hold.
DESTRUCT_REGISTER_COMPONENT(Ragdoll);

namespace {
constexpr float kLimbHold = 20;
constexpr float kPinHold = 150;

void weld(Entity& e, Rigidbody* to, float hold) {
    auto* joint = e.add<FixedJoint>();
    joint->connectedBody = to;
    joint->breakForce = hold;
    joint->breakTorque = hold;
}
} // namespace

void Ragdoll::visitFields(FieldVisitor& v) {
    v.field("stick", stick);
}

void Ragdoll::start() {
    if (stick) {
        DownStick();
        return;
    }
    // Index order over a copy: stiffening adds components, never children, but stay safe.
    auto children = transform().children();
    for (Entity* child : children)
        CheckTransform(*child);
}

void Ragdoll::DownStick() {
    auto colliders = entity().getAll<Collider>();
    // The ray passes down to the root's own position, so the root's colliders could be hit before
    // the ground; they stay off until the cast is done.
    for (Collider* c : colliders)
        c->setEnabled(false);
    // A root at y = 5 casts from y = 6 down to y = 5, so a surface lower than the root is not
    // found.
    Vec3 from = transform().position() + Vec3::up();
    auto hit = scene()->system<PhysicsWorld>().raycast(from, Vec3::down(), 1);
    if (hit && hit->entity)
        if (auto* body = hit->entity->get<Rigidbody>()) weld(entity(), body, kPinHold);
    for (Collider* c : colliders)
        c->setEnabled(true);
}

void Ragdoll::CheckTransform(Entity& tr) {
    auto* limb = tr.get<CharacterJoint>();
    if (limb && tr.get<Rigidbody>()) weld(tr, limb->connectedBody.get(), kLimbHold);
    auto children = tr.transform().children();
    for (Entity* child : children)
        CheckTransform(*child);
}

} // namespace destruct
