// Renderer: the public face of the GL renderer.
#include "platform/render/renderer.h"

#include "platform/render/gl/gl_renderer.h"

namespace destruct {

struct Renderer::Impl {
    gl::GlRenderer gl;
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(const std::string& shaderDir, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->gl.load(shaderDir, error)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::render(Scene& scene, int width, int height) {
    impl_->gl.render(scene, width, height);
}

const Renderer::Stats& Renderer::lastStats() const {
    return impl_->gl.stats();
}

std::vector<uint8_t> Renderer::readPixels(int width, int height) const {
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom-up; images are stored top-down.
    std::vector<uint8_t> out(rows.size());
    size_t stride = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[size_t(height - 1 - y) * stride], stride, &out[size_t(y) * stride]);
    return out;
}

} // namespace destruct
