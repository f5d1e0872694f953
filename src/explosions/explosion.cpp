// Explosion volume: set-up by debris level, growth, frame pacing, and the radial push.
#include "explosions/explosion.h"

#include "destruction/destructer.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "settings/debris_level.h"
#include "settings/scenesettings.h"

#include <algorithm>
#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(Explosion);

namespace {

constexpr float kStartRadius = 0.1f;
constexpr float kUpwardsModifier = 0.1f;
// A volume with no growth time is full size at once and gains strength as with the usual 0.1 s unit,
// instead of dividing by zero into an endless push.
constexpr float kFallbackGrowthTime = 0.1f;

} // namespace

void Explosion::visitFields(FieldVisitor& v) {
    v.field("listID", listID);
    v.field("Hit", Hit);
    v.field("distance", distance);
    v.field("duration", duration);
    v.field("maxRadTime", maxRadTime);
    v.field("forceDisableTD", forceDisableTD);
    v.field("radius", radius);
    v.field("startTime", startTime);
    v.field("objcts", objcts);
    v.field("_objects", _objects);
    v.field("collider", collider);
    v.field("force", force);
    v.field("additDeltaTime", additDeltaTime);
}

void Explosion::awake() {
    entity().setLayer(kLayer);
    auto* sphere = entity().get<SphereCollider>();
    if (!sphere) {
        sphere = entity().add<SphereCollider>();
        sphere->isTrigger = true;
    }
    collider = sphere;
    sphere->radius = kStartRadius;
    int level = debris_level::current();
    if (!debris_level::blocksBreak(level))
        Hit *= 4;
    else if (level >= 2)
        distance *= 0.8f;
    else
        Hit *= 1.4f;
    startTime = static_cast<float>(clock().time);
    if (scenesettings* ss = scenesettings::SS.get()) ss->ImpactStarted();
}

void Explosion::update() {
    if (over) return;
    const Clock& c = clock();
    float elapsed = static_cast<float>(c.time) - startTime;
    if (elapsed >= duration) {
        // Gone after this frame's push, which may wait for the physics step in flight.
        over = true;
        scene()->system<PhysicsWorld>().afterStep([self = Ref<Explosion>(this)] {
            if (Explosion* e = self.get()) e->scene()->destroy(&e->entity());
        });
    }
    float frame = c.deltaTime;
    if (frame + additDeltaTime < 0.135f * std::sqrt(c.fixedDeltaTime)) {
        additDeltaTime += frame;
        return;
    }
    float t = elapsed / (maxRadTime > 0 ? maxRadTime : kFallbackGrowthTime);
    float growth = maxRadTime > 0 ? clamp01(2.4f * t) : 1.0f;
    radius = lerp(kStartRadius, distance, growth);
    float k = clamp(std::sqrt((frame + additDeltaTime) * 50), 0, 3);
    force = std::sqrt(std::max(t, 0.0f)) * Hit * 0.35f * k;
    if (collider) collider->radius = radius;
    additDeltaTime = 0;
    PushObjects();
}

void Explosion::onTriggerEnter(Collider& other) {
    Entity& e = other.entity();
    if (auto* block = e.get<Destructer>()) {
        if (debris_level::blocksBreak(debris_level::current())) block->Dead();
        return;
    }
    if (other.attachedRigidbody() && e.layer() != kLayer) _objects.emplace_back(&e);
}

void Explosion::onTriggerExit(Collider& other) {
    Entity& e = other.entity();
    if (!other.attachedRigidbody() || e.layer() == kLayer) return;
    auto it =
        std::find_if(_objects.begin(), _objects.end(), [&](const Ref<Entity>& r) { return r.get() == &e; });
    if (it != _objects.end()) _objects.erase(it);
}

void Explosion::PushObjects() {
    // The bodies as the physics step in flight leaves them, and those its trigger told of by then: the
    // push each frame makes without sub-steps spread over frames.
    scene()->system<PhysicsWorld>().afterStep(
        [self = Ref<Explosion>(this), centre = transform().position(), f = force, r = radius] {
            if (Explosion* e = self.get()) e->pushNow(centre, f, r);
        });
}

void Explosion::pushNow(Vec3 centre, float force, float radius) {
    for (size_t i = 0; i < _objects.size();) {
        Entity* e = _objects[i].get();
        if (!e) {
            _objects.erase(_objects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (auto* body = e->get<Rigidbody>())
            body->addExplosionForce(force, centre, radius, kUpwardsModifier, ForceMode::VelocityChange);
        ++i;
    }
}

} // namespace destruct
