// The desktop front end: event pump, drawing order, presenting and frame pacing.
#include "platform/render/desktop.h"

#include "platform/render/desktop_input.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/director.h"
#include "platform/ui/screen.h"

#include <SDL.h>
#include <chrono>
#include <thread>

namespace destruct {

namespace {

// Runs the window side of the program: events in, frames out, at a limited rate. open() makes the
// window first, since the renderer needs its GL context, and the destructor goes in reverse.
// pace() measures from lastPresent_, which open() starts and present() renews, on a steady clock
// that changes to the system time do not disturb.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct Desktop::Overlays {
    DesktopInput input;
};

Desktop::Desktop(SceneDirector& director, const DesktopOptions& options)
    : director_(director), options_(options) {}

Desktop::~Desktop() {
    // GL objects go while the window's context still exists.
    overlays_.reset();
    renderer_.reset();
    window_.reset();
}

// Returns null on failure, with error passed to the step that failed; whatever was already made is
// released with d.
std::unique_ptr<Desktop> Desktop::open(SceneDirector& director, const DesktopOptions& options,
                                       std::string& error) {
    auto d = std::unique_ptr<Desktop>(new Desktop(director, options));
    d->window_ = Window::open(options.window, error);
    if (!d->window_) return nullptr;
    d->renderer_ = Renderer::create(options.assetsDir + "/shaders", error);
    if (!d->renderer_) return nullptr;
    d->overlays_ = std::make_unique<Overlays>();
    QualitySettings::setDisplayRefreshRate(d->window_->refreshRate());
    Screen::setSize(d->window_->pixelWidth(), d->window_->pixelHeight());
    d->lastPresent_ = nowSeconds();
    return d;
}

bool Desktop::pollEvents() {
    Scene* scene = director_.scene();
    DesktopInput& input = overlays_->input;
    input.setWindowSize(window_->pointWidth(), window_->pointHeight(), window_->pixelWidth(),
                        window_->pixelHeight());
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        // Without the repeat check, holding the key down would keep switching back and forth.
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat)
            window_->toggleFullscreen();
        // A key let go while another window has focus may not be reported here and would seem
        // stuck down.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && scene)
            input.releaseAll(*scene);
        if (scene) input.handle(e, *scene, true, true);
    }
    // Read after the events, since they may have resized the window or switched it to fullscreen.
    Screen::setSize(window_->pixelWidth(), window_->pixelHeight());
    QualitySettings::setDisplayRefreshRate(window_->refreshRate());
    if (scene) input.applyAxes(*scene);
    return open;
}

void Desktop::draw() {
    Scene* scene = director_.scene();
    int w = window_->pixelWidth(), h = window_->pixelHeight();
    if (scene) renderer_->render(*scene, w, h);
}

std::vector<uint8_t> Desktop::readPixels(int& width, int& height) const {
    width = window_->pixelWidth();
    height = window_->pixelHeight();
    return renderer_->readPixels(width, height);
}

void Desktop::present() {
    // Set at each present, so a changed quality setting takes effect with the next frame.
    window_->setVSync(options_.unpaced ? 0 : QualitySettings::current().vSyncCount);
    window_->present();
    if (!options_.unpaced) pace();
    lastPresent_ = nowSeconds();
}

void Desktop::pace() {
    int fps = QualitySettings::targetFrameRate();
    if (fps <= 0) return;
    // At 60 fps, with the last present at 10.000 s and now 10.006 s, this waits about 0.0107 s. A
    // late frame gives a negative wait and does not sleep.
    double wait = lastPresent_ + 1.0 / fps - nowSeconds();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

} // namespace destruct
