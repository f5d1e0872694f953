// Joint: the base of the constraints between a body and another body (or the world), with break limits.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

#include <limits>

namespace destruct {

class Rigidbody;
namespace physics {
struct JointRecord;
struct WorldState;
} // namespace physics

/// What a joint asks of the physics world; a change rebuilds the constraint at the current poses.
struct JointDesc {
    enum class Kind { Fixed, Character };
    Kind kind = Kind::Fixed;
    Vec3 anchor{};
    bool enableCollision = false;
    Vec3 axis{1, 0, 0};
    Vec3 swingAxis{0, 1, 0};
    float lowTwistLimit = 0, highTwistLimit = 0, swing1Limit = 0, swing2Limit = 0; ///< degrees
    bool operator==(const JointDesc&) const = default;
};

/// Sits on an entity with a Rigidbody. It holds the poses the bodies have when it first connects them.
/// When the load passes breakForce (N) or breakTorque (N m) in a step, the joint is removed and every
/// component of its entity hears onJointBreak with the force (or torque) that broke it. When the
/// connected body goes away, the joint is removed without a break. A fixed joint and the connected
/// body's fixed joint back to this one are solved as one constraint: each takes half its load against
/// its own limits, and the whole load once the other has broken.
class Joint : public Component {
  public:
    static constexpr float kUnbreakable = std::numeric_limits<float>::infinity();

    Ref<Rigidbody> connectedBody; ///< null: held to the world
    float breakForce = kUnbreakable;
    float breakTorque = kUnbreakable;
    Vec3 anchor{};                ///< entity-local point where the joint holds (and where torque is taken)
    bool enableCollision = false; ///< the two bodies still collide with each other

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    virtual JointDesc describe() const = 0;
    /// True while the constraint acts (both bodies are in the physics world).
    bool isConnected() const;

  private:
    friend struct physics::WorldState;
    physics::JointRecord* record_ = nullptr;
};

} // namespace destruct
