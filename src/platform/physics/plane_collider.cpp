// PlaneCollider fields and shape description.
#include "platform/physics/plane_collider.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Stores the plane's centre after the base collider's fields and describes it as a shape for
// comparison with a built one.
void PlaneCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("center", center);
}

ShapeDesc PlaneCollider::describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Plane;
    d.center = center;
    return d;
}

bool PlaneCollider::matches(const ShapeDesc& b) const {
    // Must cover whatever describe() sets, or edits would go unnoticed.
    return b.kind == ShapeDesc::Kind::Plane && b.center == center;
}

DESTRUCT_REGISTER_COMPONENT(PlaneCollider);

} // namespace destruct
