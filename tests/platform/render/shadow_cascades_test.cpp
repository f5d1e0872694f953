// Shadow cascades cover their slices of the view, split the distance as asked and stay put when stable.
#include "platform/render/shadow_cascades.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace destruct {
namespace {

// Fits shadow cascades to hand-made frame packets and checks the light matrices directly, with no
// scene or back end. view places a camera that looks along its local +z, and viewPoint turns a
// depth and two fractions into a world point seen by it. The first test projects such points
// through the matrix of their cascade; the second compares the fits of two camera positions.
FramePacket view(glm::vec3 at, float yawDegrees) {
    FramePacket p;
    p.fieldOfView = 60;
    p.aspect = 16.0f / 9.0f;
    p.nearClip = 0.1f;
    p.farClip = 1000;
    p.cameraWorld =
        glm::rotate(glm::translate(glm::mat4(1), at), glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    p.sunDirection = glm::normalize(glm::vec3(0.4f, -1, 0.3f));
    return p;
}

/// A point of the view at depth z (metres ahead) and the given fractions of the half extents.
glm::vec3 viewPoint(const FramePacket& p, float z, float fx, float fy) {
    // Half the view's height at a depth of 1. At 60 degrees it is about 0.577, so at depth 10 the
    // top edge is 5.77 up and the side edge, at 16:9, 10.26 across.
    float t = std::tan(glm::radians(p.fieldOfView) * 0.5f);
    return glm::vec3(p.cameraWorld * glm::vec4(fx * z * t * p.aspect, fy * z * t, z, 1));
}

TEST(ShadowCascades, EachCascadeHoldsItsSliceOfTheView) {
    for (int cascades : {0, 2, 4}) {
        for (auto fit : {ShadowProjection::CloseFit, ShadowProjection::StableFit}) {
            FramePacket p = view({3, 2, -7}, 30);
            ShadowCascades c = fitShadowCascades(p, cascades, 80, fit, 1024);
            // A request for zero cascades still gives one.
            ASSERT_EQ(c.count, cascades == 0 ? 1 : cascades);
            EXPECT_FLOAT_EQ(c.splitFar[size_t(c.count - 1)], 80) << "the last cascade ends at the distance";
            // Each slice starts where the one before ended, so the slices together cover the view
            // from the near clip to 80 without a gap.
            float nearZ = p.nearClip;
            for (int i = 0; i < c.count; ++i) {
                float farZ = c.splitFar[size_t(i)];
                EXPECT_GT(farZ, nearZ);
                for (float z : {nearZ, (nearZ + farZ) / 2, farZ})
                    for (float fx : {-1.0f, 0.0f, 1.0f})
                        for (float fy : {-1.0f, 1.0f}) {
                            glm::vec4 q =
                                c.lightViewProjection[size_t(i)] * glm::vec4(viewPoint(p, z, fx, fy), 1);
                            // There is no division by w, which suits a parallel light projection,
                            // where w stays 1. The small excess allows for rounding at corners
                            // that lie right on the border.
                            EXPECT_LE(std::abs(q.x), 1.0001f) << "cascade " << i << " of " << cascades;
                            EXPECT_LE(std::abs(q.y), 1.0001f);
                            EXPECT_LE(std::abs(q.z), 1.0001f);
                        }
                nearZ = farZ;
            }
        }
    }
}

TEST(ShadowCascades, StableFitMovesInWholeTexelsAndKeepsItsSize) {
    const int size = 1024;
    ShadowCascades a = fitShadowCascades(view({0, 2, 0}, 0), 2, 60, ShadowProjection::StableFit, size);
    ShadowCascades b =
        fitShadowCascades(view({0.37f, 2, 0.11f}, 0), 2, 60, ShadowProjection::StableFit, size);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(a.texelWorld[size_t(i)], b.texelWorld[size_t(i)]) << "the size does not breathe";
        // A fixed world point lands on the same sub-texel spot: the grid only shifts by whole texels.
        auto texel = [&](const ShadowCascades& c) {
            glm::vec4 q = c.lightViewProjection[size_t(i)] * glm::vec4(1.234f, 0, 5.678f, 1);
            // Clip space spans 2, so half of it times 1024 gives texels. The usual offset of a
            // half is left out, as it would cancel in the difference.
            return glm::vec2(q.x, q.y) * 0.5f * float(size);
        };
        glm::vec2 d = texel(a) - texel(b);
        // A shift of 12.4 texels would fail by 0.4; such part-texel shifts make shadow edges
        // shimmer as the camera moves.
        EXPECT_NEAR(d.x, std::round(d.x), 1e-2);
        EXPECT_NEAR(d.y, std::round(d.y), 1e-2);
    }
}

} // namespace
} // namespace destruct
