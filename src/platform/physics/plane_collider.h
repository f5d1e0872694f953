// PlaneCollider: an endless flat ground through its entity, facing the entity's up axis. Static only.
#pragma once

#include "platform/physics/collider.h"

namespace destruct {

/// The cheapest ground there is: large flat floors should use it rather than a huge box.
class PlaneCollider : public Collider {
    DESTRUCT_COMPONENT(PlaneCollider)
  public:
    Vec3 center{}; ///< metres, entity-local point on the plane

    void visitFields(FieldVisitor& v) override;
    ShapeDesc describe() const override;
    bool matches(const ShapeDesc& built) const override;
};

} // namespace destruct
