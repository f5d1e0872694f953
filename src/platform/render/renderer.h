// Renderer: turns a scene into a frame packet each frame and hands it to a back end to draw.
#pragma once

#include "platform/render/frame_packet.h"
#include "platform/render/render_backend.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace destruct {

class Scene;

class Renderer {
  public:
    explicit Renderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

    /// Draws the scene's main camera view at width x height pixels with the quality level's shadows,
    /// anti-aliasing and texture resolution, and leaves the figures in the scene's RenderWorld. The packet
    /// also carries the widgets, for the desktop to paint over the view.
    void render(Scene& scene, int width, int height);
    /// The back end's framebuffer as RGB rows from the top down (for screenshots).
    std::vector<uint8_t> readPixels(int width, int height) const {
        return backend_->readPixels(width, height);
    }
    const RenderStats& lastStats() const { return backend_->stats(); }
    /// The packet drawn last.
    const FramePacket& lastPacket() const { return packet_; }

  private:
    std::unique_ptr<RenderBackend> backend_;
    FramePacket packet_;
};

/// Fills the packet's drawing settings from the active quality level: shadow kind and cascades,
/// anti-aliasing and texture resolution.
void applyQuality(FramePacket& packet);

} // namespace destruct
