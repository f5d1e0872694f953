// The window's size in pixels, as the widgets lay out against it (1920x1080 when headless).
#pragma once

namespace destruct {

class Screen {
  public:
    /// Pixels; the renderer sets them when the window opens or is resized.
    static int width() { return width_; }
    static int height() { return height_; }
    /// Sizes below one pixel are taken as one.
    static void setSize(int width, int height) {
        width_ = width < 1 ? 1 : width;
        height_ = height < 1 ? 1 : height;
    }

  private:
    static inline int width_ = 1920;
    static inline int height_ = 1080;
};

} // namespace destruct
