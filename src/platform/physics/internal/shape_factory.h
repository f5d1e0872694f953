// ShapeFactory: engine shapes for collider descriptions; hulls and triangle meshes cached by mesh name.
#pragma once

#include "platform/physics/shape_desc.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class btCollisionShape;

namespace destruct::physics {

/// A built shape and what it needs to stay valid.
struct BuiltShape {
    BuiltShape();
    BuiltShape(BuiltShape&&) noexcept;
    BuiltShape& operator=(BuiltShape&&) noexcept;
    ~BuiltShape();

    /// Null when the description cannot be built. Shared by every collider that asks for the same shape
    /// at the same scale, and never changed once built.
    std::shared_ptr<btCollisionShape> shape;
    Vec3 offset{};                    ///< shape origin in the collider entity's frame, metres
    std::shared_ptr<const void> keep; ///< data the shape reads (triangles, heights)
};

class ShapeFactory {
  public:
    ShapeFactory();
    ~ShapeFactory();
    ShapeFactory(const ShapeFactory&) = delete;
    ShapeFactory& operator=(const ShapeFactory&) = delete;

    /// The shape for `desc` at the entity's lossy `scale`. `forBody` asks for what a moving body can
    /// carry (hulls instead of triangles; planes and height fields cannot move). A shape that cannot be
    /// built is null, with one warning per cause.
    BuiltShape build(const ShapeDesc& desc, Vec3 scale, bool forBody);

    /// A mesh's convex hull in its own space, shrunk by `margin` (given back as Bullet's collision margin).
    struct Hull {
        std::vector<float> points; ///< x, y, z triples; at most 100 vertices; empty for unknown meshes
        float margin = 0;          ///< metres
    };
    /// The hull of a MeshLibrary mesh, computed once.
    std::shared_ptr<const Hull> hull(const std::string& mesh);

  private:
    struct TriangleMesh;
    /// A triangle mesh for a static collider, else the mesh's convex hull; `s` is the entity's scale.
    BuiltShape buildMesh(const ShapeDesc& d, Vec3 s, bool forBody);
    /// A static terrain grid (none for a body); its offset puts the grid's lower corner at the entity.
    BuiltShape buildHeightField(const ShapeDesc& d, Vec3 s, bool forBody);
    /// The live shape made under `key`, or a new one from `make()` (which returns an owning pointer).
    template <class Make> std::shared_ptr<btCollisionShape> shared(const std::string& key, Make make);
    std::shared_ptr<const TriangleMesh> triangles(const std::string& mesh);
    void warnOnce(const std::string& message);

    std::map<std::string, std::shared_ptr<const Hull>> hulls_;
    std::map<std::string, std::shared_ptr<const TriangleMesh>> triangleMeshes_;
    std::map<std::string, bool> warned_;
    std::map<std::string, std::weak_ptr<btCollisionShape>> shared_;
    size_t madeSinceSweep_ = 0;
};

} // namespace destruct::physics
