// BoxCollider fields and shape description.
#include "platform/physics/box_collider.h"

#include "platform/scene/component_registry.h"

namespace destruct {

// Lists the box's fields for visitors and copies center and size into a ShapeDesc, against which
// matches() later detects edits. A new shape field belongs in all three methods.
void BoxCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("center", center);
    v.field("size", size);
}

ShapeDesc BoxCollider::describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = center;
    d.size = size;
    return d;
}

// Compares exactly, so the smallest edit counts.
bool BoxCollider::matches(const ShapeDesc& b) const {
    return b.kind == ShapeDesc::Kind::Box && b.center == center && b.size == size;
}

DESTRUCT_REGISTER_COMPONENT(BoxCollider);

} // namespace destruct
