// The game scene's clock, menus and camera: timed waits end on time, a menu or the HUD's pause keeps
// time stopped until it lets go, the map viewer's restart, and the look and move inputs of the rig.
#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "controls/jost.h"
#include "controls/look_rotator.h"
#include "destruction/destructer.h"
#include "explosions/tornado.h"
#include "game/content.h"
#include "game/game_scene.h"
#include "maps/mapper.h"
#include "platform/input/input.h"
#include "platform/physics/capsule_collider.h"
#include "platform/render/terrain.h"
#include "platform/scene/entity.h"
#include "platform/scene/template.h"
#include "platform/store/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "ui/hud_controller.h"
#include "weapons/weaponer.h"

namespace destruct::test {
namespace {

constexpr const char* kMenuButton = "Canvas/Hud/MenuButton";
constexpr const char* kPauseSwitch = "Canvas/Hud/PauseSwitch";
constexpr const char* kPauseMenu = "Canvas/PauseMenuRoot/PauseMenu";
constexpr const char* kWeaponMenu = "Canvas/WeaponMenu";

// Builds the whole game scene afresh for each test on a preference store in a temporary folder.
// Its helpers reach the interface in two ways: press and hudPause call the widget itself, wherever
// it lies, while tap sends a finger through the input and so depends on what covers that point of
// the screen.
class GameTime : public SceneTestContext {
  protected:
    // Templates live in the global TemplateLibrary, so the assets are loaded once for the suite. A
    // load error is recorded as a failure without stopping the rest of the loading.
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    GameTime() : store_(PrefStore::open(makeTempDir())) {
        // The store must be current before buildGameScene, so that whatever reads preferences
        // during the build meets this one. setCurrent gets a raw pointer, while store_ keeps the
        // ownership.
        PrefStore::setCurrent(store_.get());
        // The slow motion of these tests holds all the time, as with slow motion on impact off.
        store_->setString(prefkey::kNoImpactSlowMo, "");
        // These values live outside the fixture, so they are set again for each test; otherwise a
        // change made by one test would carry over into the next.
        scenesettings::FDT = 0.9f;
        scenesettings::sens = 1;
        buildGameScene(scene());
        frames(1);
    }
    // store_ is destroyed before the base class with its scene, so the current pointer is cleared
    // first and cannot dangle while the rest is torn down.
    ~GameTime() override { PrefStore::setCurrent(nullptr); }

    // A missing path is recorded as a failure but still returns null, as EXPECT does not leave the
    // function. A caller that can go on without the entity has to check, as press does.
    Entity* at(const std::string& path) {
        Entity* e = scene().findByPath(path);
        EXPECT_NE(e, nullptr) << path;
        return e;
    }
    /// The sticks show only with the touch layout, which a finger on the screen switches on.
    void touchLayoutOn() {
        input().noteTouchScreen();
        frames(1);
        ASSERT_NE(Jost::J, nullptr);
    }
    // The ASSERTs leave only this helper: after a failed one the calling test goes on with its
    // next line.
    void press(const std::string& path) {
        Entity* e = at(path);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->get<Button>(), nullptr) << path;
        e->get<Button>()->press();
    }
    void hudPause(bool on) { at(kPauseSwitch)->get<Toggle>()->setIsOn(on); }
    /// A finger down at `screen` for one frame, then lifted the next.
    void tap(Vec2 screen) {
        // Down and Up are pushed in separate frames, so the interface sees a finger that is held
        // and then released.
        input().pushTouch(TouchAction::Down, screen, 0);
        frames(1);
        input().pushTouch(TouchAction::Up, screen, 0);
        frames(1);
    }
    Vec2 centreOf(const std::string& path) { return at(path)->get<RectTransform>()->screenRect().center(); }
    bool shown(const std::string& path) { return at(path)->activeInHierarchy(); }
    float timeScale() { return clock().timeScale; }
    Input& input() { return Input::of(scene()); }
    Entity* rig() { return scene().findWithTag("Player").at(0); }
    Mapper& mapper() { return *Mapper::M; }
    /// The time scale the chosen game speed gives once nothing holds time.
    float chosenScale() {
        // The slider's rate is squared: a rate of 0.5 gives a time scale of 0.25, and 1 stays 1.
        float s = scenesettings::SS->getSliderRate();
        return s * s;
    }

  private:
    std::unique_ptr<PrefStore> store_;
};

TEST_F(GameTime, TheTornadoGrowsAndEndsOnTimeAtTwentyAndTwentyFiveMillisecondFrames) {
    // At time scale 1 the scene clock advances by one frameDt a frame, so the times below can be
    // counted in frames: 2.7 s is 108 frames of 25 ms or 135 of 20 ms.
    scenesettings::SS->forceTimeChange = true;
    scenesettings::SS->SetSpeed(1);
    const Template* proto = TemplateLibrary::global().find("hazards/tornado");
    ASSERT_NE(proto, nullptr);
    struct Case {
        double frame;
        double fullSize, lifetime;
    };
    // 0.1 s spin-up steps are whole frames at both rates; a 0.15 s fade step is 6 frames at 25 ms but
    // 7.5 at 20 ms, so there each fade step ends in its 8th frame (0.16 s).
    for (Case c : {Case{0.025, 2.7, 11.8}, Case{0.02, 2.7, 11.92}}) {
        SCOPED_TRACE(c.frame);
        frameDt = c.frame;
        frames(1);
        ASSERT_FLOAT_EQ(timeScale(), 1);
        Entity* e = scene().instantiate(*proto, {0, 10, 70}, Quat::identity());
        // The Ref turns false once the entity is destroyed, and the raw tornado pointer is read
        // only after that check.
        Ref<Entity> twister(e);
        auto* tornado = e->get<Tornado>();
        // A full size that is never reached leaves -1 here, which fails the check on fullSize.
        double born = clock().time, full = -1;
        // The limit of 1000 frames is 20 s at the shorter frame, well past either lifetime, so a
        // tornado that never ends fails the test instead of hanging it.
        for (int i = 0; i < 1000 && twister; ++i) {
            frames(1);
            // The comparison is exact on purpose of the growth rule: the collider has to land on
            // the final radius, not merely come near it.
            if (full < 0 && twister && tornado->Col->radius == tornado->radius) full = clock().time - born;
        }
        EXPECT_NEAR(full, c.fullSize, 1e-6);
        EXPECT_FALSE(twister);
        EXPECT_NEAR(clock().time - born, c.lifetime, 1e-6);
    }
}

// Two holders stop time here, the HUD's switch and the menu. Closing the menu releases only its
// own hold, so time runs again only after the switch is off too.
TEST_F(GameTime, ClosingTheWeaponMenuKeepsTheHudPause) {
    hudPause(true);
    press(kMenuButton);
    press(kPauseMenu + std::string("/Side/Weapons"));
    ASSERT_TRUE(Weaponer::W->inuse);
    press(kWeaponMenu + std::string("/Play"));
    frames(1);
    EXPECT_FALSE(Weaponer::W->inuse);
    EXPECT_EQ(timeScale(), 0) << "the HUD's pause is still on";
    hudPause(false);
    // No frame runs after the switch, so releasing the last hold has to restore the chosen scale
    // at once.
    EXPECT_FLOAT_EQ(timeScale(), chosenScale());
}

TEST_F(GameTime, TheWeaponMenuCoversTheHudAndHoldsTimeUntilItCloses) {
    press(kMenuButton);
    press(kPauseMenu + std::string("/Side/Weapons"));
    ASSERT_TRUE(Weaponer::W->inuse);
    EXPECT_EQ(timeScale(), 0);

    // This has to be a tap: press would call the covered button directly and open the pause menu
    // whatever lies above it.
    tap(centreOf(kMenuButton));
    EXPECT_FALSE(shown(kPauseMenu)) << "the HUD's menu button lies under the weapon menu";

    // Whatever is reached from outside, time stays stopped behind the open weapon menu.
    input().pressCancel();
    frames(1);
    ASSERT_TRUE(shown(kPauseMenu)) << "the back key opens the pause menu over the weapon menu";
    press(kPauseMenu + std::string("/Side/Continue"));
    frames(1);
    EXPECT_FALSE(shown(kPauseMenu));
    EXPECT_EQ(timeScale(), 0) << "the pause menu closed over the open weapon menu";
    // Switching the pause on and off again ends in a release, the moment at which time would start
    // if the open weapon menu were not counted.
    hudPause(true);
    hudPause(false);
    HUDController::HUD->SetGameSpeed(1);
    EXPECT_EQ(timeScale(), 0) << "the HUD's switch and slider cannot start time either";

    press(kWeaponMenu + std::string("/Play"));
    EXPECT_FLOAT_EQ(timeScale(), 1) << "the speed chosen meanwhile applies when the menu closes";
}

TEST_F(GameTime, AnsweringNoToTheMainMenuQuestionLeavesTimeStopped) {
    press(kMenuButton);
    ASSERT_TRUE(shown(kPauseMenu));
    press(kPauseMenu + std::string("/Side/MainMenu"));
    EXPECT_TRUE(shown(kPauseMenu + std::string("/MenuConfirm")));
    EXPECT_EQ(timeScale(), 0) << "the question is asked over the open menu";
    press(kPauseMenu + std::string("/MenuConfirm/No"));
    // The extra frames give a delayed close or restart of time the chance to show before the
    // checks.
    frames(3);
    EXPECT_TRUE(shown(kPauseMenu));
    EXPECT_EQ(timeScale(), 0);
    press(kPauseMenu + std::string("/Side/Continue"));
    EXPECT_GT(timeScale(), 0);
}

TEST_F(GameTime, RestartInTheViewerRebuildsThePreviewAndBackBringsTheKeptMap) {
    // The first map stands after 0.5 s of real time, so 0.55 s passes that point by a little.
    simulateReal(0.55);
    ASSERT_TRUE(mapper().cmap);
    // Held as a Ref because cmap is about to point at the preview; it tells later whether the
    // played map survived and whether Back returns that same entity, not a rebuilt copy.
    Ref<Entity> played = mapper().cmap;
    HUDController::HUD->RestrartButton(true);
    press("Canvas/PlayBar/Maps");
    ASSERT_TRUE(mapper().inuse);
    Ref<Entity> preview = mapper().cmap;
    press("Canvas/Hud/RestartButton");
    frames(2);
    EXPECT_TRUE(mapper().inuse) << "restart keeps the viewer open";
    EXPECT_FALSE(preview) << "the preview was rebuilt";
    ASSERT_TRUE(mapper().cmap);
    EXPECT_TRUE(played) << "the kept map waits for Back";
    press("Canvas/MapViewer/Back");
    frames(2);
    ASSERT_TRUE(mapper().cmap);
    EXPECT_EQ(mapper().cmap.get(), played.get());
    EXPECT_TRUE(mapper().cmap->activeInHierarchy());
    EXPECT_NE(mapper().cmap->getInChildren<Destructer>(), nullptr) << "the stage holds the map's blocks";
}

TEST_F(GameTime, KeysMoveTheRigAndNeverTurnItWhileTheMouseDragsToLook) {
    auto* look = rig()->get<LookRotator>();
    Vec3 before = rig()->transform().position();
    input().setAxis("Horizontal", 1); // D held
    input().pushTouch(TouchAction::Down, {960, 300}, 0);
    frames(30);
    EXPECT_EQ(look->angH, 0) << "a drag that has not moved does not turn";
    // Without proof that the key was live, the unchanged angle above would also pass with input
    // that does nothing.
    EXPECT_GT(distance(rig()->transform().position(), before), 1) << "the key still moves the rig";
    input().pushTouch(TouchAction::Up, {960, 300}, 0);
    input().setAxis("Horizontal", 0);
    frames(1);
}

TEST_F(GameTime, TheLookStickTurnsAtItsRealTimeRateInSlowMotionAndUnderThePause) {
    auto* look = rig()->get<LookRotator>();
    simulateReal(0.55); // the map is built and the start view placed, which sets the look straight
    ASSERT_TRUE(mapper().cmap);
    touchLayoutOn();
    scenesettings::SS->forceTimeChange = true;
    scenesettings::SS->SetSpeed(0.3f);
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        hudPause(paused);
        ASSERT_EQ(timeScale() == 0, paused);
        ASSERT_LT(timeScale(), 0.5f);
        // The stick held fully right.
        Vec2 stick = centreOf("Canvas/Controls/LookJoystick/Stick"), right = stick + Vec2{400, 0};
        input().pushTouch(TouchAction::Down, stick, 0);
        frames(1);
        input().pushTouch(TouchAction::Move, right, 0);
        frames(1);
        ASSERT_EQ(Jost::J->inpVec.x, 1);
        float before = look->angH;
        frames(30);
        // The expected turn uses the unscaled frameDt. With frameDt 0.02 and speed 1 it is 250 *
        // 30 * 0.02 = 150; a turn that followed a time scale of 0.1 would give 15, and under the
        // pause 0.
        EXPECT_NEAR(look->angH - before, 250 * 30 * frameDt * look->speed, 1e-2);
        // Lifting the finger ends the hold, so the paused pass starts with a new touch.
        input().pushTouch(TouchAction::Up, right, 0);
        frames(1);
    }
}

TEST_F(GameTime, NeitherTheKeysNorTheMoveStickTakeTheCameraUnderTheGround) {
    auto* look = rig()->get<LookRotator>();
    simulateReal(0.55); // the map is built and the start view placed, which sets the look straight
    ASSERT_TRUE(mapper().cmap);
    look->RotateCam(0, -90); // looking straight down: forward is down
    Terrain* ground = nullptr;
    // Other entities may carry the same tag, so only one with a Terrain is taken.
    for (Entity* e : scene().findWithTag("Finish"))
        if (e->get<Terrain>()) ground = e->get<Terrain>();
    ASSERT_NE(ground, nullptr);
    // Samples at the rig's present position on each call, as the rig may have moved sideways since
    // the last one.
    auto groundUnder = [&] {
        Vec3 p = rig()->transform().position();
        return ground->sampleHeight(p.x, p.z);
    };
    EXPECT_NEAR(groundUnder(), 10, 0.1f) << "the site the maps stand on";

    input().setAxis("Vertical", 1);
    simulateReal(3);
    input().setAxis("Vertical", 0);
    EXPECT_GE(rig()->transform().position().y, groundUnder()) << "by the keys";

    // Raised by 5 so that the stick has a descent of its own to make, instead of starting where
    // the keys left the rig.
    rig()->transform().setPosition(rig()->transform().position() + Vec3{0, 5, 0});
    touchLayoutOn();
    Vec2 stick = centreOf("Canvas/Controls/MoveStick/Background");
    input().pushTouch(TouchAction::Down, stick, 0);
    frames(1);
    // Up on the stick is forward, and with the view turned straight down forward leads into the
    // ground.
    input().pushTouch(TouchAction::Move, stick + Vec2{0, 80}, 0);
    frames(120);
    input().pushTouch(TouchAction::Up, stick + Vec2{0, 80}, 0);
    frames(1);
    EXPECT_GE(rig()->transform().position().y, groundUnder()) << "by the move stick";
    // A stick that did nothing would leave the rig about 5 above the ground and still pass the
    // check before this one.
    EXPECT_LT(rig()->transform().position().y, groundUnder() + 1) << "the stick did take it down";
}

} // namespace
} // namespace destruct::test
