// Fixture for the settings record: a headless scene, a preference store in a temp dir, fresh class values.
#pragma once

#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"
#include "settings/scenesettings.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"

#include <memory>

namespace destruct::test {

class SettingsTest : public SceneTestContext {
  protected:
    SettingsTest() : store_(PrefStore::open(makeTempDir())) {
        PrefStore::setCurrent(store_.get());
        // The clock's own rules: slow motion all the time, as with slow motion on impact off.
        store_->setString(prefkey::kNoImpactSlowMo, "");
        // Class-wide values outlive scenes, so each test starts them from their initial values.
        scenesettings::SS.reset();
        scenesettings::explosion = 1;
        scenesettings::FDT = 0.9f;
        scenesettings::sens = 1;
        scenesettings::MscV = 0.2f;
        scenesettings::FXV = 0.2f;
        scenesettings::MastV = 1;
        scenesettings::FOV = 60;
        scenesettings::Scat = 10;
    }
    ~SettingsTest() override { PrefStore::setCurrent(nullptr); }

    PrefStore& prefs() { return *store_; }
    /// Activates a settings record now (loading from the store), with a speed display attached.
    scenesettings& record() {
        Entity* display = entity("Speed");
        Text* text = display->add<Text>();
        Entity* e = entity("Settings");
        // Built like a scene: the display reference is in place before the activation step.
        scene().beginBuild();
        auto* s = e->add<scenesettings>();
        s->currentSpeed.reset(text);
        scene().endBuild();
        return *s;
    }
    std::string shownSpeed() { return scenesettings::SS->currentSpeed->text; }

  private:
    std::unique_ptr<PrefStore> store_;
};

} // namespace destruct::test
