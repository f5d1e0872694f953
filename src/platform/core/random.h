// The game's one seeded random generator (`--seed`): whole numbers half-open, floats closed.
#pragma once

#include <cstdint>
#include <random>

namespace destruct {

class Random {
  public:
    explicit Random(uint64_t seed = 5489u) : engine_(seed) {}

    void seed(uint64_t s) { engine_.seed(s); }
    /// Uniform whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

    /// The process-wide generator every component draws from.
    static Random& global();

  private:
    std::mt19937_64 engine_;
};

} // namespace destruct
