// The ground's triangle mesh from a terrain height map, rebuilt when the heights change.
#pragma once

#include "platform/core/mesh_data.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace destruct {

class Terrain;
class TerrainData;

/// A grid mesh in the terrain's own space: x, z from 0 to size, y = sample * size.y; smooth normals;
/// triangles wound like every other mesh (outward = up).
MeshData buildTerrainMesh(const TerrainData& data, Vec3 size);

/// One mesh per terrain component, kept while its revision stands. Owned by the render world.
class TerrainMeshCache {
  public:
    /// The terrain's mesh (null without height data), rebuilt when its data, heights or size changed.
    std::shared_ptr<const MeshData> mesh(const Terrain& terrain);
    /// Drops meshes of terrains not asked for since the last call.
    void sweep();

  private:
    struct Entry {
        std::weak_ptr<const TerrainData> data; // a new data object, even at an old address, rebuilds
        uint64_t dataRevision = 0;
        Vec3 size;
        std::shared_ptr<const MeshData> mesh;
        bool used = false;
    };
    std::unordered_map<const Terrain*, Entry> entries_;
};

} // namespace destruct
