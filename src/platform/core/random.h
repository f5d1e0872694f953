// The game's seeded random generators (`--seed`): whole numbers half-open, floats closed.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>

namespace destruct {

class Random {
  public:
    explicit Random(uint64_t seed = kDefaultSeed) : engine_(seed) {}

    static constexpr uint64_t kDefaultSeed = 5489u;

    void seed(uint64_t s) { engine_.seed(s); }
    /// Uniform whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    /// Uniform float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

    /// The process-wide generator the simulation draws from (explosions, fragments, welds, shots).
    static Random& global();
    /// A process-wide generator of its own, for draws that must not shift the simulation's sequence:
    /// what only shows (particles), or what runs at a frame that depends on wall time (a server's reply).
    /// Made on first use and seeded from the global seed and its name; valid for the whole run.
    static Random& stream(std::string_view name);
    /// Seeds the global generator with `s` (as `seed`), and every stream from `s` and its name.
    static void seedAll(uint64_t s);

  private:
    std::mt19937_64 engine_;
};

} // namespace destruct
