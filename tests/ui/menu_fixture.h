// Fixture for the pause menu and the HUD: the real screens over a rig and a canvas, a store in a temp dir.
#pragma once

#include "controls/move_joystick.h"
#include "game/controls_rig.h"
#include "game/hud_ui.h"
#include "game/pause_menu_ui.h"
#include "platform/audio/audio_listener.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/quality_settings.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"
#include "ui/hud_controller.h"
#include "ui/pause_menu.h"
#include "ui/pausepress.h"
#include "ui/widget_builder.h"

#include <memory>

namespace destruct::test {

class MenuTest : public SceneTestContext {
  protected:
    MenuTest() : store_(PrefStore::open(makeTempDir())) {
        PrefStore::setCurrent(store_.get());
        // The menus' tests hold the slow motion all the time, as with slow motion on impact off.
        store_->setString(prefkey::kNoImpactSlowMo, "");
        Screen::setSize(1920, 1080);
        QualitySettings::reset();
        // Class-wide values outlive scenes; every test starts from the initial ones.
        scenesettings::explosion = 1;
        scenesettings::FDT = 0.9f;
        scenesettings::sens = 1;
        scenesettings::MscV = scenesettings::FXV = 0.2f;
        scenesettings::MastV = 1;
        scenesettings::FOV = 60;
        scenesettings::Scat = 10;
        AudioListener::volume = 1;
    }
    ~MenuTest() override {
        PrefStore::setCurrent(nullptr);
        QualitySettings::reset();
    }

    /// Builds the scene as the game does (settings, rig with its camera, controls, HUD, menu) and runs one
    /// frame, so the start steps (and the menu's start-up pass) have run. Store keys before calling it.
    void build() {
        settings = entity("Settings")->add<scenesettings>();
        player = entity("Player", {0, 3, -12});
        player->setTag("Player");
        camera = entity("Main Camera", {}, player)->add<Camera>();
        canvas = entity("Canvas");
        canvas->add<Canvas>();
        canvas->add<RectTransform>()->stretchToParent();
        buildControlsRig(scene(), player, canvas);
        buildHud(scene(), canvas, player);
        buildPauseMenu(scene(), canvas, player);
        frames(1);
        menu = PauseMenu::PM.get();
        hud = HUDController::HUD.get();
        ASSERT_TRUE(menu && hud);
        press = menu->pausepresser->get<Pausepress>();
    }

  public:
    PrefStore& prefs() { return *store_; }
    Entity* menuEntity() { return &menu->entity(); }
    Entity* named(const std::string& name) {
        Entity* e = ui::findNamed(canvas, name);
        EXPECT_TRUE(e) << name;
        return e;
    }
    template <class T> T* widgetNamed(const std::string& name) {
        Entity* e = named(name);
        return e ? e->getInChildren<T>(true) : nullptr;
    }
    /// A fragment with its collider; its DebrieSet registers it with the debris budget.
    Entity* fragment(Vec3 pos);
    /// A real tap on a widget: a touch down and up at its centre, one frame each.
    void tap(Entity* e);

    scenesettings* settings = nullptr;
    Entity* player = nullptr;
    Camera* camera = nullptr;
    Entity* canvas = nullptr;
    PauseMenu* menu = nullptr;
    HUDController* hud = nullptr;
    Pausepress* press = nullptr;

  private:
    std::unique_ptr<PrefStore> store_;
};

} // namespace destruct::test
