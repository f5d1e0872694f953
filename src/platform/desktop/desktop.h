// Desktop: the windowed game — window, renderer on the GL back end, widgets, console overlay and input.
#pragma once

#include "platform/desktop/window.h"
#include "platform/render/renderer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace destruct {

class SceneDirector;

struct DesktopOptions {
    WindowOptions window;
    std::string assetsDir; ///< shaders are read from assetsDir/shaders
    /// Screenshot runs: no vsync and no frame-rate cap, so frames come as fast as they draw.
    bool unpaced = false;
    /// UTF-8 text whose characters the interface font must hold beyond Latin (the game's translations);
    /// the font atlas is built for these characters only.
    std::string glyphText;
};

/// Drives the director's current scene; lives as long as the window. Not for headless runs.
class Desktop {
  public:
    static std::unique_ptr<Desktop> open(SceneDirector& director, const DesktopOptions& options,
                                         std::string& error);
    ~Desktop();

    /// Handles window and input events for the coming frame; false once the player closed the window.
    bool pollEvents();
    /// Draws the current scene, its widgets and the console overlay into the back buffer.
    void draw();
    /// The frame drawn last, before `present`: RGB rows from the top down.
    std::vector<uint8_t> readPixels(int& width, int& height) const;
    /// Shows the frame, then waits as the quality's vsync and the target frame rate ask.
    void present();
    const RenderStats& stats() const { return renderer_->lastStats(); }

  private:
    struct Overlays;
    Desktop(SceneDirector& director, const DesktopOptions& options);
    void pace();

    SceneDirector& director_;
    DesktopOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Overlays> overlays_;
    double lastPresent_ = 0;
};

} // namespace destruct
