// Renderer: draws a scene with OpenGL 3.3 (shadows, sky, fog, glass, screen effects) into the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

class Scene;

class Renderer {
  public:
    /// Made in the current GL context (the window's), shaders read from `shaderDir`; null with `error`
    /// when the shaders do not build. Must be destroyed while that context is current.
    static std::unique_ptr<Renderer> create(const std::string& shaderDir, std::string& error);
    ~Renderer();

    /// Draws the scene's main camera view into the window's framebuffer of width x height pixels, with
    /// the quality level's shadows, anti-aliasing and texture resolution.
    void render(Scene& scene, int width, int height);
    /// The window framebuffer's pixels as RGB rows from the top down (for screenshots).
    std::vector<uint8_t> readPixels(int width, int height) const;

    struct Stats {
        int drawCalls = 0; ///< instanced draws this frame, shadow passes included
        int instances = 0; ///< objects drawn in the main view
        int batches = 0;   ///< (mesh, look) groups in the main view
        int shadowCascades = 0;
    };
    const Stats& lastStats() const;

  private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace destruct
