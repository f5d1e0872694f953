// GlRenderer: the forward renderer's passes (shadow cascades, sky, opaque, glass, post) over GL objects.
#pragma once

#include "platform/render/frame_builder.h"
#include "platform/render/gl/frame_targets.h"
#include "platform/render/gl/gl_shader.h"
#include "platform/render/gl/gpu_mesh_cache.h"
#include "platform/render/gl/shadow_map.h"
#include "platform/render/gl/texture_cache.h"
#include "platform/render/renderer.h"
#include "platform/render/shadow_cascades.h"

#include <memory>

namespace destruct::gl {

/// Owns every GL object of the renderer; lives and dies with the GL context current.
class GlRenderer {
  public:
    GlRenderer();
    ~GlRenderer();
    bool load(const std::string& shaderDir, std::string& error);
    void render(Scene& scene, int width, int height);
    const Renderer::Stats& stats() const { return stats_; }

  private:
    void uploadInstances();
    void drawShadows();
    void drawSky();
    void setLighting(GlShader& s);
    void drawBatches(const std::vector<DrawBatch>& batches, const std::vector<size_t>& offsets, bool glass);
    void drawParticles();
    void drawPost(int width, int height);
    void drawInstanced(const DrawBatch& b, size_t offset);

    GlShader mesh_, shadow_, sky_, blur_, composite_, particle_;
    GLuint instanceBuffer_ = 0, emptyVao_ = 0, particleVao_ = 0, particleBuffer_ = 0;
    std::unique_ptr<GpuMeshCache> meshes_;
    TextureCache textures_;
    ShadowMap shadowMap_;
    FrameTargets targets_;
    FramePacket packet_;
    ShadowCascades cascades_;
    std::vector<size_t> opaqueOffsets_, glassOffsets_;
    std::vector<InstanceData> staging_;
    Renderer::Stats stats_;
    int shadowKind_ = 0;
    int frame_ = 0;
};

} // namespace destruct::gl
