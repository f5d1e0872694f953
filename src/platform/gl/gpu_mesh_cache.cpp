// Uploading meshes as indexed vertex arrays, with their normals or flagged to be shaded flat.
#include "platform/gl/internal/gpu_mesh_cache.h"

#include "platform/render/frame_packet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace destruct::gl {

namespace {

// Uploads each mesh the first time it is asked for and returns the same GPU copy afterwards.
// Entries are keyed by the mesh's address and watch its lifetime without extending it, so get()
// can notice a reused address and sweep() can free the dead. All vertex arrays share one instance
// buffer owned elsewhere, and bind() aims a mesh at its slice of it just before the draw. GL calls
// run throughout, including the destructor, so the context must be current.
struct Vertex {
    float p[3];
    float n[3];
};

void freeMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertexBuffer);
    if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
}

// Centres on the bounding box and reaches to the farthest vertex: points at x = 0 and x = 2 give
// centre 1, radius 1. Squared lengths are compared, so one square root is enough.
glm::vec4 boundingSphere(const MeshData& d) {
    if (d.vertices.empty()) return glm::vec4(0);
    Vec3 lo, hi;
    d.bounds(lo, hi);
    Vec3 c = (lo + hi) * 0.5f;
    float r = 0;
    for (Vec3 v : d.vertices)
        r = std::max(r, (v - c).sqrLength());
    return {c.x, c.y, c.z, std::sqrt(r)};
}

// One index past the vertices would have the GPU read outside the buffer, so get() uploads no
// geometry for such a mesh.
bool indicesValid(const MeshData& d) {
    for (uint32_t i : d.indices)
        if (i >= d.vertices.size()) return false;
    return true;
}

} // namespace

GpuMeshCache::~GpuMeshCache() {
    for (auto& [key, m] : meshes_)
        freeMesh(m);
}

// `mesh` must not be null. The returned reference lasts until the entry is erased by sweep() or by
// a later get() for a reused address.
const GpuMesh& GpuMeshCache::get(const std::shared_ptr<const MeshData>& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && !it->second.source.expired()) return it->second;
    if (it != meshes_.end()) { // the address was reused by a new mesh
        freeMesh(it->second);
        meshes_.erase(it);
    }
    GpuMesh m;
    m.source = mesh;
    const MeshData& d = *mesh;
    m.bounds = boundingSphere(d);
    std::vector<Vertex> verts;
    // Meshes without normals (fracture pieces) stay indexed with shared corners; the fragment shader
    // finds each face's normal from the slope of its position, so no vertex is split per face.
    m.flat = d.normals.size() != d.vertices.size();
    bool usable = indicesValid(d);
    if (usable) {
        for (size_t i = 0; i < d.vertices.size(); ++i) {
            Vec3 p = d.vertices[i], n = m.flat ? Vec3{} : d.normals[i];
            verts.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
        }
        m.indexCount = GLsizei(d.indices.size());
    }
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    if (usable) {
        glGenBuffers(1, &m.indexBuffer);
        // The index buffer binding is stored in the vertex array, so it must happen while m.vao is
        // bound; bind() then restores it for free.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)),
                     d.indices.data(), GL_STATIC_DRAW);
    }
    // Slots 2 to 5 take the model matrix's columns and 6 the colour, advancing once per instance.
    // Their pointers are left to bind(), which must run before every draw.
    for (GLuint loc = 2; loc <= 6; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    return meshes_[mesh.get()] = m;
}

// `instanceOffset` is in bytes. Moving the pointers makes instance 0 of the draw the first of its
// range, which GL 3.3 cannot do through a base instance argument.
void GpuMeshCache::bind(const GpuMesh& m, size_t instanceOffset) const {
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = sizeof(InstanceData);
    for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(instanceOffset + col * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(instanceOffset + offsetof(InstanceData, color)));
}

void GpuMeshCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            freeMesh(it->second);
            // erase returns the next entry, so the iterator advances only in the other branch.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace destruct::gl
