// The start view in the assembled game: at the first map, at restart and for a map played from the viewer;
// back from the viewer the player stands where they left.
#include "game/desktop_fixture.h"

#include "maps/start_view.h"
#include "platform/scene/entity.h"

namespace destruct::test {
namespace {

class StartViewFlow : public DesktopGame {
  protected:
    Entity& rig() { return *scene().findWithTag("Player")[0]; }
    /// Distance of the rig from the start view of the map in play.
    float offStartView() {
        auto bounds = mapBounds(*Mapper::M->cmap);
        EXPECT_TRUE(bounds);
        if (!bounds) return 1e9f;
        StartView view = startViewFor(bounds->first, bounds->second, scenesettings::FOV, 16.0f / 9.0f);
        return distance(rig().transform().position(), view.position);
    }
};

TEST_F(StartViewFlow, StartRestartAndAMapFromTheViewerBeginAtTheirStartView) {
    untilMapBuilt();
    EXPECT_LT(offStartView(), 0.05f);
    rig().transform().setPosition({30, 20, 5});
    key("r");
    frames(2);
    EXPECT_LT(offStartView(), 0.05f) << "restart";

    Vec3 here{-12, 18, -30};
    rig().transform().setPosition(here);
    Mapper::M->MapViewer();
    Mapper::M->Back();
    EXPECT_LT(distance(rig().transform().position(), here), 1e-4f)
        << "back to the kept map and the kept pose";

    Mapper::M->MapViewer();
    Mapper::M->SwitchPack(1);
    Mapper::M->Play();
    ASSERT_NE(Mapper::M->cmap->name(), "Castle");
    EXPECT_LT(offStartView(), 0.05f) << Mapper::M->cmap->name();
}

} // namespace
} // namespace destruct::test
