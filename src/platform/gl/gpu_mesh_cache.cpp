// The shared mesh buffers: appending meshes, growing by copying on the GPU, packing out forgotten ones.
#include "platform/gl/internal/gpu_mesh_cache.h"

#include "platform/render/frame_packet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace destruct::gl {

namespace {

// Small to start with: the buffers double as meshes come (a copy on the GPU), so every scene with a
// terrain grows them, and packing starts once a buffer this size is mostly forgotten meshes.
constexpr size_t kInitialVertices = 1 << 12;
constexpr size_t kInitialIndices = 1 << 14;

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

bool indicesValid(const MeshData& d) {
    for (uint32_t i : d.indices)
        if (i >= d.vertices.size()) return false;
    return true;
}

/// A new buffer of `bytes` holding the first `used` bytes of `old` (which is deleted).
GLuint grown(GLuint old, size_t used, size_t bytes) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    glBindBuffer(GL_COPY_WRITE_BUFFER, b);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes), nullptr, GL_STATIC_DRAW);
    if (old && used > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, old);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, GLsizeiptr(used));
    }
    if (old) glDeleteBuffers(1, &old);
    return b;
}

} // namespace

GpuMeshCache::GpuMeshCache(GLuint instanceBuffer) : instanceBuffer_(instanceBuffer) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    for (GLuint loc = 0; loc <= 6; ++loc)
        glEnableVertexAttribArray(loc);
    for (GLuint loc = 2; loc <= 6; ++loc)
        glVertexAttribDivisor(loc, 1);
    glBindVertexArray(0);
    reserve(kInitialVertices, kInitialIndices);
}

GpuMeshCache::~GpuMeshCache() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
}

void GpuMeshCache::reserve(size_t vertices, size_t indices) {
    if (vertices <= vertexCapacity_ && indices <= indexCapacity_ && vertexBuffer_) return;
    size_t vcap = std::max(vertexCapacity_, kInitialVertices),
           icap = std::max(indexCapacity_, kInitialIndices);
    while (vcap < vertices)
        vcap *= 2;
    while (icap < indices)
        icap *= 2;
    glBindVertexArray(0);
    if (vcap != vertexCapacity_ || !vertexBuffer_)
        vertexBuffer_ = grown(vertexBuffer_, vertexCount_ * sizeof(Vertex), vcap * sizeof(Vertex));
    if (icap != indexCapacity_ || !indexBuffer_)
        indexBuffer_ = grown(indexBuffer_, indexCount_ * sizeof(uint32_t), icap * sizeof(uint32_t));
    vertexCapacity_ = vcap;
    indexCapacity_ = icap;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, n)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBindVertexArray(0);
}

void GpuMeshCache::upload(const MeshData& d, GpuMesh& m) {
    m.bounds = boundingSphere(d);
    if (!indicesValid(d) || d.indices.empty()) return;
    // Meshes without normals (fracture pieces) stay indexed with shared corners; the fragment shader
    // finds each face's normal from the slope of its position, so no vertex is split per face.
    bool flat = d.normals.size() != d.vertices.size();
    std::vector<Vertex> verts;
    verts.reserve(d.vertices.size());
    for (size_t i = 0; i < d.vertices.size(); ++i) {
        Vec3 p = d.vertices[i], n = flat ? Vec3{} : d.normals[i];
        verts.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
    }
    reserve(vertexCount_ + verts.size(), indexCount_ + d.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(vertexCount_ * sizeof(Vertex)),
                    GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data());
    glBindBuffer(GL_COPY_WRITE_BUFFER, indexBuffer_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(indexCount_ * sizeof(uint32_t)),
                    GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data());
    m.firstIndex = GLuint(indexCount_);
    m.indexCount = GLsizei(d.indices.size());
    m.baseVertex = GLint(vertexCount_);
    m.vertexCount = verts.size();
    vertexCount_ += verts.size();
    indexCount_ += d.indices.size();
}

const GpuMesh& GpuMeshCache::get(const std::shared_ptr<const MeshData>& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && !it->second.source.expired()) return it->second;
    GpuMesh m;
    m.source = mesh;
    upload(*mesh, m);
    return meshes_[mesh.get()] = m; // a reused address replaces the gone mesh's entry
}

void GpuMeshCache::bind(size_t instanceOffset) const {
    glBindVertexArray(vao_);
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
        if (it->second.source.expired())
            it = meshes_.erase(it);
        else
            ++it;
    }
    size_t live = 0;
    for (auto& [key, m] : meshes_)
        live += m.vertexCount;
    // Terrain edits and fracture sets come and go: pack once most of the buffers is forgotten meshes.
    if (vertexCount_ > kInitialVertices && live * 2 < vertexCount_) repack();
}

void GpuMeshCache::repack() {
    std::vector<std::shared_ptr<const MeshData>> live;
    for (auto& [key, m] : meshes_)
        if (auto s = m.source.lock()) live.push_back(std::move(s));
    meshes_.clear();
    vertexCount_ = indexCount_ = 0;
    for (auto& s : live)
        get(s);
}

} // namespace destruct::gl
