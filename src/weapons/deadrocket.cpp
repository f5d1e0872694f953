// Deadrocket: the kinematic slide, its timed release and the early release on the terrain.
#include "weapons/deadrocket.h"

#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Deadrocket);

namespace {
constexpr float kSlideSpeed = 20;   // m/s along the projectile's own down axis
constexpr double kSlideTime = 0.06; // game seconds
constexpr float kPush = 200;        // N along the forward axis, over one physics step
} // namespace

void Deadrocket::start() {
    startRoutine(Example());
}

void Deadrocket::update() {
    transform().translate(Vec3::down() * (clock().deltaTime * kSlideSpeed), Space::Self);
}

Routine Deadrocket::Example() {
    co_await waitSeconds(kSlideTime);
    if (auto* body = entity().get<Rigidbody>()) {
        body->isKinematic = false;
        body->addForce(transform().forward() * kPush, ForceMode::Force);
    }
    scene()->destroy(this);
}

void Deadrocket::release() {
    if (auto* body = entity().get<Rigidbody>()) body->isKinematic = false;
    scene()->destroy(this);
}

void Deadrocket::onCollisionEnter(const Collision& c) {
    if (!destroying() && c.entity && c.entity->tag() == "Terrain") release();
}

} // namespace destruct
