// Tornado: spin-up and wind-down, the fade-out, the random block breaks and the spiral pull.
#include "explosions/tornado.h"

#include "destruction/destructer.h"
#include "platform/core/random.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Runs a tornado from two routines and a per-frame update. RadiusTo drives the capsule's radius
// and, with it, Power, while CoolDown waits for the duration, lowers the particle rates and
// destroys the entity. Trigger events keep the list of bodies inside, and update pushes those
// bodies before it moves the tornado. The list, Power and the centre in myX and myZ are the state
// these parts share.
DESTRUCT_REGISTER_COMPONENT(Tornado);

namespace {

constexpr float kRadiusStep = 0.25f;
constexpr float kStepSeconds = 0.1f;
constexpr float kFadeSeconds = 0.15f;
// Maps stand on world height 10, so the spiral is measured from there.
constexpr float kBaseHeight = 10;
constexpr float kLimbShare = 0.13f;

ParticleSystem* systemOf(Entity* e) {
    return e ? e->get<ParticleSystem>() : nullptr;
}

void lowerRate(const Ref<ParticleSystem>& p, float by) {
    if (ParticleSystem* s = p.get()) s->emissionRate -= by;
}

} // namespace

void Tornado::visitFields(FieldVisitor& v) {
    v.field("moveSpeed", moveSpeed);
    v.field("duration", duration);
    v.field("radius", radius);
    v.field("ps", ps);
    v.field("ps2", ps2);
    v.field("subPS", subPS);
    v.field("Power", Power);
    v.field("sideForceMult", sideForceMult);
    v.field("stPower", stPower);
    v.field("Col", Col);
    v.field("_objects", _objects);
    v.field("myX", myX);
    v.field("myZ", myZ);
}

void Tornado::awake() {
    stPower = Power;
    Power = 10;
    auto* capsule = entity().get<CapsuleCollider>();
    if (!capsule) {
        capsule = entity().add<CapsuleCollider>();
        capsule->isTrigger = true;
    }
    Col = capsule;
    capsule->radius = 1;
    // RadiusTo reads stPower and Col, so both are set before it starts.
    startRoutine(RadiusTo(0, radius));
    Transform& t = transform();
    Entity* funnel = t.child(0);
    ps = systemOf(funnel);
    ps2 = systemOf(funnel ? funnel->transform().child(0) : nullptr);
    // Order and count matter: CoolDown indexes entries 0 and 1 and lowers them at different rates.
    subPS = {systemOf(t.child(1)), systemOf(t.child(2))};
    startRoutine(CoolDown());
}

Routine Tornado::RadiusTo(float, float To) {
    // Pull follows the capsule's share of its full size; a full size of 0 or less never grows.
    auto share = [&](float r) { return To > 0 ? r / To : 1.0f; };
    // Ends only when the radius equals To exactly. From 1 to 8 in steps of 0.25 takes 28 steps,
    // about 2.8 s; at radius 4 the pull is half of stPower.
    while (Col && Col->radius != To) {
        Col->radius = moveTowards(Col->radius, To, kRadiusStep);
        Power = stPower * share(Col->radius);
        co_await waitSeconds(kStepSeconds);
    }
    co_await waitSeconds(duration - 2.25f);
    while (Col && Col->radius != 1) {
        Col->radius = moveTowards(Col->radius, 1, kRadiusStep);
        Power = stPower * share(Col->radius);
        sideForceMult = moveTowards(sideForceMult, 2.5f, 0.5f);
        co_await waitSeconds(kStepSeconds);
    }
}

Routine Tornado::CoolDown() {
    co_await waitSeconds(duration);
    for (;;) {
        // The main funnel alone decides the end: at a rate of 10 it takes 20 steps of 0.5, about 3
        // s. Without a funnel the entity goes as soon as the duration is over.
        if (!ps || ps->emissionRate <= 0) {
            scene()->destroy(&entity());
            co_return;
        }
        lowerRate(subPS[0], 4);
        lowerRate(subPS[1], 7);
        lowerRate(ps, 0.5f);
        lowerRate(ps2, 0.7f);
        co_await waitSeconds(kFadeSeconds);
    }
}

void Tornado::update() {
    PushObjects();
    float dt = clock().deltaTime;
    Random& rnd = Random::global();
    float u1 = rnd.range(0.75f, 1.25f);
    float u2 = rnd.range(0.75f, 1.25f);
    float sway = 2 * std::sin(static_cast<float>(clock().time)) * u1;
    transform().translate(Vec3{sway, 0, moveSpeed * u2} * dt, Space::Self);
}

void Tornado::PushObjects() {
    // Drops entries whose entity is gone, because the loop below uses the pointers without a null
    // check.
    std::erase_if(_objects, [](const Ref<Entity>& r) { return !r; });
    Vec3 here = transform().position();
    myX = here.x;
    myZ = here.z;
    for (size_t i = 0; i < _objects.size(); ++i) {
        Entity* e = _objects[i].get();
        Vec3 f = calculatedForce(e->transform().position(), static_cast<int>(i));
        if (e->get<CharacterJoint>()) f *= kLimbShare;
        // VelocityChange ignores mass, so light and heavy bodies gain the same speed. A Power of
        // 100 scales the pull by 2.5.
        if (auto* body = e->get<Rigidbody>()) body->addForce(f * (Power / 40), ForceMode::VelocityChange);
    }
}

Vec3 Tornado::calculatedForce(Vec3 p, int i) const {
    float h = p.y - kBaseHeight;
    // The angle turns 0.4 rad per metre of height and 0.1 rad per list entry, which spreads bodies
    // at one height around the spiral.
    float theta = static_cast<float>(i) / 10 + 0.4f * h;
    float dx = p.x - myX, dz = p.z - myZ;
    // The double root is the square root of the horizontal distance: 4 m gives a factor of 0.5.
    // The clamp keeps the factor between 0.1 and 1.25 and avoids a division by zero at the centre.
    float c = 1 / clamp(std::sqrt(std::sqrt(dx * dx + dz * dz)), 0.8f, 10);
    // Holds for heights from 6 to 20 and for -1 or lower; near the ground lift is stronger, 11 at
    // height 0.
    float lift = 5;
    if (h > -1 && h < 6)
        lift = 11 - h;
    else if (h > 20 && h <= 24)
        lift = 4.5f;
    else if (h > 24)
        lift = 4;
    float k = 3.5f * clock().deltaTime * c;
    return Vec3{h / 12 * std::cos(theta) + myX - p.x, lift / 5, h / 12 * std::sin(theta) + myZ - p.z} * k;
}

void Tornado::onTriggerEnter(Collider& other) {
    Entity& e = other.entity();
    if (auto* block = e.get<Destructer>()) {
        float draw = Random::global().range(0.0f, 100.0f);
        float chance = e.transform().position().y < 11 ? 26.0f : 13.0f;
        // A broken block returns here and never enters the list; one that survives the draw is
        // listed like other bodies.
        if (draw <= chance) {
            block->Dead();
            return;
        }
    }
    if (other.attachedRigidbody()) _objects.emplace_back(&e);
}

void Tornado::onTriggerExit(Collider& other) {
    if (!other.attachedRigidbody()) return;
    Entity* e = &other.entity();
    // Removes one entry only, so an entity that entered with two colliders stays listed until both
    // have left.
    auto it =
        std::find_if(_objects.begin(), _objects.end(), [&](const Ref<Entity>& r) { return r.get() == e; });
    if (it != _objects.end()) _objects.erase(it);
}

} // namespace destruct
