// Cascade fitting: view slices in light space, bounding spheres snapped to texels or tight boxes.
#include "platform/render/shadow_cascades.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace destruct {

namespace {

/// Casters up to this far towards the sun beyond a slice still throw their shadow into it.
constexpr float kCasterReach = 150;

// At depth z the view is z * t high on either side of the axis, and `aspect` times that wide. With
// a 90 degree field of view, aspect 2 and z = 10, the corners lie at x = ±20, y = ±10 before the
// camera transform.
std::array<glm::vec3, 8> sliceCorners(const FramePacket& v, float nearZ, float farZ) {
    std::array<glm::vec3, 8> out;
    float t = std::tan(glm::radians(v.fieldOfView) * 0.5f);
    int i = 0;
    for (float z : {nearZ, farZ})
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f})
                out[size_t(i++)] =
                    glm::vec3(v.cameraWorld * glm::vec4(sx * z * t * v.aspect, sy * z * t, z, 1));
    return out;
}

} // namespace

// Fractions of the shadow distance where each slice ends, growing so that near slices get finer
// texels. Four cascades over 100 metres end at 6.7, 20, 46.7 and 100.
std::array<float, kMaxShadowCascades> cascadeSplitFractions(int cascades) {
    if (cascades >= 4) return {0.067f, 0.2f, 0.467f, 1};
    if (cascades >= 2) return {0.333f, 1, 1, 1};
    return {1, 1, 1, 1};
}

ShadowCascades fitShadowCascades(const FramePacket& v, int cascades, float distance, ShadowProjection fit,
                                 int mapSize) {
    ShadowCascades out;
    // These thresholds must match cascadeSplitFractions: 3 gives two cascades in both, and 0 gives
    // one.
    out.count = cascades >= 4 ? 4 : cascades >= 2 ? 2 : 1;
    distance = std::max(distance, v.nearClip * 2);
    glm::vec3 dir = glm::normalize(v.sunDirection);
    // lookAt needs an up vector that is not parallel to the view direction, so a sun almost
    // straight overhead switches to the z axis.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lightView = glm::lookAtLH(glm::vec3(0), dir, up); // rotation only: light space at the origin
    auto fractions = cascadeSplitFractions(cascades);
    float nearZ = v.nearClip;
    for (int c = 0; c < out.count; ++c) {
        float farZ = std::min(distance * fractions[size_t(c)], v.farClip);
        auto corners = sliceCorners(v, nearZ, farZ);
        glm::vec3 lo(1e30f), hi(-1e30f);
        // A sphere around the slice keeps its size as the camera turns, so the texel size holds
        // steady; the box in the other branch is tighter but changes with the view.
        if (fit == ShadowProjection::StableFit) {
            glm::vec3 centre(0);
            for (auto& p : corners)
                centre += p / 8.0f;
            float radius = 0;
            for (auto& p : corners)
                radius = std::max(radius, glm::distance(p, centre));
            // Rounding up to a sixteenth hides tiny float differences between frames: 10.01
            // becomes 10.0625.
            radius = std::ceil(radius * 16) / 16;
            glm::vec3 ls = glm::vec3(lightView * glm::vec4(centre, 1));
            float texel = 2 * radius / float(mapSize);
            // Moving in whole texels stops shadow edges from shimmering. With radius 32 and a 1024
            // map a texel is 0.0625, so 5.1 snaps to 5.0625.
            ls.x = std::floor(ls.x / texel) * texel;
            ls.y = std::floor(ls.y / texel) * texel;
            lo = ls - glm::vec3(radius);
            hi = ls + glm::vec3(radius);
        } else {
            for (auto& p : corners) {
                glm::vec3 ls = glm::vec3(lightView * glm::vec4(p, 1));
                lo = glm::min(lo, ls);
                hi = glm::max(hi, ls);
            }
        }
        // Light-space z grows away from the sun, so the near plane is pulled back to include
        // casters in front of the slice.
        glm::mat4 proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z - kCasterReach, hi.z);
        out.lightViewProjection[size_t(c)] = proj * lightView;
        out.splitFar[size_t(c)] = farZ;
        out.texelWorld[size_t(c)] = (hi.x - lo.x) / float(mapSize);
        nearZ = farZ;
    }
    return out;
}

} // namespace destruct
