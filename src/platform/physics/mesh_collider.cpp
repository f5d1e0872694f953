// MeshCollider fields and shape description; an empty mesh name borrows the entity's MeshFilter mesh.
#include "platform/physics/mesh_collider.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/field_value.h"

#include <cstring>

namespace destruct {

void MeshCollider::visitFields(FieldVisitor& v) {
    Collider::visitFields(v);
    v.field("mesh", mesh);
    v.field("convex", convex);
}

std::string MeshCollider::meshName() const {
    if (!mesh.empty()) return mesh;
    // The renderer's MeshFilter is read by its field so physics stays free of render headers.
    for (auto& c : entity().components()) {
        if (c->destroying() || std::strcmp(c->typeName(), "MeshFilter") != 0) continue;
        nlohmann::json value;
        if (getFieldJson(*c, "mesh", value, [](const Entity*) { return nlohmann::json(); }) &&
            value.is_string())
            return value.get<std::string>();
    }
    return {};
}

ShapeDesc MeshCollider::describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    d.mesh = meshName();
    d.convex = convex;
    return d;
}

bool MeshCollider::matches(const ShapeDesc& b) const {
    if (b.kind != ShapeDesc::Kind::Mesh || b.convex != convex) return false;
    return mesh.empty() ? b.mesh == meshName() : b.mesh == mesh;
}

DESTRUCT_REGISTER_COMPONENT(MeshCollider);

} // namespace destruct
