// The SDL window and its GL context.
#include "platform/desktop/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace destruct {

// Owns an SDL window and its GL context behind an opaque struct, which keeps SDL types out of the
// header. open starts SDL video, creates the window, then the context, and checks the GL version;
// the destructor undoes this in reverse. The other methods pass straight to SDL and rely on both
// handles being set, which a successful open guarantees.
struct Window::Handles {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The last interval asked for; -1 matches neither 0 nor 1, so the first such setVSync call
    // reaches SDL.
    int vsync = -1;
};

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    // Failing here returns before a Window exists, so no destructor runs to quit a subsystem that
    // did not start.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // From here on a failed step just returns: destroying w releases whatever was made so far and
    // quits SDL video.
    auto w = std::unique_ptr<Window>(new Window());
    w->h_ = std::make_unique<Handles>();
    w->h_->window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->h_->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->h_->context = SDL_GL_CreateContext(w->h_->window);
    if (!w->h_->context) {
        error = std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->h_->window, w->h_->context);
    // epoxy encodes the version as ten times major plus minor, so 33 is 3.3 and 21 prints as 2.1.
    // It asks the current context, hence the call above.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return nullptr;
    }
    return w;
}

Window::~Window() {
    // The context goes before the window it was made for; either may be missing after a failed
    // open.
    if (h_ && h_->context) SDL_GL_DeleteContext(h_->context);
    if (h_ && h_->window) SDL_DestroyWindow(h_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Last one out shuts SDL down fully, which also releases its session-bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

int Window::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(h_->window, &w, &h);
    return w;
}

int Window::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(h_->window, &w, &h);
    return h;
}

int Window::pointWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(h_->window, &w, &h);
    return w;
}

int Window::pointHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(h_->window, &w, &h);
    return h;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(h_->window);
    // Some displays report a rate of 0 for unknown, so that falls back to 60 just like a failed
    // query.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

void Window::toggleFullscreen() {
    SDL_SetWindowFullscreen(h_->window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::fullscreen() const {
    // SDL's desktop fullscreen flag contains the plain fullscreen bit, so a nonzero result covers
    // both modes.
    return (SDL_GetWindowFlags(h_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setVSync(int interval) {
    if (interval == h_->vsync) return;
    h_->vsync = interval;
    SDL_GL_SetSwapInterval(interval > 0 ? 1 : 0);
}

void Window::present() {
    SDL_GL_SwapWindow(h_->window);
}

void* Window::nativeWindow() const {
    return h_->window;
}
void* Window::nativeContext() const {
    return h_->context;
}

} // namespace destruct
