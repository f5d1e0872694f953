// CapsuleCollider fields and shape description.
#include "platform/physics/capsule_collider.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Exposes the capsule's fields to visitors and describes them as a ShapeDesc, which matches()
// compares with the current values. A shape field left out of matches() could change without being
// noticed.
void CapsuleCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("center", center);
    v.field("radius", radius);
    v.field("height", height);
    v.field("direction", direction);
}

ShapeDesc CapsuleCollider::describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    return d;
}

// The kind is tested first; the numbers then compare exactly, with no tolerance.
bool CapsuleCollider::matches(const ShapeDesc& b) const {
    return b.kind == ShapeDesc::Kind::Capsule && b.center == center && b.radius == radius &&
           b.height == height && b.direction == direction;
}

DESTRUCT_REGISTER_COMPONENT(CapsuleCollider);

} // namespace destruct
