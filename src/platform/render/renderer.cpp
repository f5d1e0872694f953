// The render front end's frame: gather the packet, fit the shadows the quality asks for, draw, keep figures.
#include "platform/render/renderer.h"

#include "platform/render/frame_builder.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_world.h"
#include "platform/render/shadow_cascades.h"
#include "platform/render/widget_gather.h"
#include "platform/scene/scene.h"

#include <algorithm>

namespace destruct {

// Takes a scene through one frame. The packet is filled from the scene first, because the quality
// step reads its sun and camera to fit the shadows; widgets follow, and the back end then draws
// the finished packet. The packet is a member reused from frame to frame.
void applyQuality(FramePacket& p) {
    const QualityLevel& q = QualitySettings::current();
    p.antiAliasing = q.antiAliasing;
    p.textureHalvings = q.masterTextureLimit;
    p.textureUploadMs = q.asyncUploadTimeSlice;
    p.shadowKind = p.haveSun && p.sunShadows ? int(q.shadows) : 0;
    p.shadowMapSize = QualitySettings::shadowMapSize(q.shadowResolution);
    // Cleared even when shadows are off, or the previous frame's cascades would linger in the
    // reused packet.
    p.shadows = {};
    if (p.shadowKind > 0)
        p.shadows =
            fitShadowCascades(p, q.shadowCascades, q.shadowDistance, q.shadowProjection, p.shadowMapSize);
}

void Renderer::render(Scene& scene, int width, int height) {
    // At least one pixel a side keeps the aspect division below from dividing by zero.
    width = std::max(width, 1);
    height = std::max(height, 1);
    buildFrame(scene, float(width) / float(height), physicsPoseSource(scene), packet_);
    applyQuality(packet_);
    gatherWidgets(scene, height, packet_.widgets);
    backend_->draw(packet_, width, height);
    const RenderStats& s = backend_->stats();
    if (auto* world = scene.findSystem<RenderWorld>())
        world->lastFrame = {s.drawCalls, s.instances, s.shadowCascades};
}

} // namespace destruct
