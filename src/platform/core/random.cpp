// Seeded generators with the game's range conventions.
#include "platform/core/random.h"

#include <map>
#include <string>

namespace destruct {

namespace {

struct Streams {
    uint64_t seed = Random::kDefaultSeed;
    std::map<std::string, Random, std::less<>> byName;
};

Streams& streams() {
    static Streams s;
    return s;
}

/// A stream's seed: the global seed and a stable hash of the name, mixed (splitmix64's finaliser) so
/// that neighbouring seeds give unrelated sequences.
uint64_t streamSeed(uint64_t seed, std::string_view name) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    uint64_t z = seed ^ h;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

} // namespace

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

Random& Random::stream(std::string_view name) {
    Streams& s = streams();
    auto it = s.byName.find(name);
    if (it == s.byName.end())
        it = s.byName.emplace(std::string(name), Random(streamSeed(s.seed, name))).first;
    return it->second;
}

void Random::seedAll(uint64_t seed) {
    global().seed(seed);
    Streams& s = streams();
    s.seed = seed;
    for (auto& [name, r] : s.byName)
        r.seed(streamSeed(seed, name));
}

} // namespace destruct
