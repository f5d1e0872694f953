// Fitting the sun's shadow cascades to slices of the camera's view.
#pragma once

#include "platform/render/frame_packet.h"
#include "platform/render/quality_settings.h"

#include <array>

namespace destruct {

constexpr int kMaxShadowCascades = 4;

struct ShadowCascades {
    int count = 0; ///< 0 when there are no shadows this frame
    std::array<glm::mat4, kMaxShadowCascades> lightViewProjection{};
    std::array<float, kMaxShadowCascades> splitFar{};   ///< view depth in metres where each cascade ends
    std::array<float, kMaxShadowCascades> texelWorld{}; ///< metres one shadow texel covers
};

/// Depth splits as fractions of the shadow distance: one map, 2 or 4 cascades.
std::array<float, kMaxShadowCascades> cascadeSplitFractions(int cascades);

/// Light matrices for `cascades` (0 = one map) covering the view up to `distance` metres. Stable fit keeps
/// each cascade a fixed size and snaps it to whole texels so edges don't crawl as the camera moves;
/// close fit wraps the slice tightly for sharper shadows.
ShadowCascades fitShadowCascades(const FramePacket& view, int cascades, float distance, ShadowProjection fit,
                                 int mapSize);

} // namespace destruct
