// The map viewer shows each map whole and large, above its name and buttons, and says where it is: the
// open pack marked, the community counted apart from the packs.
#include "game/desktop_fixture.h"

#include "maps/map_preview_camera.h"
#include "maps/start_view.h"
#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>

namespace destruct::test {
namespace {

class MapViewerFraming : public DesktopGame {
  protected:
    /// Where the map's bounds lie in the preview camera's view, as shares of its height (0 bottom, 1 top)
    /// and width (0 left, 1 right).
    struct Span {
        // The edges start inverted so that the corners widen them. A span left untouched has a
        // size of -1 and fails the test's check for a large map.
        float bottom = 1, top = 0, left = 1, right = 0;
    };
    // Projects the eight corners of the map's box by hand. The caller must make sure that cmap is
    // set, since it is dereferenced here.
    Span viewSpan() {
        Entity* cam = Mapper::M->previewCam.get();
        // Half the view's height at a depth of one unit; multiplied by a corner's depth it gives
        // the half height there.
        const float halfTan = std::tan(cam->get<Camera>()->fieldOfView * 0.5f * kDeg2Rad);
        auto bounds = mapBounds(*Mapper::M->cmap);
        EXPECT_TRUE(bounds.has_value());
        Span span;
        if (!bounds) return span;
        auto [lo, hi] = *bounds;
        const float aspect = 1920.0f / 1080.0f;
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of corner picks the low or high end of one axis: 5 is binary 101, giving
            // hi.x, lo.y, hi.z.
            Vec3 at{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
            Vec3 local = cam->transform().rotation().inverse() * (at - cam->transform().position());
            // The view's centre maps to 0.5. With halfTan 1, a corner 5 up at depth 10 lands at
            // 0.5 + 0.5 * 5 / 10 = 0.75. The formula needs a positive depth, a corner in front of
            // the camera.
            float y = 0.5f + 0.5f * local.y / (local.z * halfTan);
            float x = 0.5f + 0.5f * local.x / (local.z * halfTan * aspect);
            span = {std::min(span.bottom, y), std::max(span.top, y), std::min(span.left, x),
                    std::max(span.right, x)};
        }
        return span;
    }
    // Without a label this yields an empty string, which fails the comparison instead of crashing.
    std::string mapNumber() { return Mapper::M->mapT ? Mapper::M->mapT->text : ""; }
};

TEST_F(MapViewerFraming, EveryCatalogueMapFillsTheViewAboveItsNameAndButtons) {
    untilMapBuilt();
    Mapper& m = *Mapper::M;
    m.MapViewer();
    for (int pack = 0; pack < static_cast<int>(m.mappacks.size()); ++pack) {
        m.SwitchPack(pack);
        for (std::size_t map = 0; map < m.mappacks[static_cast<std::size_t>(pack)].maps.size(); ++map) {
            // SwitchPack already shows the pack's first map, so stepping starts with the second;
            // otherwise the number checked below would be one ahead.
            if (map > 0) m.MapSwitch(true);
            frames(2);
            ASSERT_TRUE(m.cmap);
            SCOPED_TRACE(m.cmap->name());
            Span s = viewSpan();
            // The name, the map number and the buttons take the bottom third; the pack bar the top tenth.
            EXPECT_GT(s.bottom, 0.33f);
            EXPECT_LT(s.top, 0.92f);
            EXPECT_GT(s.left, 0.08f) << "clear of the arrows";
            EXPECT_LT(s.right, 0.92f);
            // The larger share counts, so a flat map 0.1 high and 0.5 wide still passes.
            EXPECT_GT(std::max(s.top - s.bottom, s.right - s.left), 0.3f) << "the map is shown large";
            EXPECT_EQ(mapNumber(),
                      std::to_string(map + 1) + "/" +
                          std::to_string(m.mappacks[static_cast<std::size_t>(pack)].maps.size()));
        }
    }
}

TEST(MapViewerMarks, TheOpenPackIsMarkedAndTheCommunityCountedApart) {
    // The order of the widget commands fixes the indices used below: four readings with pack 2
    // open, then three once the community has opened.
    GameRun run = runGame(R"(frames 3
net wait
realwait 0.7
call Mapper.MapViewer
call Mapper.SwitchPack 2
frames 2
widget Canvas/MapViewer/Packs/Pack2/OpenMark
widget Canvas/MapViewer/Packs/Pack0/OpenMark
widget Canvas/MapViewer/MapNumber/Label
widget Canvas/MapViewer/Packs/Community/Count/Label
call Mapper.SetStartValue 5
press Canvas/MapViewer/Packs/Community
net wait
frames 30
widget Canvas/MapViewer/MapNumber/Label
widget Canvas/MapViewer/Packs/Community/OpenMark
widget Canvas/MapViewer/Packs/Pack2/OpenMark
)",
                          {"--scene", "game"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    std::vector<nlohmann::json> widgets;
    // Only the widget lines are kept, so output from other commands cannot shift the indices.
    for (const auto& line : run.lines)
        if (line.contains("widget")) widgets.push_back(line["value"]);
    // This has to stop the test on a wrong count, because the lines below index up to 6 unchecked.
    ASSERT_EQ(widgets.size(), 7u) << run.stdoutText;
    EXPECT_EQ(widgets[0]["active"], true) << "the open pack's mark";
    EXPECT_EQ(widgets[1]["active"], false);
    EXPECT_EQ(widgets[2]["text"], "1/5");
    EXPECT_EQ(widgets[3]["text"], "28") << "the community's maps on its button";
    EXPECT_EQ(widgets[4]["text"], "5/28")
        << "a community map is counted among the community's, not the pack's";
    // The mark has to move: the community's is on and pack 2's, active in the first reading, is
    // off.
    EXPECT_EQ(widgets[5]["active"], true);
    EXPECT_EQ(widgets[6]["active"], false);
}

} // namespace
} // namespace destruct::test
