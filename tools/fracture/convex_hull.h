// Convex hulls of small point sets, as closed triangle meshes wound counter-clockwise from outside.
#pragma once

#include "vec3d.h"

#include <cstdint>
#include <vector>

namespace fracture {

struct Hull {
    std::vector<Vec3d> vertices;
    std::vector<uint32_t> indices; ///< three per triangle, counter-clockwise seen from outside

    /// Enclosed volume (positive for the winding above).
    double volume() const;
    /// Centre of the enclosed volume.
    Vec3d centroid() const;
    /// True when every edge is shared by exactly two triangles wound against each other and every
    /// vertex lies at most `tolerance` outside every triangle's plane.
    bool closedAndConvex(double tolerance) const;
};

/// The hull of `points` snapped to multiples of `grid` metres (each coordinate within 10^5 grid steps).
/// Points closer than `weld` to an earlier one are dropped. Exact: every vertex of the result lies on or
/// inside every face's plane. Empty when the points enclose no
/// volume or lie out of that range.
Hull convexHull(const std::vector<Vec3d>& points, double grid, double weld);

} // namespace fracture
