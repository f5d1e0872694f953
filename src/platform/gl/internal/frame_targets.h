// FrameTargets: the offscreen buffers a frame draws into (multisampled when asked), resolved to textures.
#pragma once

#include <epoxy/gl.h>

namespace destruct::gl {

/// Owns its framebuffers; needs the GL context current when used or destroyed.
class FrameTargets {
  public:
    FrameTargets() = default;
    ~FrameTargets();
    FrameTargets(const FrameTargets&) = delete;
    FrameTargets& operator=(const FrameTargets&) = delete;

    /// (Re)makes the buffers for a size and a sample count (0 = no multisampling; clamped to the GPU's).
    void ensure(int width, int height, int samples);
    /// The framebuffer the scene draws into.
    GLuint sceneFramebuffer() const { return samples_ > 0 ? msFbo_ : resolveFbo_; }
    /// Copies multisampled colour and depth into the resolved textures (nothing to do without MSAA).
    void resolve();
    GLuint colorTexture() const { return colorTex_; }
    GLuint depthTexture() const { return depthTex_; }
    /// Half-size colour textures for the blur's two passes.
    GLuint blurFramebuffer(int i) const { return blurFbo_[i]; }
    GLuint blurTexture(int i) const { return blurTex_[i]; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

  private:
    void release();
    int width_ = 0, height_ = 0, samples_ = -1;
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint resolveFbo_ = 0, colorTex_ = 0, depthTex_ = 0;
    GLuint blurFbo_[2] = {}, blurTex_[2] = {};
};

} // namespace destruct::gl
