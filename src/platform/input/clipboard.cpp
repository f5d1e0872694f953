// Clipboard over SDL2, with an in-process buffer when SDL video is not running.
#include "platform/input/clipboard.h"

#include "platform/core/log.h"

#include <SDL.h>

namespace destruct {

namespace {
std::string& buffer() {
    static std::string b;
    return b;
}
bool videoUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
} // namespace

std::string Clipboard::text() {
    if (!videoUp()) return buffer();
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
}

void Clipboard::setText(const std::string& text) {
    if (!videoUp()) {
        buffer() = text;
        return;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) log::warn(std::string("clipboard: ") + SDL_GetError());
}

} // namespace destruct
