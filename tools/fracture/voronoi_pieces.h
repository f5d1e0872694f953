// Cuts a block shape into the Voronoi cells of seed points, one convex piece a cell.
#pragma once

#include "block_shape.h"
#include "convex_hull.h"

#include <string>
#include <vector>

namespace fracture {

/// Coordinates are written with this many metres of resolution.
constexpr double kGrid = 1e-4;

/// One fragment: its centroid relative to the block centre and its hull around that centroid, both
/// already on the output grid.
struct Piece {
    Vec3d centroid;
    Hull hull;
};

/// One piece per seed, in seed order. False (with `error` set) when a cell comes out empty, which
/// only happens for seeds outside the shape.
bool cutPieces(const BlockShape& shape, const std::vector<Vec3d>& seeds, std::vector<Piece>& pieces,
               std::string& error);

} // namespace fracture
