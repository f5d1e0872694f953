// Procedural textures uploaded with mipmaps at the quality's resolution, a time slice at a time.
#include "platform/gl/internal/texture_cache.h"

#include "platform/core/log.h"
#include "platform/render/procedural_texture.h"

#include <algorithm>
#include <chrono>

namespace destruct::gl {

namespace {

// Makes GL textures from names on demand and keeps them until the resolution changes. beginFrame
// sets the resolution and the upload deadline, and has to run before the first named lookup
// because get shifts the full size by the stored halvings. get then answers from the cache, gives
// white for empty or unknown names, and otherwise makes the texture if the frame still has time.
constexpr int kFullSize = 512;

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Leaves the new texture bound to the active unit, so callers must bind their own again
// afterwards.
GLuint upload(const TextureImage& img) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

} // namespace

TextureCache::TextureCache() {
    TextureImage white{1, 1, {255, 255, 255, 255}};
    white_ = upload(white);
}

TextureCache::~TextureCache() {
    clear();
    glDeleteTextures(1, &white_);
}

// Names in unknown_ stay there, so a failed name is not tried again at another resolution.
void TextureCache::clear() {
    for (auto& [name, t] : textures_)
        glDeleteTextures(1, &t);
    textures_.clear();
}

void TextureCache::beginFrame(int halvings, int sliceMs) {
    // The limits keep textures between 512 texels (0 halvings) and 512 >> 5 = 16 texels a side.
    halvings = std::clamp(halvings, 0, 5);
    // halvings_ starts at -1, which no clamped value equals, so the first frame always sets it. GL
    // names handed out before a change are dead after it.
    if (halvings != halvings_) { // a new texture resolution: make them again
        clear();
        halvings_ = halvings;
    }
    budgetEnd_ = nowMs() + std::max(sliceMs, 0);
    uploadedThisFrame_ = false;
}

GLuint TextureCache::get(const std::string& name) {
    if (name.empty()) return white_;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (unknown_.count(name)) return white_;
    // At least one upload a frame, so a zero slice still makes progress.
    if (uploadedThisFrame_ && nowMs() > budgetEnd_) return 0;
    TextureImage img;
    if (!makeProceduralTexture(name, kFullSize >> halvings_, img)) {
        log::warn("no texture named \"" + name + "\"; drawing plain");
        unknown_.insert(name);
        return white_;
    }
    uploadedThisFrame_ = true;
    // The time is checked before the work, not during it, so one texture can overrun the slice.
    return textures_[name] = upload(img);
}

} // namespace destruct::gl
