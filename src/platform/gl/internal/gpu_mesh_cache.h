// GpuMeshCache: vertex arrays for MeshLibrary meshes, uploaded on first draw and freed when the mesh goes.
#pragma once

#include "platform/core/mesh_data.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>

namespace destruct::gl {

struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;       ///< 0 when the mesh's indices were unusable: nothing is drawn
    bool flat = false;            ///< no normals of its own: the shader takes each face's from its slope
    glm::vec4 bounds{0, 0, 0, 0}; ///< bounding sphere in the mesh's space: centre xyz, radius w
    std::weak_ptr<const MeshData> source;
};

/// Each mesh's VAO also points its instance attributes (locations 2..6) into the shared instance buffer.
class GpuMeshCache {
  public:
    explicit GpuMeshCache(GLuint instanceBuffer) : instanceBuffer_(instanceBuffer) {}
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    /// The GPU copy of `mesh`, uploading it if needed. Valid until the next `sweep`.
    const GpuMesh& get(const std::shared_ptr<const MeshData>& mesh);
    /// Binds the mesh's VAO with its instance attributes starting at `instanceOffset` bytes.
    void bind(const GpuMesh& m, size_t instanceOffset) const;
    /// Frees meshes the library no longer holds.
    void sweep();
    size_t size() const { return meshes_.size(); }

  private:
    GLuint instanceBuffer_;
    std::unordered_map<const MeshData*, GpuMesh> meshes_;
};

} // namespace destruct::gl
