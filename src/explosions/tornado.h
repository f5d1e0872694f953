// Tornado: a wandering capsule trigger that spins up, breaks blocks at random and pulls bodies into a spiral.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

#include <vector>

namespace destruct {

class CapsuleCollider;
class ParticleSystem;

/// Expects child 0 with the main funnel (and its own child with the second funnel), children 1 and 2
/// with the ground effects, and a trigger capsule on the entity itself.
class Tornado : public Component {
    DESTRUCT_COMPONENT(Tornado)
  public:
    float moveSpeed = 0; ///< m/s along the tornado's own facing
    float duration = 10; ///< game seconds before the fade-out starts
    float radius = 8;    ///< full capsule radius, metres
    Ref<ParticleSystem> ps;
    Ref<ParticleSystem> ps2;
    std::vector<Ref<ParticleSystem>> subPS = std::vector<Ref<ParticleSystem>>(2);
    float Power = 100; ///< current pull strength
    float sideForceMult = 1.25f;
    float stPower = 0; ///< full pull strength
    Ref<CapsuleCollider> Col;
    std::vector<Ref<Entity>> _objects; ///< body entities inside, once per entering collider
    float myX = 0;
    float myZ = 0;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Grows the capsule to `To` in steps of 0.25 every 0.1 s, holds it, and shrinks it back to 1.
    Routine RadiusTo(float delay, float To);
    /// After `duration`, fades the particle effects out and then removes the tornado.
    Routine CoolDown();
    /// Pulls every listed body once.
    void PushObjects();
    /// The pull on a body at `objPos` that is entry `i` of the list.
    Vec3 calculatedForce(Vec3 objPos, int i) const;
};

} // namespace destruct
