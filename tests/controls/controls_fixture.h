// Fixture for the touch controls: a headless scene with a canvas, a preference store in a temp dir, touches.
#pragma once

#include "controls/jost.h"
#include "platform/input/input.h"
#include "platform/scene/entity.h"
#include "platform/store/pref_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "settings/scenesettings.h"
#include "support/run_game.h"
#include "support/scene_test_context.h"

#include <memory>

namespace destruct::test {

inline void expectVec2(Vec2 actual, Vec2 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
}

class ControlsTest : public SceneTestContext {
  protected:
    ControlsTest() : store_(PrefStore::open(makeTempDir())) {
        PrefStore::setCurrent(store_.get());
        Screen::setSize(1920, 1080);
        // Class-wide values outlive scenes; every test starts from the initial ones.
        Jost::J.reset();
        scenesettings::sens = 1;
        canvas = entity("Canvas");
        canvas->add<Canvas>();
        canvas->add<RectTransform>()->stretchToParent();
    }
    ~ControlsTest() override {
        PrefStore::setCurrent(nullptr);
        Screen::setSize(1920, 1080);
    }

    PrefStore& prefs() { return *store_; }
    Input& input() { return Input::of(scene()); }

    /// A widget with a point anchor, centred `pos` canvas units from the anchor.
    Entity* rect(const std::string& name, Entity* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
        Entity* e = entity(name, {}, parent);
        auto* rt = e->add<RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return e;
    }
    /// A widget spanning its parent between two anchors.
    Entity* span(const std::string& name, Entity* parent, Vec2 anchorMin, Vec2 anchorMax) {
        Entity* e = entity(name, {}, parent);
        auto* rt = e->add<RectTransform>();
        rt->stretchToParent();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        return e;
    }
    static Image* image(Entity* e, bool takesTouches = true) {
        auto* img = e->add<Image>();
        img->raycastTarget = takesTouches;
        return img;
    }

    // Each touch report takes effect at the next frame's input phase; one frame each.
    void press(Vec2 at, int id = 0) { touch(TouchAction::Down, at, id); }
    void moveTo(Vec2 at, int id = 0) { touch(TouchAction::Move, at, id); }
    void release(Vec2 at, int id = 0) { touch(TouchAction::Up, at, id); }

    Entity* canvas = nullptr;

  private:
    void touch(TouchAction action, Vec2 at, int id) {
        input().pushTouch(action, at, id);
        frames(1);
    }
    std::unique_ptr<PrefStore> store_;
};

} // namespace destruct::test
