// Window: the game's SDL window with its OpenGL 3.3 core context (desktop runs only, never headless).
#pragma once

#include <memory>
#include <string>

namespace destruct {

struct WindowOptions {
    std::string title = "destruct";
    int width = 1280, height = 720; ///< requested size in screen points
};

/// One per process. Opening it starts SDL video; closing it ends SDL video again.
class Window {
  public:
    /// Opens a resizable window with a current GL 3.3 core context; null with `error` when it cannot.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// The drawable size in pixels (larger than the window's points on high-density screens).
    int pixelWidth() const;
    int pixelHeight() const;
    /// The window's size in screen points, as mouse events report positions.
    int pointWidth() const;
    int pointHeight() const;
    /// Refresh rate of the display the window is on, in hertz (60 when unknown).
    int refreshRate() const;

    void toggleFullscreen();
    bool fullscreen() const;
    /// 0 presents at once, 1 waits for each refresh; changes only when the value differs from the last.
    void setVSync(int interval);
    /// Shows the frame drawn since the last call.
    void present();

    /// The SDL_Window and SDL_GLContext, for the widget back end; valid while the window is open.
    void* nativeWindow() const;
    void* nativeContext() const;

  private:
    Window() = default;
    struct Handles;
    std::unique_ptr<Handles> h_;
};

} // namespace destruct
