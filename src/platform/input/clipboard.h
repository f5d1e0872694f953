// The system clipboard: SDL's when a video driver is up, an in-process buffer otherwise (headless).
#pragma once

#include <string>

namespace destruct {

class Clipboard {
  public:
    /// UTF-8 text; empty when the clipboard holds no text.
    static std::string text();
    static void setText(const std::string& text);
};

} // namespace destruct
