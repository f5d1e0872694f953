// CapsuleCollider: a capsule along one local axis; the height runs end to end, caps included.
#pragma once

#include "platform/physics/collider.h"

namespace destruct {

class CapsuleCollider : public Collider {
    DESTRUCT_COMPONENT(CapsuleCollider)
  public:
    Vec3 center{};       ///< metres, entity-local
    float radius = 0.5f; ///< metres before scale
    float height = 2.0f; ///< metres end to end before scale (never shorter than two radii)
    int direction = 1;   ///< axis: 0 x, 1 y, 2 z

    void visitFields(FieldVisitor& v) override;
    ShapeDesc describe() const override;
    bool matches(const ShapeDesc& built) const override;
};

} // namespace destruct
