// Block shapes the fracture tool cuts, as a designer lists them in assets/fracture/shapes.json.
#pragma once

#include "vec3d.h"

#include <string>
#include <vector>

namespace fracture {

/// A block centred on the origin: a box of `size`, or a prism of `sides` faces around the Y axis
/// whose corners lie on a circle of `radius` (the engine's "cylinder" mesh has 24 sides).
struct BlockShape {
    enum class Kind { Box, Cylinder };
    std::string name;
    Kind kind = Kind::Box;
    Vec3d size{1, 1, 1};
    double radius = 0.5;
    double height = 2;
    int sides = 24;

    /// Enclosed volume in cubic metres.
    double volume() const;
    /// Half extents of the axis-aligned bounds.
    Vec3d halfExtents() const;
    /// Distance from the axis to the middle of a side (cylinders).
    double apothem() const;
};

/// Reads {"shapes": [{"name", "kind": "box"|"cylinder", "size" | "radius", "height", "sides"}, ...]};
/// blocks fit in 5 m (box sides, cylinder height) and 2.5 m (cylinder radius).
/// Problems name the file and the field; shapes with problems are left out.
std::vector<BlockShape> loadShapes(const std::string& file, std::vector<std::string>& errors);

} // namespace fracture
