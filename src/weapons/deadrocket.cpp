// Deadrocket: the kinematic slide, its timed release and the early release on the terrain.
#include "weapons/deadrocket.h"

#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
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
constexpr float kSkin = 0.25f;      // m the slide looks past its centre: about a projectile's half thickness

/// Whether a static collider (the terrain, a ground, a fixed prop) lies within `reach` along `dir`.
bool staticAhead(Scene& scene, Vec3 from, Vec3 dir, float reach) {
    for (const RaycastHit& hit : scene.system<PhysicsWorld>().raycastAll(from, dir, reach))
        if (!hit.rigidbody) return true;
    return false;
}
} // namespace

void Deadrocket::start() {
    startRoutine(Example());
}

void Deadrocket::update() {
    float slide = clock().deltaTime * kSlideSpeed;
    // A kinematic body meets static colliders without any contact, so the slide looks ahead for the
    // ground itself; without this a projectile launched near the ground slides under the terrain.
    if (staticAhead(*scene(), transform().position(), -transform().up(), slide + kSkin)) return release();
    transform().translate(Vec3::down() * slide, Space::Self);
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
