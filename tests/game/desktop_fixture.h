// Test fixture: the assembled game scene in a fresh store, with the welcome hint already dismissed, driven by
// the desktop's mouse and keys.
#pragma once

#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "support/test_paths.h"

#include "game/content.h"
#include "game/game_scene.h"
#include "maps/mapper.h"
#include "platform/input/input.h"
#include "platform/store/pref_store.h"
#include "platform/ui/screen.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"

#include <memory>
#include <string>

namespace destruct::test {

class DesktopGame : public SceneTestContext {
  protected:
    static void SetUpTestSuite() {
        for (auto& e : loadContent(sourcePath("/assets")))
            ADD_FAILURE() << e;
    }
    /// `storedTouch`: the "Touch controls" setting as stored (-1 absent); `touchDevices` the machine reports.
    explicit DesktopGame(bool hintDone = true, int storedTouch = -1, int touchDevices = 0)
        : store_(PrefStore::open(makeTempDir())) {
        PrefStore::setCurrent(store_.get());
        if (hintDone) store_->setInt(prefkey::kTut, 1);
        if (storedTouch >= 0) store_->setInt(prefkey::kTouchControls, storedTouch);
        Input::setTouchDevices(touchDevices);
        Screen::setSize(1920, 1080);
        scenesettings::FDT = 0.9f;
        buildGameScene(scene());
    }
    ~DesktopGame() override {
        Screen::setSize(1920, 1080);
        Input::setTouchDevices(0);
        PrefStore::setCurrent(nullptr);
    }

    Input& input() { return Input::of(scene()); }
    /// Runs until the first map stands at the site.
    void untilMapBuilt() {
        frames(1);
        simulateReal(0.55);
        ASSERT_TRUE(Mapper::M && Mapper::M->cmap);
    }
    /// Presses and releases a key over two frames.
    void key(const std::string& name) {
        input().pushKey(name, true);
        input().pushKey(name, false);
        frames(2);
    }
    /// A left-button press at `from` dragged to `to` and let go there, each report in its own frame.
    void mouse(Vec2 from, Vec2 to) {
        input().pushTouch(TouchAction::Down, from, kMouseLeftFinger);
        frames(1);
        if (from != to) {
            input().pushTouch(TouchAction::Move, to, kMouseLeftFinger);
            frames(1);
        }
        input().pushTouch(TouchAction::Up, to, kMouseLeftFinger);
        frames(1);
    }
    PrefStore& store() { return *store_; }

  private:
    std::unique_ptr<PrefStore> store_;
};

} // namespace destruct::test
