// Fitting the sun's shadow cascades to slices of the camera's view.
#pragma once

#include "platform/render/frame_packet.h"
#include "platform/render/quality_settings.h"

namespace destruct {

/// Depth splits as fractions of the shadow distance: one map, 2 or 4 cascades.
std::array<float, kMaxShadowCascades> cascadeSplitFractions(int cascades);

/// Light matrices for `cascades` (0 = one map) covering the view up to `distance` metres. Stable fit keeps
/// each cascade a fixed size and snaps it to whole texels so edges don't crawl as the camera moves;
/// close fit wraps the slice tightly for sharper shadows.
ShadowCascades fitShadowCascades(const FramePacket& view, int cascades, float distance, ShadowProjection fit,
                                 int mapSize);

} // namespace destruct
