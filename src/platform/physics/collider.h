// Collider: the base of every physics shape component; static, part of a body, or a trigger volume.
#pragma once

#include "platform/physics/shape_desc.h"
#include "platform/scene/component.h"

namespace destruct {

class Rigidbody;
namespace physics {
struct ColliderRecord;
struct WorldState;
} // namespace physics

/// A shape on an entity. Under a Rigidbody (on its entity or a body-less descendant) it is part of that
/// body's compound shape; otherwise it is static and may still be moved by code. A trigger reports
/// overlaps instead of colliding. Field changes reach the physics world before its next step or query.
class Collider : public Component {
  public:
    bool isTrigger = false;

    void visitFields(FieldVisitor& v) override;
    void onEnable() override;
    void onDisable() override;

    /// The body this collider moves with (nearest enabled Rigidbody on its entity or above), or null.
    Rigidbody* attachedRigidbody() const;

    /// The shape the fields describe now.
    virtual ShapeDesc describe() const = 0;
    /// True while `built` still matches the fields (cheap; checked before every physics step).
    virtual bool matches(const ShapeDesc& built) const = 0;

  private:
    friend struct physics::WorldState;
    physics::ColliderRecord* record_ = nullptr;
};

} // namespace destruct
