// Each catalogue map's start view sees the whole map, its height filling about 60 % of the view.
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "game/content.h"
#include "maps/map_catalogue.h"
#include "maps/mapper.h"
#include "maps/start_view.h"
#include "platform/physics/collider.h"
#include "platform/scene/entity.h"

#include <cmath>

namespace destruct::test {
namespace {

// Needs the shipped content, which is loaded once for the suite. A load error is reported as a
// failure but does not stop the tests from running.
class StartViewTest : public SceneTestContext {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
};

TEST_F(StartViewTest, EveryCatalogueMapIsSeenWholeFromItsStartView) {
    constexpr float kFov = 60, kAspect = 16.0f / 9.0f;
    // Half the view's height at a depth of 1: tan 30° is about 0.577, so at 10 m the view reaches
    // 5.77 m up and down and, times the aspect, 10.26 m to each side.
    const float halfTan = std::tan(kFov * 0.5f * kDeg2Rad);
    int maps = 0;
    for (const MapPackSO& pack : MapCatalogue::global().packs())
        for (const TemplateRef& ref : pack.maps) {
            SCOPED_TRACE(ref.name);
            ASSERT_TRUE(ref.get());
            Entity* map = scene().instantiate(*ref.get(), Mapper::kMapPosition, Quat::identity());
            auto bounds = mapBounds(*map);
            ASSERT_TRUE(bounds);
            StartView view = startViewFor(bounds->first, bounds->second, kFov, kAspect);
            // Start beyond any real value, so the first corner sets all four edges.
            float top = -1e9f, bottom = 1e9f, left = 1e9f, right = -1e9f;
            int outside = 0;
            for (Collider* piece : map->getAllInChildren<Collider>()) {
                // Each corner of the piece's metre cube, in the camera's frame.
                for (int corner = 0; corner < 8; ++corner) {
                    // The three bits of the corner number pick the sides of x, y and z: corner 5
                    // is binary 101, giving +0.5, -0.5, +0.5.
                    Vec3 offset{corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                corner & 4 ? 0.5f : -0.5f};
                    Vec3 local =
                        view.rotation.inverse() * (piece->transform().position() + offset - view.position);
                    // Must hold before the division below, where a depth of zero or less would
                    // give a meaningless position.
                    ASSERT_GT(local.z, 0.5f) << "a piece behind the camera";
                    // Scaled so that the edges of the view lie at -1 and 1, whatever the depth.
                    float x = local.x / (local.z * halfTan * kAspect), y = local.y / (local.z * halfTan);
                    outside += std::abs(x) > 1 || std::abs(y) > 1 ? 1 : 0;
                    top = std::max(top, y);
                    bottom = std::min(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            EXPECT_EQ(outside, 0) << "corners out of view";
            // The view is 2 units across in this scale, so half the span is the share filled: from
            // -0.6 to 0.6 gives 0.6.
            float tall = (top - bottom) / 2, wide = (right - left) / 2;
            EXPECT_LE(tall, 0.8f) << "too close to see it whole comfortably";
            // A wide map is framed by its width instead.
            EXPECT_TRUE(tall >= 0.4f || wide >= 0.6f)
                << "too far: " << tall << " of the height, " << wide << " of the width";
            scene().destroy(map);
            frames(1);
            ++maps;
        }
    // Without this, an empty catalogue would pass with nothing checked.
    EXPECT_GT(maps, 20);
}

} // namespace
} // namespace destruct::test
