// Seed scattering by best candidate.
#include "seed_points.h"

#include <limits>
#include <numbers>

namespace fracture {

namespace {

constexpr int kCandidates = 8;
// Seeds keep off the faces so that no piece is a thin skin of the surface.
constexpr double kInner = 0.9;

// Reading bytes as unsigned and letting the 64-bit product wrap gives the same hash whether or not
// plain char is signed.
uint64_t hashKey(const std::string& key) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : key)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

Vec3d randomPointInside(const BlockShape& shape, SeedRandom& random) {
    Vec3d h = shape.halfExtents() * kInner;
    if (shape.kind == BlockShape::Kind::Box)
        return {random.range(-h.x, h.x), random.range(-h.y, h.y), random.range(-h.z, h.z)};
    // The square root spreads points evenly over the disc: half the radius holds a quarter of the
    // area, and sqrt(u) is below 0.5 for a quarter of the draws.
    double r = shape.apothem() * kInner * std::sqrt(random.uniform());
    double a = random.range(0, 2 * std::numbers::pi);
    return {r * std::cos(a), random.range(-h.y, h.y), r * std::sin(a)};
}

double nearest(const std::vector<Vec3d>& points, Vec3d p) {
    double best = std::numeric_limits<double>::max();
    for (Vec3d q : points)
        best = std::min(best, (q - p).length());
    return best;
}

} // namespace

SeedRandom::SeedRandom(const std::string& key) : engine_(hashKey(key)) {}

double SeedRandom::uniform() {
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53 and
    // never 1.
    return double(engine_() >> 11) * 0x1.0p-53;
}

std::vector<Vec3d> scatterSeeds(const BlockShape& shape, int count, SeedRandom& random) {
    std::vector<Vec3d> points;
    while (int(points.size()) < count) {
        Vec3d best = randomPointInside(shape, random);
        // With no points placed yet, each distance is the largest double, so the first candidate
        // wins the tie. The other seven are still drawn and advance the stream.
        double bestDistance = nearest(points, best);
        for (int i = 1; i < kCandidates; ++i) {
            Vec3d p = randomPointInside(shape, random);
            double d = nearest(points, p);
            if (d > bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
        points.push_back(best);
    }
    return points;
}

} // namespace fracture
