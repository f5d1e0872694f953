// The console's `render`: gathers the current frame through the null back end and prints what it holds.
#include "platform/render/renderer.h"
#include "platform/scene/console.h"
#include "platform/scene/director.h"
#include "platform/ui/screen.h"

#include <nlohmann/json.hpp>

namespace destruct {
namespace {

using ojson = nlohmann::ordered_json;

/// Headless runs draw nothing; this shows what a window would be handed for the scene as it stands.
void cmdRender(Console& con, const std::vector<std::string>& a, const std::string&) {
    if (!a.empty()) return con.error("usage: render");
    Renderer renderer(std::make_unique<NullBackend>());
    renderer.render(con.scene(), Screen::width(), Screen::height());
    const FramePacket& p = renderer.lastPacket();
    const RenderStats& s = renderer.lastStats();
    con.print(ojson{{"render", con.director().sceneName()},
                    {"value", ojson{{"batches", s.batches},
                                    {"instances", s.instances},
                                    {"glassBatches", p.transparent.size()},
                                    {"particles", p.particles.size()},
                                    {"pointLights", p.pointLights.size()},
                                    {"sun", p.haveSun},
                                    {"shadowCascades", s.shadowCascades},
                                    {"widgets", p.widgets.size()}}}});
}

const bool kRegistered = Console::addCommand("render", cmdRender);

} // namespace
} // namespace destruct
