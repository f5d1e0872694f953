// The windowed frame loop and the screenshot run.
#include "app/window_loop.h"

#include "platform/core/log.h"
#include "platform/core/png_writer.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/text_audit.h"
#include "platform/scene/director.h"
#include "ui/translations.h"

#include <iostream>

namespace destruct {

namespace {

// Runs the scene in a desktop window, either until the player quits or for a set number of frames
// that ends in a PNG. runWindow opens the window and returns 2 when that fails; given a screenshot
// path it hands over to takeScreenshot, which returns 1 when a file cannot be written. Both loops
// poll events, step the director and draw, in that order, before presenting.
int takeScreenshot(SceneDirector& director, Desktop& desktop, const Options& o) {
    int frames = o.frames > 0 ? o.frames : 1;
    TextAudit audit;
    if (!o.textReport.empty()) TextAudit::setActive(&audit);
    for (int i = 0; i < frames; ++i) {
        desktop.pollEvents();
        director.frame();
        desktop.draw();
        // The last frame is not presented here, so its pixels are read first: with frames = 3,
        // frames 0 and 1 are presented in the loop and frame 2 after readPixels.
        if (i + 1 < frames) desktop.present();
    }
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = desktop.readPixels(w, h);
    desktop.present();
    // The audit is a local of this function, so the active pointer must be dropped before
    // returning.
    TextAudit::setActive(nullptr);
    std::string error;
    if (!o.textReport.empty() && !audit.write(o.textReport, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!writePng(o.screenshot, w, h, pixels, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    log::info("screenshot " + o.screenshot + " (" + std::to_string(w) + "x" + std::to_string(h) + ", " +
              std::to_string(desktop.stats().drawCalls) + " draw calls)");
    return 0;
}

} // namespace

int runWindow(SceneDirector& director, const Options& o, const std::string& assetsDir) {
    DesktopOptions d;
    d.window.width = o.width;
    d.window.height = o.height;
    d.assetsDir = assetsDir;
    d.unpaced = !o.screenshot.empty();
    d.glyphText = Translations::global().allCharacters();
    std::string error;
    auto desktop = Desktop::open(director, d, error);
    if (!desktop) {
        std::cerr << error << "\n";
        return 2;
    }
    if (!o.screenshot.empty()) {
        // A picture of a given frame count should not depend on how fast this machine draws.
        if (o.frameDt <= 0) director.setFrameDelta(1.0 / 60.0);
        return takeScreenshot(director, *desktop, o);
    }
    // The director measures the real clock between frames unless --frame-dt fixed it.
    while (desktop->pollEvents() && !director.quitRequested()) {
        director.frame();
        desktop->draw();
        desktop->present();
    }
    return 0;
}

} // namespace destruct
