// Voronoi cells from voro++: the container is the block's bounds, and a cylinder's sides are cut by
// plane walls matching the faces of the engine's cylinder mesh.
#include "voronoi_pieces.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <voro++/voro++.hh>

namespace fracture {

namespace {

// Voronoi cells have many vertices within a fraction of a millimetre of each other where several
// cells nearly meet; merging those keeps hulls small without a visible change.
constexpr double kWeld = 1e-3;

double snap(double v) {
    return std::round(v / kGrid) * kGrid + 0.0;
}
Vec3d snap(Vec3d v) {
    return {snap(v.x), snap(v.y), snap(v.z)};
}

// voro++ sorts particles into a grid of blocks; about two seeds a block keeps lookups short.
int blocksAlong(double extent, double volume, size_t seeds) {
    double spacing = std::cbrt(volume / double(std::max<size_t>(1, seeds)) * 2);
    return std::max(1, int(extent / spacing));
}

std::vector<std::unique_ptr<voro::wall_plane>> sideWalls(const BlockShape& shape) {
    std::vector<std::unique_ptr<voro::wall_plane>> walls;
    if (shape.kind != BlockShape::Kind::Cylinder) return walls;
    for (int s = 0; s < shape.sides; ++s) {
        // Between corners s and s + 1 of the mesh, which sit at angles 2 pi s / sides.
        double a = 2 * std::numbers::pi * (s + 0.5) / shape.sides;
        walls.push_back(std::make_unique<voro::wall_plane>(std::cos(a), 0, std::sin(a), shape.apothem()));
    }
    return walls;
}

Piece makePiece(voro::voronoicell& cell, Vec3d seed) {
    std::vector<double> v;
    cell.vertices(seed.x, seed.y, seed.z, v);
    Vec3d c;
    cell.centroid(c.x, c.y, c.z);
    Piece piece;
    piece.centroid = snap(c + seed);
    std::vector<Vec3d> points;
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        points.push_back(Vec3d{v[i], v[i + 1], v[i + 2]} - piece.centroid);
    piece.hull = convexHull(points, kGrid, kWeld);
    return piece;
}

} // namespace

bool cutPieces(const BlockShape& shape, const std::vector<Vec3d>& seeds, std::vector<Piece>& pieces,
               std::string& error) {
    Vec3d h = shape.halfExtents();
    double volume = shape.volume();
    voro::container box(-h.x, h.x, -h.y, h.y, -h.z, h.z, blocksAlong(2 * h.x, volume, seeds.size()),
                        blocksAlong(2 * h.y, volume, seeds.size()),
                        blocksAlong(2 * h.z, volume, seeds.size()), false, false, false, 8);
    auto walls = sideWalls(shape);
    for (auto& w : walls)
        box.add_wall(*w);
    for (size_t i = 0; i < seeds.size(); ++i)
        box.put(int(i), seeds[i].x, seeds[i].y, seeds[i].z);

    pieces.assign(seeds.size(), Piece{});
    std::vector<bool> made(seeds.size(), false);
    voro::c_loop_all loop(box);
    voro::voronoicell cell;
    for (bool more = loop.start(); more; more = loop.inc()) {
        if (!box.compute_cell(cell, loop)) continue;
        int id = loop.pid();
        pieces[id] = makePiece(cell, seeds[id]);
        made[id] = !pieces[id].hull.indices.empty();
    }
    for (size_t i = 0; i < seeds.size(); ++i) {
        if (!made[i]) {
            error = shape.name + ": the cell of seed " + std::to_string(i) + " is empty";
            return false;
        }
    }
    return true;
}

} // namespace fracture
