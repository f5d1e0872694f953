// HeightFieldCollider fields, samples and shape description.
#include "platform/physics/height_field_collider.h"

#include "platform/scene/component_registry.h"

namespace destruct {

void HeightFieldCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("size", size);
}

void HeightFieldCollider::setHeights(int resolution, std::vector<float> samples) {
    auto grid = std::make_shared<HeightGrid>();
    grid->resolution = resolution;
    grid->samples = std::move(samples);
    // A new grid each time: the shape built from the old one keeps reading it until it is rebuilt.
    heights_ = std::move(grid);
}

ShapeDesc HeightFieldCollider::describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::HeightField;
    d.size = size;
    d.heights = heights_;
    return d;
}

bool HeightFieldCollider::matches(const ShapeDesc& b) const {
    return b.kind == ShapeDesc::Kind::HeightField && b.size == size && b.heights == heights_;
}

DESTRUCT_REGISTER_COMPONENT(HeightFieldCollider);

} // namespace destruct
