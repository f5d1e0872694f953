// The title scene (build number 1): a canvas with the Play button that loads the game scene.
#include "platform/core/log.h"
#include "platform/scene/director.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/language_manager.h"

namespace destruct {
namespace {

constexpr int kGameScene = 0;

Entity* widget(Scene& scene, const char* name, Entity* parent, Vec2 position, Vec2 size) {
    Entity* e = scene.createEntity(name, parent);
    auto* rt = e->add<RectTransform>();
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return e;
}

void buildTitle(Scene& scene) {
    Entity* camera = scene.createEntity("Main Camera");
    camera->setTag("MainCamera");
    scene.createEntity("Languages")->add<LanguageManager>();

    Entity* canvas = scene.createEntity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();

    Entity* title = widget(scene, "Title", canvas, {0, 220}, {1200, 160});
    auto* titleText = title->add<Text>();
    titleText->text = "DESTRUCT";
    titleText->fontSize = 120;
    titleText->fontStyle = FontStyle::Bold;
    titleText->alignment = TextAlignment::MiddleCenter;
    titleText->color = {1, 1, 1, 1};
    titleText->raycastTarget = false;

    Entity* play = widget(scene, "Play", canvas, {0, -80}, {480, 140});
    play->add<Image>()->color = {0.15f, 0.55f, 0.95f, 1};
    play->add<Button>()->onClick.addListener([] {
        if (SceneDirector::nameOf(kGameScene).empty()) log::warn("title: there is no game scene to play yet");
        SceneDirector::instance().requestLoad(kGameScene);
    });
    Entity* label = widget(scene, "Label", play, {}, {});
    label->get<RectTransform>()->stretchToParent();
    auto* labelText = label->add<Text>();
    labelText->text = "Play";
    labelText->fontSize = 64;
    labelText->fontStyle = FontStyle::Bold;
    labelText->alignment = TextAlignment::MiddleCenter;
    labelText->color = {1, 1, 1, 1};
    labelText->raycastTarget = false;
}

const bool kRegistered = [] {
    SceneDirector::registerScene("title", 1, buildTitle);
    return true;
}();

} // namespace
} // namespace destruct
