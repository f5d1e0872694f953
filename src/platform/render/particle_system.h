// ParticleSystem: a simple world-space emitter (bursts and a steady rate) and its per-scene simulation.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"

#include <vector>

namespace destruct {

/// One point of a curve: `value` at normalised `time` 0..1.
struct CurveKey {
    float time = 0;
    float value = 1;
    void visitFields(FieldVisitor& v);
};

/// A piecewise-linear curve over 0..1; empty means 1 everywhere.
struct ParticleCurve {
    std::vector<CurveKey> keys;
    /// The value at `t` (clamped to the first and last keys).
    float evaluate(float t) const;
    void visitFields(FieldVisitor& v);
};

/// Size of each particle over its life: startSize * curve(age / lifetime) * multiplier while enabled.
struct SizeOverLifetime {
    bool enabled = false;
    ParticleCurve curve;
    float multiplier = 1;
    void visitFields(FieldVisitor& v);
};

/// One live particle, in world space. Read by the renderer; valid until the next simulation step.
struct Particle {
    Vec3 position;
    Vec3 velocity; ///< m/s
    float startSize = 1;
    float size = 1;     ///< metres, after size over lifetime
    Color color;        ///< startColor blended to endColor over the particle's life
    float age = 0;      ///< game seconds since emission
    float lifetime = 1; ///< game seconds
};

class ParticleSystem : public Component {
    DESTRUCT_COMPONENT(ParticleSystem)
  public:
    float startSize = 1;     ///< metres
    float startLifetime = 5; ///< game seconds
    float startSpeed = 5;    ///< m/s, outward from the emitter (random directions)
    Color startColor;
    Color endColor{1, 1, 1, 0};
    float emissionRate = 10;   ///< particles per game second while emitting; 0 or less emits none
    bool emitting = true;      ///< the steady rate runs (bursts through emit() always work)
    float shapeRadius = 0;     ///< metres: particles start inside this sphere around the emitter
    float gravityModifier = 0; ///< multiple of (0, -9.81, 0) acting on each particle
    int maxParticles = 1000;   ///< emission stops while this many are alive
    SizeOverLifetime sizeOverLifetime;

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    /// Emits `count` particles at once (a burst), up to maxParticles.
    void emit(int count);
    /// Moves, ages and sizes the particles by `dt` game seconds and runs the steady emission.
    void simulate(float dt);
    /// Removes every live particle.
    void clear();
    /// Live particles; valid until the next simulate/emit/clear call.
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

  private:
    void emitOne(Vec3 origin, float scale);
    std::vector<Particle> particles_;
    float emitCarry_ = 0; // fraction of a particle the steady rate still owes
};

/// The scene's active particle systems, simulated once per frame (render phase) in game time, so the
/// picture drawn after the frame shows them where they are now. Made on first use.
class ParticleWorld : public SceneSystem {
  public:
    explicit ParticleWorld(Scene&) {}
    void render(Scene& scene) override;
    void addStats(std::map<std::string, double>& stats) const override;

    /// Systems in the order they were enabled; valid until the next enable or disable.
    const std::vector<ParticleSystem*>& systems() const { return systems_; }
    void add(ParticleSystem* p);
    void remove(ParticleSystem* p);

  private:
    std::vector<ParticleSystem*> systems_;
    size_t liveParticles_ = 0;
};

} // namespace destruct
