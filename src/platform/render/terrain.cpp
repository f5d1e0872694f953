// Terrain height map reads and writes, ground sampling, and syncing the physics height field.
#include "platform/render/terrain.h"

#include "platform/physics/height_field_collider.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Keeps a square grid of normalised heights and feeds it to the entity's HeightFieldCollider.
// Writes to TerrainData clamp, store and raise its revision; Terrain::syncIfChanged compares the
// data object, that revision and the size with what it last passed on, and hands the samples over
// when one differs. Terrain makes that check on awake, in its fixed and late updates and after its
// own writes, so a write made straight to shared TerrainData reaches the collider at the next of
// those steps.
DESTRUCT_REGISTER_COMPONENT(Terrain);

namespace {
constexpr int kMinResolution = 2;
constexpr int kMaxResolution = 4097;
} // namespace

// The grid is sized from the member resolution_, already clamped because it is declared before
// samples_, so the two agree whatever was passed in.
TerrainData::TerrainData(int resolution, float initialHeight)
    : resolution_(std::clamp(resolution, kMinResolution, kMaxResolution)),
      samples_(static_cast<size_t>(resolution_) * resolution_, clamp01(initialHeight)) {}

HeightBlock TerrainData::getHeights(int x0, int y0, int w, int h) const {
    // The far edges come from the x0 and y0 passed in, before those are raised to 0, so a block
    // that starts off the grid is cut, not shifted: x0 = -2 with w = 5 gives columns 0 to 2.
    int x1 = std::min(x0 + std::max(w, 0), resolution_), y1 = std::min(y0 + std::max(h, 0), resolution_);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    HeightBlock out;
    if (x1 <= x0 || y1 <= y0) return out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.samples.reserve(static_cast<size_t>(out.width) * out.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.samples.push_back(samples_[static_cast<size_t>(y) * resolution_ + x]);
    return out;
}

void TerrainData::setHeights(int x0, int y0, const HeightBlock& block) {
    if (block.width <= 0 || block.height <= 0 ||
        block.samples.size() < static_cast<size_t>(block.width) * block.height)
        return;
    for (int by = 0; by < block.height; ++by) {
        int y = y0 + by;
        if (y < 0 || y >= resolution_) continue;
        for (int bx = 0; bx < block.width; ++bx) {
            int x = x0 + bx;
            if (x < 0 || x >= resolution_) continue;
            samples_[static_cast<size_t>(y) * resolution_ + x] = clamp01(block.at(bx, by));
        }
    }
    // Raised even when every sample fell outside the grid or kept its value, so readers rebuild
    // after such a write too.
    ++revision_;
}

void Terrain::visitFields(FieldVisitor& v) {
    v.field("heightmapResolution", heightmapResolution);
    v.field("size", size);
    v.field("baseHeight", baseHeight);
    v.field("material", material);
}

void Terrain::awake() {
    syncIfChanged();
}

const std::shared_ptr<TerrainData>& Terrain::terrainData() const {
    // The fields are used only here: changing them once data_ exists leaves the map as it is.
    if (!data_) data_ = std::make_shared<TerrainData>(heightmapResolution, baseHeight);
    return data_;
}

void Terrain::fixedUpdate() {
    syncIfChanged();
}

void Terrain::lateUpdate() {
    syncIfChanged();
}

void Terrain::setTerrainData(std::shared_ptr<TerrainData> data) {
    if (!data) return;
    data_ = std::move(data);
    syncedData_ = nullptr; // a new map always resyncs, even at a recycled address
    syncIfChanged();
}

HeightBlock Terrain::getHeights(int x0, int y0, int w, int h) const {
    return terrainData()->getHeights(x0, y0, w, h);
}

void Terrain::setHeights(int x0, int y0, const HeightBlock& block) {
    terrainData()->setHeights(x0, y0, block);
    syncIfChanged();
}

float Terrain::sampleHeight(float worldX, float worldZ) const {
    Vec3 origin = transform().position();
    const TerrainData& data = *terrainData();
    int res = data.resolution();
    auto cell = [&](float world, float from, float extent) {
        // Converts metres to grid units: with 65 samples over 100 m, a point 25 m from the corner
        // is at 16. A zero extent reads the first sample instead of dividing by zero.
        float c = extent > 0 ? (world - from) / extent * static_cast<float>(res - 1) : 0;
        return clamp(c, 0, static_cast<float>(res - 1));
    };
    float fx = cell(worldX, origin.x, size.x), fz = cell(worldZ, origin.z, size.z);
    // Stopping at res - 2 keeps x0 + 1 and z0 + 1 on the grid. At the far edge fx = 64 gives x0 =
    // 63 and tx = 1, which lands on the last sample.
    int x0 = std::min(static_cast<int>(fx), res - 2), z0 = std::min(static_cast<int>(fz), res - 2);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const auto& s = data.samples();
    auto at = [&](int x, int z) { return s[static_cast<size_t>(z) * res + x]; };
    float near = lerp(at(x0, z0), at(x0 + 1, z0), tx);
    float far = lerp(at(x0, z0 + 1), at(x0 + 1, z0 + 1), tx);
    return origin.y + lerp(near, far, tz) * size.y;
}

void Terrain::syncIfChanged() {
    terrainData();
    if (syncedData_ == data_.get() && syncedDataRevision_ == data_->revision() && syncedSize_ == size) return;
    syncedData_ = data_.get();
    syncedDataRevision_ = data_->revision();
    syncedSize_ = size;
    ++revision_;
    auto* collider = entity().get<HeightFieldCollider>();
    if (!collider) collider = entity().add<HeightFieldCollider>();
    collider->size = size;
    collider->setHeights(data_->resolution(), data_->samples());
}

} // namespace destruct
