// Incremental convex hull on grid points with exact integer orientation tests, so that the nearly
// flat faces of a rounded Voronoi cell can never leave a dent: start from a tetrahedron, then let
// each point outside replace the faces it sees by a fan over their horizon.
#include "convex_hull.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace fracture {

namespace {

// A point counted in whole grid steps, so that differences and products are exact.
struct Grid {
    int64_t x, y, z;
    Grid operator-(Grid o) const { return {x - o.x, y - o.y, z - o.z}; }
};

// Coordinates within kMaxSteps keep every product of volume6 below 48 * 10^15, far from 2^63.
constexpr int64_t kMaxSteps = 100000;

// Six times the signed volume of the tetrahedron a, b, c, d. It is positive when d lies on the
// side from which a, b, c run counter-clockwise, and zero when the four share a plane. For
// (0,0,0), (1,0,0), (0,1,0) and d = (0,0,1) it is 1; with d = (0,0,-1) it is -1.
int64_t volume6(Grid a, Grid b, Grid c, Grid d) {
    Grid u = b - a, v = c - a, w = d - a;
    int64_t cx = u.y * v.z - u.z * v.y, cy = u.z * v.x - u.x * v.z, cz = u.x * v.y - u.y * v.x;
    return cx * w.x + cy * w.y + cz * w.z;
}

int64_t squaredDistance(Grid a, Grid b) {
    Grid d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

using Face = std::array<int, 3>;

// Faces hold indices into the caller's points, which are kept by reference and must outlive the
// builder. Between steps the faces form a closed surface wound counter-clockwise from outside.
class HullBuilder {
  public:
    explicit HullBuilder(const std::vector<Grid>& points) : p_(points) {}

    /// False when all points lie in one plane.
    bool build() {
        std::array<int, 4> t{};
        if (!startTetrahedron(t)) return false;
        for (auto [a, b, c] : {Face{0, 1, 2}, Face{0, 1, 3}, Face{0, 2, 3}, Face{1, 2, 3}}) {
            // The corner numbers 0 to 3 add up to 6, so this finds the one the face leaves out:
            // face 0, 1, 3 gives 6 - 4 = 2.
            int opposite = t[6 - a - b - c];
            // The left-out corner must lie below its face. If it is above, swapping two corners
            // turns the face round.
            if (above({t[a], t[b], t[c]}, opposite))
                faces_.push_back({t[a], t[c], t[b]});
            else
                faces_.push_back({t[a], t[b], t[c]});
        }
        for (int i = 0; i < int(p_.size()); ++i)
            if (i != t[0] && i != t[1] && i != t[2] && i != t[3]) addPoint(i);
        return true;
    }

    const std::vector<Face>& faces() const { return faces_; }
    Grid point(int i) const { return p_[i]; }

  private:
    // The test is strict, so a point in a face's plane doesn't see that face and leaves it in
    // place.
    bool above(const Face& f, int i) const { return volume6(p_[f[0]], p_[f[1]], p_[f[2]], p_[i]) > 0; }

    bool startTetrahedron(std::array<int, 4>& t) const {
        int n = int(p_.size());
        // Index 0 doubles as "not found". It can never be a real answer for the later corners,
        // since a tetrahedron that uses p_[0] twice has no volume.
        t = {0, 0, 0, 0};
        for (int i = 1; i < n; ++i)
            if (squaredDistance(p_[i], p_[0]) > squaredDistance(p_[t[1]], p_[0])) t[1] = i;
        // Any point off the line and then any point off the plane will do: the tests are exact.
        for (int i = 0; i < n && t[2] == 0; ++i)
            for (int j = 0; j < n && t[2] == 0; ++j)
                if (volume6(p_[0], p_[t[1]], p_[i], p_[j]) != 0) t[2] = i, t[3] = j;
        return t[2] != 0;
    }

    // A point inside the hull or on its surface sees no face, so the list comes out unchanged.
    void addPoint(int i) {
        std::vector<Face> kept, seen;
        std::set<std::pair<int, int>> seenEdges;
        for (const Face& f : faces_) {
            if (!above(f, i)) {
                kept.push_back(f);
                continue;
            }
            seen.push_back(f);
            for (int e = 0; e < 3; ++e)
                seenEdges.insert({f[e], f[(e + 1) % 3]});
        }
        // An edge shared by two seen faces occurs in both directions and is skipped; what remains
        // is the horizon. Keeping each edge's direction winds the new face outward. A single seen
        // face a, b, c becomes a, b, i and b, c, i and c, a, i.
        for (const Face& f : seen)
            for (int e = 0; e < 3; ++e)
                if (!seenEdges.contains({f[(e + 1) % 3], f[e]})) kept.push_back({f[e], f[(e + 1) % 3], i});
        faces_ = std::move(kept);
    }

    const std::vector<Grid>& p_;
    std::vector<Face> faces_;
};

/// False when a point lies beyond the range the exact tests allow.
bool snapAndWeld(const std::vector<Vec3d>& points, double grid, double weld, std::vector<Grid>& kept) {
    int64_t limit = int64_t(weld / grid);
    for (Vec3d v : points) {
        double most = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}) / grid;
        // Tested before rounding, so llround never gets a value too large for it. At a grid of
        // 0.0001 m the limit is 10 m from the origin on each axis.
        if (!(most <= double(kMaxSteps))) return false;
        Grid g{std::llround(v.x / grid), std::llround(v.y / grid), std::llround(v.z / grid)};
        bool near = false;
        // The comparison is strict, so a point exactly at the limit is kept, and a limit of 0
        // welds nothing. The result depends on the order of the points, as the earlier one stays.
        for (Grid k : kept)
            near = near || squaredDistance(g, k) < limit * limit;
        if (!near) kept.push_back(g);
    }
    return true;
}

} // namespace

// Sums signed tetrahedra from the origin to each triangle. Those facing the origin count as
// negative, so the origin may lie outside the hull, but the mesh must be closed.
double Hull::volume() const {
    double v = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        v += dot(vertices[indices[i]], cross(vertices[indices[i + 1]], vertices[indices[i + 2]]));
    return v / 6;
}

Vec3d Hull::centroid() const {
    Vec3d sum;
    double total = 0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3d a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
        double v = dot(a, cross(b, c));
        // A tetrahedron with one corner at the origin has its centre at (a + b + c) / 4. The
        // weights are six times the volumes, and that factor cancels in the final division.
        sum = sum + (a + b + c) * (v / 4);
        total += v;
    }
    return total != 0 ? sum * (1 / total) : Vec3d{};
}

bool Hull::closedAndConvex(double tolerance) const {
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3d a = vertices[indices[i]];
        Vec3d n = cross(vertices[indices[i + 1]] - a, vertices[indices[i + 2]] - a);
        double len = n.length();
        if (len <= 0) return false;
        for (Vec3d v : vertices)
            if (dot(n, v - a) / len > tolerance) return false;
        for (int e = 0; e < 3; ++e)
            edges[{indices[i + e], indices[i + (e + 1) % 3]}]++;
    }
    // Each directed edge must occur once and its reverse once; a hole, a doubled triangle or a
    // flipped one breaks this.
    for (auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    // An empty hull passes both loops untested, so it is refused here.
    return !indices.empty();
}

Hull convexHull(const std::vector<Vec3d>& points, double grid, double weld) {
    std::vector<Grid> snapped;
    if (!snapAndWeld(points, grid, weld, snapped)) return {};
    HullBuilder builder(snapped);
    if (!builder.build()) return {};
    Hull hull;
    // Maps point indices to output vertices in order of first use, so points that ended up inside
    // the hull are left out.
    std::map<int, uint32_t> remap;
    for (const Face& f : builder.faces()) {
        for (int v : f) {
            auto [it, fresh] = remap.try_emplace(v, uint32_t(hull.vertices.size()));
            if (fresh) {
                Grid g = builder.point(v);
                hull.vertices.push_back(Vec3d{double(g.x), double(g.y), double(g.z)} * grid);
            }
            hull.indices.push_back(it->second);
        }
    }
    return hull;
}

} // namespace fracture
