// The desktop's hands in the assembled game: clicks and drags, Space and auto-fire, the named keys, the
// wheel.
#include "game/desktop_fixture.h"

#include "controls/desktop_controls.h"
#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui/pause_menu.h"
#include "weapons/slite.h"
#include "weapons/weaponer.h"

#include <set>

namespace destruct::test {
namespace {

// Feeds mouse, key and wheel reports into the assembled game scene and checks what they do to
// shots, the camera, the menus and the zoom. Each test waits for the map to be built, then pushes
// input and runs frames, since the checks read what those frames left behind. Shots are counted in
// two ways: a listener on the controls counts fire events, while a set of entity ids tells new
// rockets from old ones. Tests that count shots attach the listener first and take stock of the
// rockets already there, so later counts cover only their own input.
class DesktopInputTest : public DesktopGame {
  protected:
    DesktopControls& desktop() { return *scene().findWithTag("Player")[0]->get<DesktopControls>(); }
    /// Counts the launcher's shots from here on.
    void countShots() {
        // Call this once a test: a second call would add another listener and count every shot
        // twice.
        desktop().onFire.addListener([this] { ++fired_; });
        SLite::SL->launchPrefab = TemplateRef("weapons/ball_small");
        SLite::SL->useType = SLite::kLaunch;
    }
    /// Rockets in the scene that were not there before.
    int newRockets() {
        // An id stays in `seen_` for good, so a rocket counts once, in the first call that finds
        // it. One that comes and goes between two calls is missed.
        int n = 0;
        for (Entity* e : scene().findWithTag("Rocket"))
            n += seen_.insert(e->id()).second ? 1 : 0;
        return n;
    }
    int fired_ = 0;
    std::set<int> seen_;
};

TEST_F(DesktopInputTest, AClickOnOpenGroundFiresWhileADragOrAClickOnAWidgetDoesNot) {
    untilMapBuilt();
    countShots();
    // The result is dropped on purpose: this call only sets the baseline.
    newRockets();
    mouse({960, 300}, {964, 303}); // a wobble under the drag threshold is still a click
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(newRockets(), 1) << "the click launched the armed weapon";

    Entity* rig = scene().findWithTag("Player")[0];
    Quat before = rig->transform().rotation();
    mouse({960, 300}, {1260, 420});
    EXPECT_EQ(fired_, 1) << "a drag looks and never fires";
    EXPECT_GT(angleBetween(before, rig->transform().rotation()), 5.0f);

    mouse({130, 1080 - 60}, {130, 1080 - 60}); // the Menu button
    EXPECT_EQ(fired_, 1);
    EXPECT_TRUE(PauseMenu::PM->entity().activeInHierarchy());
    // Space must not fire under the menu either: a shot from it would show in the same count as
    // the click below.
    key("space");
    mouse({960, 300}, {960, 300});
    EXPECT_EQ(fired_, 1) << "the pause menu owns the input while open";
}

TEST_F(DesktopInputTest, ADragThatBeginsMovesAndEndsWithinOneFrameLooksAndDoesNotFire) {
    untilMapBuilt();
    countShots();
    Entity* rig = scene().findWithTag("Player")[0];
    Quat before = rig->transform().rotation();
    // A flick, or any drag while a collapse holds the frame rate down: every report before one frame.
    input().pushTouch(TouchAction::Down, {960, 300}, kMouseLeftFinger);
    // Unlike `mouse()`, no frame runs between these reports. The release lies 165 pixels to the
    // right of the press, at the same height.
    input().pushTouch(TouchAction::Move, {1060, 380}, kMouseLeftFinger);
    input().pushTouch(TouchAction::Move, {1100, 400}, kMouseLeftFinger);
    input().pushTouch(TouchAction::Up, {1125, 300}, kMouseLeftFinger);
    frames(3);
    EXPECT_EQ(fired_, 0) << "165 pixels of travel is a drag, however few frames it spans";
    EXPECT_GT(angleBetween(before, rig->transform().rotation()), 5.0f) << "and it looks";
}

TEST_F(DesktopInputTest, SpaceFiresOnceAPressAndHeldWithAutoFireItFiresAtTheRate) {
    untilMapBuilt();
    countShots();
    newRockets();
    key("space");
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(newRockets(), 1);
    input().pushKey("space", true);
    frames(30);
    EXPECT_EQ(fired_, 2) << "holding without auto-fire is one shot";
    // Let go first, so that the next push is a fresh press with auto-fire on.
    input().pushKey("space", false);
    frames(1);

    scene().findByPath("Canvas/WeaponBar/AutoRate")->get<Slider>()->setValue(4);
    scene().findByPath("Canvas/WeaponBar/AutoFire")->get<Toggle>()->setIsOn(true);
    input().pushKey("space", true);
    // Takes the rockets fired so far out of the count, leaving `shots` only those of the coming
    // second: 4 at the set rate, give or take one.
    int before = newRockets();
    simulateReal(1.0);
    int shots = newRockets();
    EXPECT_GE(shots, 3) << before;
    EXPECT_LE(shots, 5);
}

TEST_F(DesktopInputTest, TabMAndRNumbersAndTheWheelReachTheirScreens) {
    untilMapBuilt();
    Weaponer& w = *Weaponer::W;
    key("tab");
    EXPECT_TRUE(w.inuse);
    w.SetPack(2);
    auto tabColor = [&](int i) {
        return scene().findByPath("Canvas/WeaponMenu/Tabs/Pack" + std::to_string(i))->get<Image>()->color;
    };
    EXPECT_NE(tabColor(2), tabColor(0)) << "the shown pack's tab is marked";
    EXPECT_EQ(tabColor(1), tabColor(0));
    // Number keys count from 1 and `cgun` from 0, so "2" below gives 1.
    w.SetPack(w.usepack);
    key("2");
    EXPECT_EQ(w.cgun, 1);
    key("tab");
    EXPECT_FALSE(w.inuse);
    key("1");
    EXPECT_EQ(w.cgun, 0) << "numbers arm a weapon of the armed pack in play too";
    EXPECT_EQ(SLite::SL->launchPrefab, w.packs[size_t(w.usepack)].guns[0].wepPrefab);

    key("m");
    EXPECT_TRUE(Mapper::M->inuse);
    key("tab");
    EXPECT_FALSE(w.inuse) << "the weapon menu stays shut over the map viewer";
    key("m");
    EXPECT_FALSE(Mapper::M->inuse) << "M again goes back to the map in play";

    // This reference empties when its entity is destroyed, which tells a rebuilt map from one left
    // standing.
    Ref<Entity> map = Mapper::M->cmap;
    key("r");
    frames(3);
    EXPECT_FALSE(map) << "restart rebuilt the map";
    EXPECT_TRUE(Mapper::M->cmap);

    Camera* cam = scene().findWithTag("MainCamera")[0]->get<Camera>();
    float fov = cam->fieldOfView;
    input().pushWheel(2);
    frames(1);
    EXPECT_FLOAT_EQ(cam->fieldOfView, fov - 10) << "the wheel away from the player zooms in";
    // Two steps took off 10 degrees, so 100 steps back would add 500 if nothing held the value at
    // 110.
    input().pushWheel(-100);
    frames(1);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 110) << "within the field-of-view setting's range";
}

} // namespace
} // namespace destruct::test
