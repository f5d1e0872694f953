// SphereCollider: a sphere in its entity's space (scaled by the largest scale component).
#pragma once

#include "platform/physics/collider.h"

namespace destruct {

class SphereCollider : public Collider {
    DESTRUCT_COMPONENT(SphereCollider)
  public:
    Vec3 center{};       ///< metres, entity-local
    float radius = 0.5f; ///< metres before the entity's scale

    void visitFields(FieldVisitor& v) override;
    ShapeDesc describe() const override;
    bool matches(const ShapeDesc& built) const override;
};

} // namespace destruct
