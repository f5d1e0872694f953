// MeshCollider: a mesh from the MeshLibrary, as a convex hull (bodies) or its triangles (static only).
#pragma once

#include "platform/physics/collider.h"

#include <string>

namespace destruct {

class MeshCollider : public Collider {
    DESTRUCT_COMPONENT(MeshCollider)
  public:
    /// MeshLibrary name; empty takes the mesh of the entity's MeshFilter.
    std::string mesh;
    /// Convex hull (at most 100 vertices). Non-convex meshes collide by their triangles when static and
    /// fall back to the hull on bodies.
    bool convex = true;

    void visitFields(FieldVisitor& v) override;
    ShapeDesc describe() const override;
    bool matches(const ShapeDesc& built) const override;

  private:
    std::string meshName() const;
};

} // namespace destruct
