// ImGuiLayer: Dear ImGui over the window's GL context, in window pixels, with the game's two fonts.
#pragma once

#include <string>

union SDL_Event;
struct ImFont;
struct ImDrawList;

namespace destruct {

class Window;

/// One per window; the window and its GL context must outlive it.
class ImGuiLayer {
  public:
    /// Starts ImGui on the window with DejaVu Sans (regular and bold) from the system font path, with
    /// WenQuanYi Micro Hei merged in for the kana and Chinese characters of `glyphText` (UTF-8). The atlas
    /// holds Latin-1, Cyrillic and the characters of `glyphText`, nothing more.
    ImGuiLayer(Window& window, const std::string& glyphText);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    void processEvent(const SDL_Event& e);
    /// Starts a frame whose coordinates are window pixels (origin top left).
    void beginFrame();
    /// Draws everything queued this frame into the window's framebuffer.
    void endFrame();

    /// True while an ImGui window (the console) wants the mouse or the keyboard.
    bool wantsMouse() const;
    bool wantsKeyboard() const;
    /// Drawn under every ImGui window; valid between beginFrame and endFrame.
    ImDrawList* backgroundDrawList() const;
    /// Null when the font file is missing (ImGui's own font stands in).
    ImFont* regular() const { return regular_; }
    ImFont* bold() const { return bold_; }
    /// Bold at a title's size, for the Latin letters and digits only; null when the font is missing.
    ImFont* display() const { return display_; }

  private:
    Window& window_;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    ImFont* display_ = nullptr;
};

} // namespace destruct
