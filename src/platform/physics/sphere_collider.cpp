// SphereCollider fields and shape description.
#include "platform/physics/sphere_collider.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Describes a sphere for the physics world from two editable fields. matches compares exactly
// those values with an earlier description, so a field added to describe has to be added there as
// well.
void SphereCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("center", center);
    v.field("radius", radius);
}

ShapeDesc SphereCollider::describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
}

bool SphereCollider::matches(const ShapeDesc& b) const {
    return b.kind == ShapeDesc::Kind::Sphere && b.center == center && b.radius == radius;
}

DESTRUCT_REGISTER_COMPONENT(SphereCollider);

} // namespace destruct
