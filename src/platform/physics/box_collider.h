// BoxCollider: an axis-aligned box in its entity's space.
#pragma once

#include "platform/physics/collider.h"

namespace destruct {

class BoxCollider : public Collider {
    DESTRUCT_COMPONENT(BoxCollider)
  public:
    Vec3 center{};      ///< metres, entity-local
    Vec3 size{1, 1, 1}; ///< metres, edge lengths before the entity's scale

    void visitFields(FieldVisitor& v) override;
    ShapeDesc describe() const override;
    bool matches(const ShapeDesc& built) const override;
};

} // namespace destruct
