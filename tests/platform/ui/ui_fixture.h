// Fixture for widget tests: a canvas on a screen of chosen size, and helpers to place widgets on it.
#pragma once

#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/scene_test_context.h"

namespace destruct::test {

class UiTest : public SceneTestContext {
  protected:
    UiTest() {
        Screen::setSize(1920, 1080);
        canvas = entity("Canvas");
        canvas->add<Canvas>();
        canvas->add<RectTransform>();
    }
    ~UiTest() override { Screen::setSize(1920, 1080); }

    /// A widget with an Image, centred at `pos` (canvas units from the parent's centre), of `size`.
    Entity* panel(const std::string& name, Vec2 pos, Vec2 size, Entity* parent = nullptr) {
        Entity* e = entity(name, {}, parent ? parent : canvas);
        auto* rt = e->add<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        e->add<Image>();
        return e;
    }

    Entity* canvas = nullptr;
};

} // namespace destruct::test
