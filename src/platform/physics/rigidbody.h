// Rigidbody: makes its entity (and its body-less descendants' colliders) a simulated body.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

namespace physics {
struct BodyRecord;
struct WorldState;
} // namespace physics

/// Force: mass-dependent over the next step; Acceleration: mass-independent over the next step;
/// Impulse: mass-dependent at once; VelocityChange: mass-independent at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// The push of a radial explosion on a body at `bodyPosition`: force * (1 - x / radius) along the
/// direction from the centre lowered by `upwardsModifier`, x the distance from that lowered centre;
/// zero at or beyond the radius.
Vec3 explosionPush(float force, Vec3 centre, float radius, float upwardsModifier, Vec3 bodyPosition);

class Rigidbody : public Component {
    DESTRUCT_COMPONENT(Rigidbody)
  public:
    static constexpr int kNoInterpolation = 0, kInterpolate = 1;
    static constexpr int kDiscrete = 0, kContinuous = 1, kContinuousDynamic = 2;

    float mass = 1;            ///< kg (at least 1e-4)
    float drag = 0;            ///< per second: velocity shrinks by 1 / (1 + drag * dt) each step
    float angularDrag = 0.05f; ///< per second, likewise for the angular velocity
    bool useGravity = true;
    bool isKinematic = false; ///< moved by its transform only; pushes dynamic bodies it meets
    int interpolation = kNoInterpolation;
    int collisionDetection = kDiscrete; ///< both continuous modes sweep fast bodies against everything
    int solverIterations = 6;           ///< solver passes for the joints on this body

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    /// m/s in world space.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// rad/s in world space.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    /// Newtons (Force), m/s^2 (Acceleration), N s (Impulse) or m/s (VelocityChange), at the centre of mass.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// N m, rad/s^2, N m s or rad/s about world axes.
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// As addTorque, about the body's own axes.
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Applies explosionPush(force, centre, radius, upwardsModifier, body position) in `mode`.
    void addExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void wakeUp();

  private:
    friend struct physics::WorldState;
    physics::BodyRecord* record_ = nullptr;
    // Held while the body is not in a physics world (inactive entity, or between worlds).
    Vec3 velocity_{};
    Vec3 angularVelocity_{};
};

} // namespace destruct
