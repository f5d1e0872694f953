// Offscreen colour and depth buffers, multisampled ones and their resolve, and the blur targets.
#include "platform/gl/internal/frame_targets.h"

#include <algorithm>

namespace destruct::gl {

namespace {

// Keeps one set of offscreen buffers sized to the window and rebuilds it when the size or sample
// count changes. The scene goes into multisampled renderbuffers when samples are used, and
// resolve() then copies them into the plain textures that later passes sample; otherwise it goes
// straight into those textures. Two half-size colour targets serve the blur. ensure() must come
// before the framebuffers are used, and resolve() after the scene is drawn.
GLuint makeTexture(GLint internal, int w, int h, GLenum format, GLenum type) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

} // namespace

FrameTargets::~FrameTargets() {
    release();
}

// GL ignores the name 0 in deletes, so this works on a half-filled or empty set; zeroing the names
// afterwards keeps a second call harmless.
void FrameTargets::release() {
    GLuint fbos[] = {msFbo_, resolveFbo_, blurFbo_[0], blurFbo_[1]};
    glDeleteFramebuffers(4, fbos);
    GLuint rbs[] = {msColor_, msDepth_};
    glDeleteRenderbuffers(2, rbs);
    GLuint texs[] = {colorTex_, depthTex_, blurTex_[0], blurTex_[1]};
    glDeleteTextures(4, texs);
    msFbo_ = msColor_ = msDepth_ = resolveFbo_ = colorTex_ = depthTex_ = 0;
    blurFbo_[0] = blurFbo_[1] = blurTex_[0] = blurTex_[1] = 0;
}

void FrameTargets::ensure(int width, int height, int samples) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A count of 1 or less becomes 0, meaning no multisampling; a request for 8 on a GPU that
    // allows 4 becomes 4. Clamping before the comparison below stops an oversized request from
    // rebuilding every frame.
    samples = samples > 1 ? std::min(samples, int(maxSamples)) : 0;
    // samples_ starts at -1, which no clamped count equals, so the first call gets past this.
    if (width == width_ && height == height_ && samples == samples_) return;
    release();
    width_ = width;
    height_ = height;
    samples_ = samples;

    colorTex_ = makeTexture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE);
    depthTex_ = makeTexture(GL_DEPTH_COMPONENT24, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
    // makeTexture leaves the new texture bound, so these calls change depthTex_: depth is read as
    // stored, not blended between neighbours.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex_, 0);

    if (samples_ > 0) {
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        // The depth format matches depthTex_, as GL requires for a depth blit.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    }

    // Halving rounds down, so 1281 gives 640, and a width of 1 is held at 1 because a 0-sized
    // attachment makes a framebuffer incomplete.
    int bw = std::max(1, width / 2), bh = std::max(1, height / 2);
    for (int i = 0; i < 2; ++i) {
        blurTex_[i] = makeTexture(GL_RGBA8, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE);
        glGenFramebuffers(1, &blurFbo_[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, blurFbo_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurTex_[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTargets::resolve() {
    if (samples_ <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // Both rectangles are the same size because GL does not allow scaling from a multisampled
    // source.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace destruct::gl
