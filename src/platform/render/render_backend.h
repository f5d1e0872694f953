// RenderBackend: what draws a frame packet (the GL back end on a desktop, the null one headless).
#pragma once

#include "platform/render/frame_packet.h"

#include <cstdint>
#include <vector>

namespace destruct {

/// Figures of the last drawn frame.
struct RenderStats {
    int drawCalls = 0; ///< instanced draws this frame, shadow passes included
    int instances = 0; ///< objects drawn in the main view
    int batches = 0;   ///< (mesh, look) groups in the main view
    int shadowCascades = 0;
};

/// Draws only what the packet holds: it never reads the scene.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    /// Draws `packet` into the window's framebuffer of width x height pixels.
    virtual void draw(const FramePacket& packet, int width, int height) = 0;
    /// The framebuffer's pixels as RGB rows from the top down (for screenshots).
    virtual std::vector<uint8_t> readPixels(int width, int height) const = 0;
    virtual const RenderStats& stats() const = 0;
};

/// Draws nothing (headless runs and tests): counts what a back end would draw in the main view.
class NullBackend : public RenderBackend {
  public:
    void draw(const FramePacket& packet, int width, int height) override;
    /// A black picture of the asked size.
    std::vector<uint8_t> readPixels(int width, int height) const override;
    const RenderStats& stats() const override { return stats_; }

  private:
    RenderStats stats_;
};

} // namespace destruct
