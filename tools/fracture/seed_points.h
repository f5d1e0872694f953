// Reproducible, evenly spread Voronoi seed points inside a block shape.
#pragma once

#include "block_shape.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fracture {

/// Uniform draws that depend only on `key`: the same key gives the same stream on every platform
/// (the standard distributions are not portable, so draws are made from the raw engine output).
class SeedRandom {
  public:
    explicit SeedRandom(const std::string& key);
    /// A value in [0, 1).
    double uniform();
    /// A value in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    std::mt19937_64 engine_;
};

/// `count` points inside `shape`, each the best of a few random candidates (farthest from the points
/// already placed), which avoids slivers that pure random points give.
std::vector<Vec3d> scatterSeeds(const BlockShape& shape, int count, SeedRandom& random);

} // namespace fracture
