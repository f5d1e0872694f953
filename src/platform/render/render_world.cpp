// RenderWorld statistics.
#include "platform/render/render_world.h"

namespace destruct {

// Writes the renderer count and the last frame's figures into `out`, replacing entries of the same
// name.
void RenderWorld::addStats(std::map<std::string, double>& out) const {
    out["renderers"] = double(renderers.size());
    out["drawCalls"] = lastFrame.drawCalls;
    out["drawnInstances"] = lastFrame.instances;
}

} // namespace destruct
