// TextureCache: GL textures for material texture names, made within a per-frame upload time slice.
#pragma once

#include <epoxy/gl.h>
#include <map>
#include <set>
#include <string>

namespace destruct::gl {

/// Owns its textures; needs the GL context current when used or destroyed.
class TextureCache {
  public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Starts a frame: `halvings` of the full 512-texel size (quality), `sliceMs` of upload time allowed.
    void beginFrame(int halvings, int sliceMs);
    /// The texture for a name, or 0 when there is none (yet: uploads beyond the slice wait a frame).
    GLuint get(const std::string& name);
    /// A 1x1 white texture for plain materials.
    GLuint white() const { return white_; }

  private:
    void clear();
    std::map<std::string, GLuint> textures_;
    std::set<std::string> unknown_;
    GLuint white_ = 0;
    int halvings_ = -1;
    double budgetEnd_ = 0;
    bool uploadedThisFrame_ = false;
};

} // namespace destruct::gl
