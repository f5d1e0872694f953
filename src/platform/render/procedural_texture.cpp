// Tileable value noise and the patterns built on it.
#include "platform/render/procedural_texture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace destruct {

namespace {

// Builds square RGBA textures by asking a colour function for the value at each texel centre. The
// integer hash gives repeatable numbers at lattice points, noise blends them, fbm sums octaves of
// noise, and the patterns turn the results into colours. Both public functions read the same name
// table, so an entry added there is listed and can be made without further changes. The only state
// is the two static tables, each built on first use.
struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb operator*(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

/// Integer hash to [0, 1): the textures must look the same on every run.
float hash(int x, int y, int seed) {
    // The casts come before the products because unsigned arithmetic wraps, while signed overflow
    // would be undefined.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeping 24 bits lets a float hold the value exactly, so the largest result stays below 1.
    return float((h ^ (h >> 16)) & 0xffffff) / float(0x1000000);
}

int wrap(int i, int period) {
    // `%` keeps the sign of its left operand, so the second step brings negatives back: wrap(-1,
    // 4) goes -1, 3, 3. The period must be positive.
    return ((i % period) + period) % period;
}

/// Value noise with `period` cells across the unit square, so it tiles.
float noise(float u, float v, int period, int seed) {
    float x = u * float(period), y = v * float(period);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    // Smoothstep flattens the slope at both ends of a cell, so no crease shows where cells meet;
    // 0.25 becomes 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Wrapping the corners closes the tile: with period 4, the right corner of cell 3 is column 4,
    // which reads column 0.
    auto at = [&](int i, int j) { return hash(wrap(x0 + i, period), wrap(y0 + j, period), seed); };
    float a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    float b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return a + (b - a) * fy;
}

// Each octave doubles a whole number of cells, so the sum still tiles. Dividing by the summed
// weights (0.875 for three octaves) keeps the range of a single noise call; `octaves` must be at
// least 1, or that divides zero by zero.
float fbm(float u, float v, int period, int octaves, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, period << o, seed + o) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

Rgb stone(float u, float v) {
    float n = fbm(u, v, 4, 5, 11);
    // Folding the noise around 0.5 puts a ridge of 1 there. The 12th power below narrows it: a
    // ridge value of 0.9 darkens by only about 0.05.
    float veins = 1 - std::abs(fbm(u, v, 3, 4, 23) * 2 - 1);
    float shade = 0.62f + n * 0.38f - std::pow(veins, 12.0f) * 0.18f;
    return Rgb{0.78f, 0.77f, 0.74f} * shade;
}

Rgb brick(float u, float v) {
    const int rows = 8, cols = 4;
    float y = v * rows;
    int row = int(std::floor(y));
    float x = u * cols + (row % 2 ? 0.5f : 0.0f);
    int col = int(std::floor(x));
    float fx = x - float(col), fy = y - float(row);
    // Distance to the nearest brick edge in brick widths. Bricks are twice as wide as high, so
    // halving the vertical part gives joints of equal thickness.
    float mortar = std::min({fx, 1 - fx, (fy)*0.5f, (1 - fy) * 0.5f});
    float grain = fbm(u, v, 16, 3, 5);
    if (mortar < 0.035f) return Rgb{0.72f, 0.7f, 0.66f} * (0.8f + grain * 0.2f);
    // An odd row's last brick crosses the tile edge as column 4; wrapping it to 0 gives both
    // halves one tone.
    float tone = hash(wrap(col, cols), row, 77);
    Rgb base = mix(Rgb{0.62f, 0.24f, 0.16f}, Rgb{0.78f, 0.38f, 0.24f}, tone);
    return base * (0.8f + grain * 0.3f);
}

Rgb wood(float u, float v) {
    float warp = fbm(u, v, 2, 3, 31) * 0.6f;
    // Six whole cycles across the tile make the rings meet at the edge.
    float rings = std::sin((u * 6 + warp * 4) * 2 * 3.14159265f) * 0.5f + 0.5f;
    float grain = fbm(u * 1, v, 16, 2, 41);
    float t = std::pow(rings, 3.0f) * 0.6f + grain * 0.4f;
    return mix(Rgb{0.72f, 0.5f, 0.3f}, Rgb{0.5f, 0.32f, 0.17f}, t);
}

Rgb concrete(float u, float v) {
    float n = fbm(u, v, 8, 5, 51);
    float pits = hash(int(u * 256), int(v * 256), 53) > 0.985f ? 0.8f : 1.0f;
    return Rgb{0.74f, 0.74f, 0.72f} * ((0.78f + n * 0.25f) * pits);
}

Rgb grass(float u, float v) {
    float n = fbm(u, v, 4, 6, 61);
    float blades = hash(int(u * 512), int(v * 512), 67);
    Rgb base = mix(Rgb{0.28f, 0.45f, 0.18f}, Rgb{0.42f, 0.58f, 0.24f}, n);
    return base * (0.85f + blades * 0.2f);
}

Rgb grid(float u, float v) {
    float fx = u * 8 - std::floor(u * 8), fy = v * 8 - std::floor(v * 8);
    bool line = fx < 0.03f || fy < 0.03f;
    return line ? Rgb{0.35f, 0.35f, 0.35f} : Rgb{0.85f, 0.85f, 0.85f};
}

using Pattern = std::function<Rgb(float, float)>;

const std::vector<std::pair<std::string, Pattern>>& patterns() {
    static const std::vector<std::pair<std::string, Pattern>> all = {
        {"stone", stone},       {"brick", brick}, {"wood", wood},
        {"concrete", concrete}, {"grass", grass}, {"grid", grid},
    };
    return all;
}

uint8_t byte(float c) {
    // Clamping comes first because converting a float outside the byte's range is undefined;
    // adding 0.5 rounds to nearest.
    return uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

const std::vector<std::string>& proceduralTextureNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& [name, p] : patterns())
            n.push_back(name);
        return n;
    }();
    return names;
}

bool makeProceduralTexture(const std::string& name, int size, TextureImage& out) {
    auto it = std::find_if(patterns().begin(), patterns().end(), [&](auto& p) { return p.first == name; });
    if (it == patterns().end() || size < 1) return false;
    out.width = out.height = size;
    // The fill also sets alpha to opaque, since the loop writes only the three colour channels.
    out.rgba.assign(size_t(size) * size_t(size) * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgb c = it->second((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            uint8_t* p = &out.rgba[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
        }
    }
    return true;
}

} // namespace destruct
