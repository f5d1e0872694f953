// Terrain grid meshes and their cache.
#include "platform/render/terrain_mesh.h"

#include "platform/render/terrain.h"

#include <algorithm>

namespace destruct {

// Turns a height map into an indexed triangle grid and keeps one result per Terrain. The builder
// emits one vertex per sample, in the samples' own order, then two triangles per grid cell.
// TerrainMeshCache::mesh runs it again only when its entry no longer matches, and marks the entry
// used; sweep erases the unmarked entries and clears the mark on the rest.
MeshData buildTerrainMesh(const TerrainData& data, Vec3 size) {
    MeshData m;
    int res = data.resolution();
    const auto& s = data.samples();
    float dx = size.x / float(res - 1), dz = size.z / float(res - 1);
    // Neighbours beyond the border read the edge sample, so the normal formula below can run for
    // border vertices without leaving the array.
    auto at = [&](int x, int z) {
        x = std::clamp(x, 0, res - 1);
        z = std::clamp(z, 0, res - 1);
        return s[size_t(z) * size_t(res) + size_t(x)] * size.y;
    };
    m.vertices.reserve(size_t(res) * size_t(res));
    m.normals.reserve(m.vertices.capacity());
    for (int z = 0; z < res; ++z) {
        for (int x = 0; x < res; ++x) {
            m.vertices.push_back({float(x) * dx, at(x, z), float(z) * dz});
            // Central differences: the slope along x and z gives the normal.
            Vec3 n{(at(x - 1, z) - at(x + 1, z)) / (2 * dx), 1, (at(x, z - 1) - at(x, z + 1)) / (2 * dz)};
            m.normals.push_back(n.normalized());
        }
    }
    m.indices.reserve(size_t(res - 1) * size_t(res - 1) * 6);
    for (int z = 0; z + 1 < res; ++z) {
        for (int x = 0; x + 1 < res; ++x) {
            // With res = 3, the cell at x = 1, z = 1 has a = 4, b = 5, c = 7 and d = 8.
            uint32_t a = uint32_t(z * res + x), b = a + 1, c = a + uint32_t(res), d = c + 1;
            // (a, c, d) and (a, d, b): the cross product of the first two edges points up.
            for (uint32_t i : {a, c, d, a, d, b})
                m.indices.push_back(i);
        }
    }
    return m;
}

std::shared_ptr<const MeshData> TerrainMeshCache::mesh(const Terrain& terrain) {
    const auto& data = terrain.terrainData();
    if (!data) return nullptr;
    Entry& e = entries_[&terrain];
    e.used = true;
    bool same = e.mesh && !e.data.expired() && e.data.lock() == data && e.dataRevision == data->revision() &&
                e.size == terrain.size;
    if (!same) {
        // A new object replaces the old one instead of being written over it, so whoever still
        // holds the previous mesh sees it unchanged.
        e.mesh = std::make_shared<MeshData>(buildTerrainMesh(*data, terrain.size));
        e.data = data;
        e.dataRevision = data->revision();
        e.size = terrain.size;
    }
    return e.mesh;
}

void TerrainMeshCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.used) {
            it = entries_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

} // namespace destruct
