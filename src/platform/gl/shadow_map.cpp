// The cascade depth array and drawing into its layers.
#include "platform/gl/internal/shadow_map.h"

namespace destruct::gl {

// Keeps one depth texture array and one framebuffer that takes its layers in turn. ensure makes
// the array anew when the size or layer count changes, and has to run before beginLayer, which
// attaches one layer and clears it for drawing. Both GL names start at 0, which GL's delete calls
// ignore, so a map that was never sized can be destroyed too.
ShadowMap::~ShadowMap() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
}

void ShadowMap::ensure(int size, int layers) {
    if (size == size_ && layers == layers_) return;
    // The framebuffer outlives a resize; beginLayer attaches the new texture to it.
    glDeleteTextures(1, &texture_);
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    size_ = size;
    layers_ = layers;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, layers, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float white[] = {1, 1, 1, 1}; // outside the map: lit
    glTexParameterfv(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BORDER_COLOR, white);
    // A lookup gives the comparison's result, not the depth: reference 0.4 against stored 0.5
    // passes and reads 1, lit.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

void ShadowMap::beginLayer(int layer) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, texture_, 0, layer);
    // Only depth is attached, so colour drawing and reading are switched off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, size_, size_);
    // The clear obeys the depth write mask, so depth writes must be on here.
    glClear(GL_DEPTH_BUFFER_BIT);
}

} // namespace destruct::gl
