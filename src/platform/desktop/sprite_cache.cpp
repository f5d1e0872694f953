// SpriteCache: the GL textures of the widget sprites, read from PNG files under the assets directory.
#include "platform/desktop/internal/sprite_cache.h"

#include "platform/core/log.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

namespace destruct {

// Loads a sprite's PNG on its first request and keeps the GL texture name in a map, so later
// requests skip the disk; the destructor deletes the textures, which needs their GL context still
// current.
SpriteCache::~SpriteCache() {
    for (auto& [name, tex] : textures_)
        if (tex) glDeleteTextures(1, &tex);
}

unsigned SpriteCache::texture(const std::string& sprite) {
    auto it = textures_.find(sprite);
    if (it != textures_.end()) return it->second;
    // The new entry starts at 0 and tex refers to it: a failed load leaves that 0 behind, so the
    // file is not tried again, while a good load writes the texture name straight into the map.
    unsigned& tex = textures_[sprite];
    const std::string file = dir_ + "/" + sprite + ".png";
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        log::debug("sprite " + sprite + ": no readable " + file);
        return tex;
    }
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    stbi_image_free(pixels);
    return tex;
}

} // namespace destruct
