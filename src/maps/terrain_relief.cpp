// TerrainRelief: seeded value noise, the outward rise and the craters, written once into the height map.
#include "maps/terrain_relief.h"

#include "platform/render/terrain.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace destruct {

// Computes a height field from hashed noise and writes it into the Terrain on the same entity. At
// activation each height-map index becomes a world position, and heightAt supplies the sample for
// it. The relief is summed first and then scaled by a fade that is zero inside the flat site, so
// the ground there stays at the base height.
DESTRUCT_REGISTER_COMPONENT(TerrainRelief);

namespace {

// Coordinates are cast to unsigned so that negative values and large products wrap instead of
// overflowing a signed int.
uint32_t hash(int x, int z, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps 24 bits, which a float holds exactly; both 0 and 1 can be reached.
float unit(uint32_t h) {
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffffu);
}

// The slope is zero at 0 and 1, so adjoining noise cells meet without a crease; 0.25 gives
// 0.15625.
float smooth(float t) {
    return t * t * (3 - 2 * t);
}

/// Value noise in 0..1 on a unit lattice, smoothly interpolated.
float valueNoise(float x, float z, int seed) {
    // Floor, unlike a cast, keeps the fraction positive left of the origin: -0.25 lies in cell -1
    // at 0.75.
    float fx = std::floor(x), fz = std::floor(z);
    int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    float tx = smooth(x - fx), tz = smooth(z - fz);
    float a = unit(hash(ix, iz, seed)), b = unit(hash(ix + 1, iz, seed));
    float c = unit(hash(ix, iz + 1, seed)), d = unit(hash(ix + 1, iz + 1, seed));
    return lerp(lerp(a, b, tx), lerp(c, d, tx), tz);
}

float fractalNoise(float x, float z, int octaves, int seed) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < std::max(octaves, 1); ++o) {
        // The seed shifts per octave so that the layers draw from different lattices.
        sum += valueNoise(x, z, seed + o * 101) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        z *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1; four octaves total 1.875.
    return sum / total;
}

struct Crater {
    float x, z, radius;
};

} // namespace

void TerrainRelief::visitFields(FieldVisitor& v) {
    v.field("seed", seed);
    v.field("hills", hills);
    v.field("featureSize", featureSize);
    v.field("octaves", octaves);
    v.field("rise", rise);
    v.field("flatRadius", flatRadius);
    v.field("blend", blend);
    v.field("craters", craters);
    v.field("craterSize", craterSize);
    v.field("craterDepth", craterDepth);
}

float TerrainRelief::heightAt(float worldX, float worldZ) const {
    const Terrain* terrain = entity().get<Terrain>();
    float base = terrain ? terrain->baseHeight : 0;
    float d = std::sqrt(worldX * worldX + worldZ * worldZ);
    // With flatRadius 40 and blend 30, a point 55 m out gets 0.5. Without a blend the relief
    // starts as a step.
    float fade = blend > 0 ? clamp01((d - flatRadius) / blend) : (d > flatRadius ? 1.0f : 0.0f);
    if (fade <= 0) return base;
    fade = smooth(fade);
    float size = std::max(featureSize, 1.0f);
    float h = hills * fractalNoise(worldX / size, worldZ / size, octaves, seed);
    h += rise * std::max(d - flatRadius, 0.0f) / 100;
    // Craters sit on a ring beyond the site; each is a bowl with a raised lip.
    for (int i = 0; i < craters; ++i) {
        // The second hash argument separates the draws, so angle, distance and radius of one
        // crater are independent of each other.
        float angle = unit(hash(i, 1, seed)) * 6.2831853f;
        // Centres start where the fade has reached 1 and spread over the next 120 m.
        float dist = flatRadius + blend + unit(hash(i, 2, seed)) * 120;
        Crater c{std::sin(angle) * dist, std::cos(angle) * dist,
                 craterSize * (0.4f + 0.6f * unit(hash(i, 3, seed)))};
        float r = std::sqrt((worldX - c.x) * (worldX - c.x) + (worldZ - c.z) * (worldZ - c.z)) / c.radius;
        // The bowl is deepest at r = 0 and reaches zero at the rim. The lip starts from zero
        // there, peaks at r = 1.2 with 0.3 of the depth and ends at 1.4, so the pieces join
        // without a step.
        if (r < 1)
            h -= craterDepth * (1 - r * r);
        else if (r < 1.4f)
            h += craterDepth * 0.3f * std::sin((r - 1) / 0.4f * 3.14159265f);
    }
    return base + h * fade;
}

void TerrainRelief::awake() {
    Terrain* terrain = entity().get<Terrain>();
    if (!terrain) return;
    const int res = terrain->terrainData()->resolution();
    Vec3 origin = transform().position();
    HeightBlock block;
    block.width = block.height = res;
    block.samples.resize(static_cast<size_t>(res) * res);
    // Dividing by res - 1 puts the last sample exactly on the terrain's far edge.
    float cell = static_cast<float>(res - 1);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            block.samples[static_cast<size_t>(z) * res + x] =
                heightAt(origin.x + terrain->size.x * static_cast<float>(x) / cell,
                         origin.z + terrain->size.z * static_cast<float>(z) / cell);
    terrain->setHeights(0, 0, block);
}

} // namespace destruct
