// ShadowMap: a depth texture array with one layer per cascade, sampled with hardware comparison.
#pragma once

#include <epoxy/gl.h>

namespace destruct::gl {

/// Owns its texture and framebuffer; needs the GL context current when used or destroyed.
class ShadowMap {
  public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// (Re)makes the array for `size` texels a side and `layers` cascades.
    void ensure(int size, int layers);
    /// Binds the framebuffer to draw depth into one layer, cleared, with its viewport.
    void beginLayer(int layer);
    GLuint texture() const { return texture_; }
    int size() const { return size_; }

  private:
    GLuint texture_ = 0, fbo_ = 0;
    int size_ = 0, layers_ = 0;
};

} // namespace destruct::gl
