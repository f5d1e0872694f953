// The desktop front end: event pump, drawing order, presenting and frame pacing.
#include "platform/desktop/desktop.h"

#include "platform/desktop/console_overlay.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/internal/imgui_layer.h"
#include "platform/desktop/internal/sprite_cache.h"
#include "platform/desktop/widget_input.h"
#include "platform/desktop/widget_painter.h"
#include "platform/gl/gl_backend.h"
#include "platform/input/input.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/director.h"
#include "platform/ui/screen.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace destruct {

namespace {

// Steady time never jumps when the wall clock is set, but its origin is arbitrary: only
// differences between two readings mean anything as durations.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Decides which overlay claim applies to an event: the mouse claim for these types, the keyboard
// claim for everything else, window events included.
bool isPointerEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

} // namespace

// Member order matters: the painter's fonts come from imgui, so imgui must be built first.
// Destruction runs in reverse, so the painter goes before the sprites and fonts it was given.
struct Desktop::Overlays {
    Overlays(Window& w, SceneDirector& d, const std::string& assetsDir, const std::string& glyphs)
        : imgui(w, glyphs), sprites(assetsDir), painter({imgui.regular(), imgui.bold(), imgui.display()}),
          console(d) {
        painter.setSprites(&sprites);
    }
    ImGuiLayer imgui;
    SpriteCache sprites;
    WidgetPainter painter;
    WidgetInput widgetInput;
    ConsoleOverlay console;
    DesktopInput input;
    bool swallowGrave = false; // the back-quote that opened or closed the console also types itself
};

Desktop::Desktop(SceneDirector& director, const DesktopOptions& options)
    : director_(director), options_(options) {}

// Also runs when open gives up midway; resetting a pointer that was never filled does nothing.
Desktop::~Desktop() {
    // GL objects go while the window's context still exists.
    overlays_.reset();
    renderer_.reset();
    window_.reset();
}

// Each step rests on the one before: the window brings the GL context, the back end needs that
// context, and the overlays need the window. On failure the result is null, `error` is handed to
// the step that failed, and the half-built Desktop releases what it already holds.
std::unique_ptr<Desktop> Desktop::open(SceneDirector& director, const DesktopOptions& options,
                                       std::string& error) {
    // The constructor is private, so std::make_unique could not call it.
    auto d = std::unique_ptr<Desktop>(new Desktop(director, options));
    d->window_ = Window::open(options.window, error);
    if (!d->window_) return nullptr;
    auto backend = gl::makeGlBackend(options.assetsDir + "/shaders", error);
    if (!backend) return nullptr;
    d->renderer_ = std::make_unique<Renderer>(std::move(backend));
    d->overlays_ = std::make_unique<Overlays>(*d->window_, director, options.assetsDir, options.glyphText);
    QualitySettings::setDisplayRefreshRate(d->window_->refreshRate());
    Screen::setSize(d->window_->pixelWidth(), d->window_->pixelHeight());
    // Gives the first pace a real starting point to measure its wait from.
    d->lastPresent_ = nowSeconds();
    return d;
}

// Each event passes through the console key, ImGui, the widgets and then the game's input. Sizes
// are read once before the loop, so one batch of events is converted with one scale.
bool Desktop::pollEvents() {
    Scene* scene = director_.scene();
    Overlays& o = *overlays_;
    int pw = window_->pixelWidth(), ph = window_->pixelHeight();
    o.input.setWindowSize(window_->pointWidth(), window_->pointHeight(), pw, ph);
    // Turns mouse points into pixels: 2560 pixels across 1280 points gives 2. The lower bound of 1
    // avoids a division by zero.
    float pixelsPerPoint = float(pw) / float(std::max(window_->pointWidth(), 1));
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The loop goes on after a quit, so the events queued behind it are still handled before
        // false is returned.
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11)
            window_->toggleFullscreen();
        // Repeats are ignored, or holding the key would flicker the console. Skipping the rest
        // keeps the key from both ImGui and the game.
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_GRAVE) {
            o.console.toggle();
            o.swallowGrave = true;
            continue;
        }
        if (e.type == SDL_TEXTINPUT && o.swallowGrave && std::string(e.text.text) == "`") {
            o.swallowGrave = false;
            continue;
        }
        // Comes before the scene check, so the console takes input even when no scene is loaded.
        o.imgui.processEvent(e);
        if (!scene) continue;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            o.input.releaseAll(*scene);
        // The console window comes first, then widget-owned input, then the game.
        bool pointerFree = !o.imgui.wantsMouse(), keysFree = !o.imgui.wantsKeyboard();
        WidgetInput::Left left;
        if (isPointerEvent(e) ? pointerFree : keysFree)
            left = o.widgetInput.handle(e, *scene, renderer_->lastPacket().widgets, pixelsPerPoint, pw, ph);
        // Input sees the event even when an overlay or widget owns it; the two flags only stop new
        // presses, so a press or key already down can still be released.
        o.input.handle(e, *scene, pointerFree && left.pointer, keysFree && left.keys);
    }
    // Read again because the events just handled may have resized the window or moved it to
    // another display.
    Screen::setSize(window_->pixelWidth(), window_->pixelHeight());
    QualitySettings::setDisplayRefreshRate(window_->refreshRate());
    // Touch screens can be plugged in while the game runs.
    Input::setTouchDevices(SDL_GetNumTouchDevices());
    if (director_.scene()) o.input.applyAxes(*director_.scene());
    return open;
}

// The scene is rendered first because the painter reads the packet of that render and ImGui draws
// over the result. Widgets go into the background list, which keeps them under the console.
void Desktop::draw() {
    Scene* scene = director_.scene();
    int w = window_->pixelWidth(), h = window_->pixelHeight();
    if (scene) renderer_->render(*scene, w, h);
    Overlays& o = *overlays_;
    o.imgui.beginFrame();
    if (scene)
        o.painter.draw(renderer_->lastPacket().widgets, *o.imgui.backgroundDrawList(), nowSeconds(),
                       o.widgetInput.mouse());
    o.console.draw();
    o.imgui.endFrame();
}

std::vector<uint8_t> Desktop::readPixels(int& width, int& height) const {
    width = window_->pixelWidth();
    height = window_->pixelHeight();
    return renderer_->readPixels(width, height);
}

void Desktop::present() {
    // Set on each present, so a changed quality setting takes effect with the next frame.
    window_->setVSync(options_.unpaced ? 0 : QualitySettings::current().vSyncCount);
    window_->present();
    if (!options_.unpaced) pace();
    // Taken after the wait, so the next frame's interval starts here and a late frame is not made
    // up by shorter ones.
    lastPresent_ = nowSeconds();
}

void Desktop::pace() {
    // Without a cap of its own the game runs at the display's rate; that also holds when the driver
    // ignores the swap interval (virtual displays), so a frame never comes faster than a refresh.
    int fps = QualitySettings::targetFrameRate();
    // A positive target rate wins even with vsync on. With no target, vsync on and a 60 Hz
    // display, the cap is 60; with vsync off too, there is no wait at all.
    if (fps <= 0 && QualitySettings::current().vSyncCount > 0) fps = QualitySettings::displayRefreshRate();
    if (fps <= 0) return;
    // At 50 fps a frame last shown at 10.000 s makes the next due at 10.020; reaching this line at
    // 10.015 sleeps 5 ms, and at 10.030 not at all.
    double wait = lastPresent_ + 1.0 / fps - nowSeconds();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

} // namespace destruct
