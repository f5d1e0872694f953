// The shape a collider asks for, in its own units; the physics world turns it into an engine shape.
#pragma once

#include "platform/core/math.h"

#include <memory>
#include <string>
#include <vector>

namespace destruct {

/// Heights of a terrain grid, row by row (z), each row `resolution` samples along x, normalised 0..1.
struct HeightGrid {
    int resolution = 0;
    std::vector<float> samples;
};

struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Mesh, Plane, HeightField };
    Kind kind = Kind::Box;
    Vec3 center{};       ///< metres, in the collider entity's local space (before scale)
    Vec3 size{1, 1, 1};  ///< box edges, or terrain width, height range and length, in metres
    float radius = 0.5f; ///< sphere and capsule
    float height = 2.0f; ///< capsule, end to end
    int direction = 1;   ///< capsule axis: 0 x, 1 y, 2 z
    std::string mesh;    ///< MeshLibrary name
    bool convex = true;  ///< mesh: convex hull, or the triangles themselves on static colliders
    std::shared_ptr<const HeightGrid> heights; ///< height field samples (shared, never changed in place)

    bool operator==(const ShapeDesc&) const = default;
};

} // namespace destruct
