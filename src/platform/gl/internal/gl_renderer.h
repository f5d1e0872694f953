// GlRenderer: the GL back end's passes (shadow cascades, sky, opaque, glass, post) over GL objects.
#pragma once

#include "platform/gl/internal/frame_targets.h"
#include "platform/gl/internal/gl_shader.h"
#include "platform/gl/internal/gpu_mesh_cache.h"
#include "platform/gl/internal/shadow_map.h"
#include "platform/gl/internal/texture_cache.h"
#include "platform/render/render_backend.h"

#include <array>
#include <memory>

namespace destruct::gl {

/// Owns every GL object of the renderer; lives and dies with the GL context current.
class GlRenderer : public RenderBackend {
  public:
    GlRenderer();
    ~GlRenderer() override;
    bool load(const std::string& shaderDir, std::string& error);
    void draw(const FramePacket& packet, int width, int height) override;
    std::vector<uint8_t> readPixels(int width, int height) const override;
    const RenderStats& stats() const override { return stats_; }

  private:
    struct Range {
        size_t offset = 0; ///< bytes into the instance buffer
        GLsizei count = 0;
    };
    void uploadInstances();
    void appendVisible(const std::vector<DrawBatch>& batches, const glm::mat4& viewProjection,
                       bool shadowPass, std::vector<Range>& ranges);
    void drawShadows();
    void drawSky();
    void setLighting(GlShader& s);
    void drawBatches(const std::vector<DrawBatch>& batches, const std::vector<Range>& ranges, bool glass);
    void drawParticles();
    void drawPost(int width, int height);
    void drawInstanced(const DrawBatch& b, Range range);

    GlShader mesh_, shadow_, sky_, blur_, composite_, particle_;
    GLuint instanceBuffer_ = 0, emptyVao_ = 0, particleVao_ = 0, particleBuffer_ = 0;
    std::unique_ptr<GpuMeshCache> meshes_;
    TextureCache textures_;
    ShadowMap shadowMap_;
    FrameTargets targets_;
    const FramePacket* packet_ = nullptr; ///< the packet being drawn, during `draw`
    std::vector<Range> opaqueRanges_, glassRanges_;
    std::array<std::vector<Range>, kMaxShadowCascades> shadowRanges_;
    std::vector<InstanceData> staging_;
    RenderStats stats_;
    int frame_ = 0;
};

} // namespace destruct::gl
