// GpuMeshCache: every drawn mesh in one shared vertex and index buffer, uploaded on first draw.
#pragma once

#include "platform/core/mesh_data.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <memory>
#include <unordered_map>

namespace destruct::gl {

/// Where one mesh sits in the shared buffers.
struct GpuMesh {
    GLuint firstIndex = 0;  ///< into the shared index buffer
    GLsizei indexCount = 0; ///< 0 when the mesh's indices were unusable: nothing is drawn
    GLint baseVertex = 0;   ///< added to each of the mesh's indices
    size_t vertexCount = 0;
    glm::vec4 bounds{0, 0, 0, 0}; ///< bounding sphere in the mesh's space: centre xyz, radius w
    std::weak_ptr<const MeshData> source;
};

/// One vertex array over the shared buffers, so draws of different meshes need no rebinding and one
/// multi-draw can cover them all. Its instance attributes (locations 2..6) read the shared instance
/// buffer. Meshes without normals get zero normals, which the shaders take as "shade flat".
class GpuMeshCache {
  public:
    explicit GpuMeshCache(GLuint instanceBuffer);
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    /// Where `mesh` is, uploading it if needed. Valid until the next `get` of a new mesh or `sweep`.
    const GpuMesh& get(const std::shared_ptr<const MeshData>& mesh);
    /// Binds the shared vertex array with its instance attributes starting `instanceOffset` bytes in.
    void bind(size_t instanceOffset) const;
    /// Forgets meshes the library no longer holds, and packs the buffers when most of them is unused.
    void sweep();
    size_t size() const { return meshes_.size(); }

  private:
    struct Vertex {
        float p[3];
        float n[3];
    };
    void upload(const MeshData& d, GpuMesh& m);
    void reserve(size_t vertices, size_t indices);
    void repack();

    GLuint instanceBuffer_;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    size_t vertexCount_ = 0, indexCount_ = 0; ///< in use, forgotten meshes' space included
    std::unordered_map<const MeshData*, GpuMesh> meshes_;
};

} // namespace destruct::gl
