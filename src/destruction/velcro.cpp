// Velcro: the short window in which a placed charge welds itself to what it lands on.
#include "destruction/velcro.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Velcro);

namespace {
constexpr float kStickWindow = 0.05f;
constexpr float kHold = 45;
constexpr float kStickyBudget = 24;
} // namespace

void Velcro::visitFields(FieldVisitor& v) {
    v.field("rb", rb);
}

void Velcro::awake() {
    auto* box = entity().get<BoxCollider>();
    if (!box || !setChargeBudget || !setChargeBudget(entity(), kStickyBudget)) {
        scene()->destroy(this);
        return;
    }
    auto* body = entity().get<Rigidbody>();
    if (!body) body = entity().add<Rigidbody>();
    rb = body;
    body->interpolation = Rigidbody::kInterpolate;
    box->setEnabled(true);
}

void Velcro::start() {
    startRoutine(giveUp());
}

Routine Velcro::giveUp() {
    co_await waitSeconds(kStickWindow);
    scene()->destroy(this);
}

void Velcro::onCollisionEnter(const Collision& c) {
    // Removal waits for the end of the frame; later contacts of the same frame must not stick again.
    if (destroying() || !c.rigidbody) return;
    auto* joint = entity().add<FixedJoint>();
    joint->connectedBody = c.rigidbody;
    joint->breakForce = kHold;
    joint->breakTorque = kHold;
    scene()->destroy(this);
}

} // namespace destruct
