// Mesh data shared by rendering and physics: vertices and triangles by name ("cube", "fragments/...").
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

struct MeshData {
    std::vector<Vec3> vertices;    ///< metres, in the mesh's own space
    std::vector<Vec3> normals;     ///< one per vertex (may be empty: flat normals are derived)
    std::vector<uint32_t> indices; ///< three per triangle, counter-clockwise seen from outside
    /// Axis-aligned bounds of the vertices.
    void bounds(Vec3& min, Vec3& max) const;
    /// Enclosed volume in cubic metres (closed meshes only).
    float volume() const;
};

/// Every mesh by name: built-in primitives ("cube" 1 m, "sphere" 1 m across, "capsule" 1 x 2 m,
/// "cylinder" 1 x 2 m, "plane" 10 x 10 m) and files under assets/meshes (name = path without ".json").
class MeshLibrary {
  public:
    static MeshLibrary& global();
    /// The mesh, or null when unknown. Shared: valid while the library holds it.
    std::shared_ptr<const MeshData> find(const std::string& name) const;
    void add(const std::string& name, std::shared_ptr<const MeshData> mesh);
    /// Loads every .json under dir; returns problems. A file holds one mesh, {"vertices": [[x,y,z],...],
    /// "indices": [i,...]}, named after its path, or many, {"meshes": {"p0": {...}, ...}}, named
    /// "<path>/p0" and so on.
    std::vector<std::string> loadDirectory(const std::string& dir);
    /// Loads one mesh file (either form) under `name`; returns problems naming the file and mesh.
    std::vector<std::string> loadFile(const std::string& file, const std::string& name);
    /// The same for a file's text already read; `file` names it in the problems.
    std::vector<std::string> loadText(const std::string& text, const std::string& file,
                                      const std::string& name);
    std::vector<std::string> names() const;

  private:
    MeshLibrary();
    std::map<std::string, std::shared_ptr<const MeshData>> meshes_;
};

/// Procedural primitives (also registered in the library under their names).
MeshData makeCube(Vec3 size = {1, 1, 1});
MeshData makeSphere(float radius = 0.5f, int rings = 12, int segments = 24);
MeshData makeCapsule(float radius = 0.5f, float height = 2.0f, int rings = 8, int segments = 20);
MeshData makeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
MeshData makePlane(float size = 10.0f);

} // namespace destruct
