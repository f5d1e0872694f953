// The editor driven by the mouse in the assembled game scene: the preview follows the pointer's ray on a
// desktop and the crosshair on a touch screen, a click places or says why not, and the launcher is out of
// the way while blocks are placed.
#include "builder/builder_fixture.h"

#include "builder/placable.h"
#include "maps/map_text.h"
#include "platform/input/clipboard.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/ui/screen.h"
#include "platform/ui/text.h"
#include "settings/scenesettings.h"
#include "ui/pause_menu.h"
#include "weapons/slite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace destruct::test {
namespace {

class EditorMouse : public EditorScene {
  protected:
    Input& in() { return Input::of(scene()); }
    /// Screen pixels at which the build camera sees a world point.
    Vec2 screenOf(Vec3 world) {
        Vec3 v = b().cam->worldToViewportPoint(world);
        EXPECT_GT(v.z, 0) << "the point is in front of the camera";
        return {v.x * float(Screen::width()), v.y * float(Screen::height())};
    }
    Vec3 preview() { return b().demoPlace->transform().position(); }
    /// Where the crosshair meets the plate.
    Vec3 crosshairPoint() {
        auto hit = b().castAim();
        EXPECT_TRUE(hit.has_value());
        return hit ? hit->point : Vec3{};
    }
    bool statusShown() { return b().loaderT->entity().transform().parent()->activeSelf(); }
};

TEST_F(EditorMouse, PreviewFollowsThePointerOnADesktopAndTheCrosshairOnATouchScreen) {
    enterBuildMode();
    const Vec3 aimed = crosshairPoint();
    const Vec3 target = aimed + Vec3{3, 0, 2};
    in().setPointer(screenOf(target));
    frames(2);
    EXPECT_NEAR(preview().x, std::nearbyint(target.x), 0.51f);
    EXPECT_NEAR(preview().z, std::nearbyint(target.z), 0.51f);
    EXPECT_GT(std::abs(preview().x - aimed.x) + std::abs(preview().z - aimed.z), 3) << "not at the crosshair";
    // A click elsewhere places where it was made, even before the preview's next update.
    const Vec3 clicked = aimed + Vec3{-2, 0, 3};
    in().pushClick(1, screenOf(clicked));
    in().setPointer(screenOf(clicked));
    frames(20);
    ASSERT_EQ(count("wall"), 1);
    Entity* placed = scene().findWithTag("wall").front();
    EXPECT_NEAR(placed->transform().position().x, std::nearbyint(clicked.x), 0.51f);
    EXPECT_NEAR(placed->transform().position().z, std::nearbyint(clicked.z), 0.51f);

    in().noteTouchScreen();
    frames(2);
    EXPECT_NEAR(preview().x, std::nearbyint(aimed.x), 0.51f) << "a touch screen aims with the crosshair";
    EXPECT_NEAR(preview().z, std::nearbyint(aimed.z), 0.51f);
}

// In the default slow motion, clicks a second and a half apart at one point each place a block (the
// next one on top of the last) or say why they did not.
TEST_F(EditorMouse, ClicksInSlowMotionPlaceOrSayWhyNot) {
    enterBuildMode();
    scenesettings::SS->SetSpeed(0.3f);
    const Vec2 at = screenOf(crosshairPoint() + Vec3{1, 0, 1});
    for (int i = 1; i <= 3; ++i) {
        in().setPointer(at);
        in().pushClick(1, at);
        frames(2);
        EXPECT_EQ(count("wall"), i) << "click " << i << ": " << b().placeNote;
        simulateReal(1.5);
    }
    // The sky has nothing to place on: the click says so, and the note goes after a while.
    const Vec2 sky{float(Screen::width()) / 2, float(Screen::height()) - 5};
    in().setPointer(sky);
    in().pushClick(1, sky);
    frames(2);
    EXPECT_EQ(count("wall"), 3);
    EXPECT_EQ(b().placeNote, "Point at the build plate");
    EXPECT_EQ(status(), "Point at the build plate");
    EXPECT_TRUE(statusShown());
    simulateReal(2);
    EXPECT_FALSE(statusShown());
}

TEST_F(EditorMouse, RefusedPlacementsNameTheirReason) {
    enterBuildMode();
    placeAt(0, 0);
    aimFloor(3, 0);
    frames(20);
    struct Case {
        const char* what;
        void (*setUp)(Builder&);
        const char* note;
    } cases[] = {
        // The physics overlap report of the preview, as a placed neighbour sends it.
        {"an overlap", [](Builder& x) { x.demoPlace->get<Placable>()->canbuild = false; },
         "Overlaps a placed object"},
        {"the object limit", [](Builder& x) { x.objLimit = x.objCounter; }, "Object limit reached"},
        {"a load", [](Builder& x) { x.isLoading = true; }, "Still loading"},
    };
    for (const Case& c : cases) {
        const int limit = b().objLimit;
        c.setUp(b());
        b().SpawnBox();
        EXPECT_EQ(count("wall"), 1) << c.what;
        EXPECT_EQ(b().placeNote, c.note) << c.what;
        b().objLimit = limit;
        b().isLoading = false;
        frames(20);
    }
    EXPECT_EQ(status(), "Object limit reached") << "the status box says it, except during a load";
    placeAt(3, 0);
    EXPECT_EQ(count("wall"), 2);
    EXPECT_EQ(b().placeNote, "") << "a placement clears the last refusal";
}

TEST_F(EditorMouse, ALeftDragOnThePlateLaysARectangleAsOneStep) {
    enterBuildMode();
    const Vec3 aimed = crosshairPoint();
    auto cell = [&](float dx, float dz) {
        return screenOf({std::nearbyint(aimed.x) + dx, kPlateTop, std::nearbyint(aimed.z) + dz});
    };
    placeAt(std::nearbyint(aimed.x), std::nearbyint(aimed.z) + 1); // one cell of the rectangle is taken
    b().AimCamera();
    const Quat look = b().cam->transform().rotation();
    in().pushTouch(TouchAction::Down, cell(-1, 0), kMouseLeftFinger);
    frames(1);
    in().pushTouch(TouchAction::Move, cell(0, 1), kMouseLeftFinger);
    frames(1);
    in().pushTouch(TouchAction::Up, cell(1, 1), kMouseLeftFinger);
    frames(3);
    EXPECT_EQ(count("wall"), 6) << "three by two cells, one of them already built: " << b().placeNote;
    EXPECT_EQ(b().cam->transform().rotation(), look) << "the drag lays blocks instead of looking around";
    b().Undo();
    frames(1);
    EXPECT_EQ(count("wall"), 1) << "the rectangle is one undo step";
    b().Redo();
    frames(1);
    EXPECT_EQ(count("wall"), 6);
    // A row: a drag along one line, nearer the camera, so no block stands in the way of the pointer.
    in().pushTouch(TouchAction::Down, cell(-1, -2), kMouseLeftFinger);
    frames(1);
    in().pushTouch(TouchAction::Up, cell(2, -2), kMouseLeftFinger);
    frames(3);
    EXPECT_EQ(count("wall"), 10);
}

TEST_F(EditorMouse, AShiftDragSelectsBlocksToDeleteCopyAndMove) {
    enterBuildMode();
    const Vec3 aimed = crosshairPoint();
    const float x = std::nearbyint(aimed.x), z = std::nearbyint(aimed.z);
    ASSERT_EQ(b().FillArea({x - 2, 11, z}, {x + 2, 11, z}), 5);
    // Dragged from the second block of the row to the fourth.
    auto block = [&](float dx) { return screenOf({x + dx, 11, z}); };
    in().pushKey("left shift", true);
    in().pushTouch(TouchAction::Down, block(-1), kMouseLeftFinger);
    frames(1);
    in().pushTouch(TouchAction::Up, block(1), kMouseLeftFinger);
    frames(3);
    in().pushKey("left shift", false);
    frames(1);
    EXPECT_EQ(count("wall"), 5) << "a Shift drag lays nothing";
    ASSERT_EQ(b().selectionCount(), 3);
    in().pushChord("ctrl+c");
    frames(1);
    EXPECT_EQ(maptext::countRecords(Clipboard::text()), 3u) << "Ctrl+C copies the selection's map text";
    auto records = [&] {
        std::string text = b().GetCurrentMapString();
        std::vector<std::string> out;
        for (size_t at = 0, end; (end = text.find('|', at)) != std::string::npos; at = end + 1)
            out.push_back(text.substr(at, end - at));
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = records();
    in().pushKey("right", true);
    in().pushKey("right", false);
    frames(3);
    EXPECT_NE(records(), before);
    b().Undo();
    frames(1);
    EXPECT_EQ(records(), before) << "a move is one undo step";
    b().SelectArea({x - 1, 11, z}, {x + 1, 11, z});
    in().pushKey("delete", true);
    in().pushKey("delete", false);
    frames(3);
    EXPECT_EQ(count("wall"), 2);
    b().Undo();
    frames(1);
    EXPECT_EQ(count("wall"), 5) << "a deletion of the selection is one undo step";
}

TEST_F(EditorMouse, TheLauncherIsHiddenWhileBlocksArePlaced) {
    frames(40);
    Entity* launcher = &SLite::SL->entity();
    ASSERT_TRUE(launcher->activeInHierarchy());
    b().BuildStart();
    finishLoading();
    EXPECT_FALSE(launcher->activeInHierarchy());
    PauseMenu::PM->Pause();
    PauseMenu::PM->Contin();
    frames(2);
    EXPECT_FALSE(launcher->activeInHierarchy()) << "closing the pause menu leaves it hidden";
    placeAt(0, 0);
    b().Play();
    frames(2);
    EXPECT_TRUE(launcher->activeInHierarchy()) << "the played map is shot at";
}

} // namespace
} // namespace destruct::test
