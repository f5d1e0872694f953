// ParticleSystem emission and simulation, and the scene's particle world that steps them each frame.
#include "platform/render/particle_system.h"

#include "platform/core/random.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Emits, moves and retires particles for each enabled system. Enabling a ParticleSystem lists it
// in the scene's ParticleWorld and disabling takes it out, as the world holds plain pointers.
// ParticleWorld::render steps the listed systems by the frame's delta time and totals their
// particles for addStats. Within a step, old particles move and expire before new ones are
// emitted, so a new particle first moves in the next step.
DESTRUCT_REGISTER_COMPONENT(ParticleSystem);

namespace {

Vec3 randomDirection(Random& rnd) {
    // Rejection sampling keeps the directions uniform over the sphere.
    for (;;) {
        Vec3 d{rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f)};
        float l2 = d.sqrLength();
        // The lower bound avoids dividing by a length near zero. About half the points of the cube
        // fall inside the sphere, so two tries are usual.
        if (l2 > 1e-4f && l2 <= 1) return d / std::sqrt(l2);
    }
}

Color mix(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

} // namespace

void CurveKey::visitFields(FieldVisitor& v) {
    v.field("time", time);
    v.field("value", value);
}

// Expects keys in ascending time and holds the end values outside them; no keys give 1, which
// leaves the multiplier alone in charge. Keys (0, 1) and (1, 0) give 0.75 at 0.25. Two keys at the
// same time make a step, with the first one's value at that very moment.
float ParticleCurve::evaluate(float t) const {
    if (keys.empty()) return 1;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const CurveKey& a = keys[i - 1];
        const CurveKey& b = keys[i];
        if (t <= b.time) {
            float span = b.time - a.time;
            return span > 0 ? lerp(a.value, b.value, (t - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}

void ParticleCurve::visitFields(FieldVisitor& v) {
    v.field("keys", keys);
}

void SizeOverLifetime::visitFields(FieldVisitor& v) {
    v.field("enabled", enabled);
    v.field("curve", curve);
    v.field("multiplier", multiplier);
}

void ParticleSystem::visitFields(FieldVisitor& v) {
    v.field("startSize", startSize);
    v.field("startLifetime", startLifetime);
    v.field("startSpeed", startSpeed);
    v.field("startColor", startColor);
    v.field("endColor", endColor);
    v.field("emissionRate", emissionRate);
    v.field("emitting", emitting);
    v.field("shapeRadius", shapeRadius);
    v.field("gravityModifier", gravityModifier);
    v.field("maxParticles", maxParticles);
    v.field("sizeOverLifetime", sizeOverLifetime);
}

void ParticleSystem::onEnable() {
    if (Scene* s = scene()) s->system<ParticleWorld>().add(this);
}

void ParticleSystem::onDisable() {
    if (Scene* s = scene())
        if (auto* world = s->findSystem<ParticleWorld>()) world->remove(this);
}

void ParticleSystem::emitOne(Vec3 origin, float scale) {
    // Particles only show: drawing from the simulation's generator would shift every later draw of it
    // by when the frames that emit them fall (a step's events told a few frames late, say).
    static Random& rnd = Random::stream("particles");
    Vec3 dir = randomDirection(rnd);
    Particle p;
    // The offset lies along the flight direction, so a burst opens outwards from the origin.
    p.position = origin + dir * (shapeRadius * scale * rnd.value());
    p.velocity = dir * (startSpeed * scale);
    p.startSize = startSize * scale;
    // Sized as at age 0, because the particle can be drawn before its first simulate().
    p.size =
        p.startSize *
        (sizeOverLifetime.enabled ? sizeOverLifetime.curve.evaluate(0) * sizeOverLifetime.multiplier : 1);
    p.color = startColor;
    // Keeps age / lifetime finite when the designer's lifetime is 0.
    p.lifetime = std::max(startLifetime, 1e-4f);
    particles_.push_back(p);
}

void ParticleSystem::emit(int count) {
    Vec3 origin = transform().position();
    // Effects are sized by scaling their entity; the particles follow that scale.
    float scale = transform().lossyScale().x;
    // Particles over the limit are dropped, not postponed: with 90 live and a maximum of 100,
    // emit(30) adds 10.
    for (int i = 0; i < count && particleCount() < maxParticles; ++i)
        emitOne(origin, scale);
}

void ParticleSystem::simulate(float dt) {
    Vec3 fall{0, -kEarthGravity * gravityModifier * dt, 0};
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so this step's fall already counts in this step's
        // move.
        p.velocity += fall;
        p.position += p.velocity * dt;
        float life = clamp01(p.age / p.lifetime);
        float sized = sizeOverLifetime.enabled
                          ? sizeOverLifetime.curve.evaluate(life) * sizeOverLifetime.multiplier
                          : 1;
        // Worked out from startSize each time; scaling the current size would compound the curve
        // from step to step.
        p.size = p.startSize * sized;
        p.color = mix(startColor, endColor, life);
    }
    // Expired particles go before the emission below, which frees their places under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!emitting || emissionRate <= 0) {
        // Without the reset, a leftover fraction would carry over to when emission starts again.
        emitCarry_ = 0;
        return;
    }
    // Carries the fraction between frames so that the rate holds at any frame rate: at 30 a second
    // and steps of 0.05 s, the first step reaches 1.5 and emits 1, the next reaches 2 and emits 2.
    emitCarry_ += emissionRate * dt;
    int whole = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(whole);
    emit(whole);
}

void ParticleSystem::clear() {
    particles_.clear();
    emitCarry_ = 0;
}

void ParticleWorld::add(ParticleSystem* p) {
    // A system listed twice would be simulated twice a frame.
    if (std::find(systems_.begin(), systems_.end(), p) == systems_.end()) systems_.push_back(p);
}

void ParticleWorld::remove(ParticleSystem* p) {
    std::erase(systems_, p);
}

void ParticleWorld::render(Scene& scene) {
    float dt = scene.clock().deltaTime;
    liveParticles_ = 0;
    for (ParticleSystem* p : systems_) {
        p->simulate(dt);
        // Counted after the step, so it includes new particles and leaves out expired ones.
        liveParticles_ += p->particles().size();
    }
}

void ParticleWorld::addStats(std::map<std::string, double>& stats) const {
    stats["particles"] = static_cast<double>(liveParticles_);
}

} // namespace destruct
