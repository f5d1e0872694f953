// Seeded generator with the game's range conventions.
#include "platform/core/random.h"

namespace destruct {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection keeps the draw exactly uniform.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = engine_();
    } while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // 24 random bits over 2^24 steps: both ends can be drawn.
    double t = double(engine_() >> 40) / double((1u << 24) - 1);
    return float(double(minInclusive) + (double(maxInclusive) - double(minInclusive)) * t);
}

Random& Random::global() {
    static Random r;
    return r;
}

} // namespace destruct
