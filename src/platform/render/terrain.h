// Terrain: a square height map (shared TerrainData) drawn by the renderer and fed to the physics height
// field.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace destruct {

class HeightFieldCollider;

/// A block of normalised height samples, `height` rows (along z) of `width` samples (along x).
struct HeightBlock {
    int width = 0;
    int height = 0;
    std::vector<float> samples; ///< row by row: samples[y * width + x]

    bool empty() const { return samples.empty(); }
    float at(int x, int y) const { return samples[static_cast<size_t>(y) * width + x]; }
    bool operator==(const HeightBlock&) const = default;
};

/// The height map itself, resolution x resolution samples 0..1; shared by handles, lives while one is held.
class TerrainData {
  public:
    /// Resolution is clamped to [2, 4097]; every sample starts at `initialHeight` (clamped to 0..1).
    explicit TerrainData(int resolution, float initialHeight = 0);

    int resolution() const { return resolution_; }
    /// The samples from (x0, y0), w wide and h tall, clipped to the grid (empty when nothing is left).
    HeightBlock getHeights(int x0, int y0, int w, int h) const;
    /// Writes `block` with its first sample at (x0, y0); parts outside the grid are dropped, values
    /// clamped to 0..1.
    void setHeights(int x0, int y0, const HeightBlock& block);
    /// Every sample, row by row along z.
    const std::vector<float>& samples() const { return samples_; }
    /// Grows on every write; readers compare it to tell whether to rebuild.
    uint64_t revision() const { return revision_; }

  private:
    int resolution_;
    std::vector<float> samples_;
    uint64_t revision_ = 1;
};

/// The entity's position is the map's lower corner (x, z) and its zero height (y); rotation is ignored.
class Terrain : public Component {
    DESTRUCT_COMPONENT(Terrain)
  public:
    int heightmapResolution = 65; ///< samples along each side when the data is made at activation
    Vec3 size{100, 30, 100};      ///< metres: x width, y height of a sample of 1, z length
    float baseHeight = 0;         ///< normalised height every sample starts at
    std::string material;         ///< material name the renderer draws the ground with

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    /// The height map, made from the fields on first use (activation, or a neighbour asking earlier).
    const std::shared_ptr<TerrainData>& terrainData() const;
    /// Swaps in another height map (null is ignored); the collider and the picture follow.
    void setTerrainData(std::shared_ptr<TerrainData> data);

    /// As TerrainData's, on the current data; writes reach the collider at once.
    HeightBlock getHeights(int x0, int y0, int w, int h) const;
    void setHeights(int x0, int y0, const HeightBlock& block);

    /// World height of the ground under (worldX, worldZ), bilinear between samples; edges extend outward.
    float sampleHeight(float worldX, float worldZ) const;
    /// Grows whenever the heights, the data or the size the ground was built from change (re-mesh cue).
    uint64_t revision() const { return revision_; }

  private:
    void syncIfChanged();
    mutable std::shared_ptr<TerrainData> data_;
    const TerrainData* syncedData_ = nullptr;
    uint64_t syncedDataRevision_ = 0;
    Vec3 syncedSize_;
    uint64_t revision_ = 0;
};

} // namespace destruct
