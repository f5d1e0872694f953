// The title scene (build number 1): a catalogue map under a slowly circling camera behind the title, and
// Play, Settings and Quit.
#include "maps/map_catalogue.h"
#include "maps/map_preview_camera.h"
#include "maps/mapper.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/render_world.h"
#include "platform/scene/director.h"
#include "platform/scene/template.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/pausepress.h"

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

Entity* buildButton(Scene& scene, const char* name, Entity* canvas, float y, const char* text, Color color,
                    void (*onClick)()) {
    Entity* e = widget(scene, name, canvas, {0, y}, {440, 110});
    e->add<Image>()->color = color;
    e->add<Button>()->onClick.addListener(onClick);
    Entity* label = widget(scene, "Label", e, {}, {});
    label->get<RectTransform>()->stretchToParent();
    auto* t = label->add<Text>();
    t->text = text;
    t->fontSize = 56;
    t->fontStyle = FontStyle::Bold;
    t->alignment = TextAlignment::MiddleCenter;
    t->color = {1, 1, 1, 1};
    t->raycastTarget = false;
    return e;
}

void play() {
    if (SceneDirector::nameOf(kGameScene).empty()) log::warn("title: there is no game scene to play yet");
    SceneDirector::instance().requestLoad(kGameScene);
}

/// The first environment's ground and the first catalogue map, as the game builds them, seen by a camera
/// that circles them; nothing when the content is not loaded.
void buildBackdrop(Scene& scene, Entity* camera) {
    Entity* sun = scene.createEntity("Sun");
    sun->transform().setEulerAngles({50, -35, 0});
    sun->add<Light>()->intensity = 1.05f;
    const auto& environments = MapCatalogue::global().environments();
    if (!environments.empty()) {
        scene.system<RenderWorld>().settings.skybox = MaterialLibrary::global().find(environments[0].skyBox);
        if (const Template* ground = TemplateLibrary::global().find(environments[0].terrain)) {
            const Transform& at = ground->root().transform();
            scene.instantiate(*ground, at.localPosition(), at.localRotation());
        }
    }
    const auto& packs = MapCatalogue::global().packs();
    if (!packs.empty() && !packs[0].maps.empty())
        if (const Template* map = packs[0].maps[0].get())
            scene.instantiate(*map, Mapper::kMapPosition, Quat::identity());
    auto* orbit = camera->add<MapPreviewCamera>();
    orbit->degreesPerSecond = 6;
}

void buildTitle(Scene& scene) {
    Entity* camera = scene.createEntity("Main Camera");
    camera->setTag("MainCamera");
    camera->add<Camera>()->fieldOfView = 55;
    buildBackdrop(scene, camera);

    Entity* canvas = scene.createEntity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();

    Entity* title = widget(scene, "Title", canvas, {0, 280}, {1200, 160});
    auto* titleText = title->add<Text>();
    titleText->text = "DESTRUCT";
    titleText->fontSize = 120;
    titleText->fontStyle = FontStyle::Bold;
    titleText->alignment = TextAlignment::MiddleCenter;
    titleText->color = {1, 1, 1, 1};
    titleText->raycastTarget = false;

    constexpr Color kBlue{0.15f, 0.55f, 0.95f, 1}, kQuiet{0.28f, 0.3f, 0.36f, 1};
    buildButton(scene, "Play", canvas, 40, "Play", kBlue, play);
    buildButton(scene, "Settings", canvas, -100, "Settings", kQuiet, [] {
        Pausepress::openSettingsAtStart = true;
        play();
    });
    buildButton(scene, "Quit", canvas, -240, "Quit", kQuiet, [] { SceneDirector::instance().requestQuit(); });
}

const bool kRegistered = [] {
    SceneDirector::registerScene("title", 1, buildTitle);
    return true;
}();

} // namespace
} // namespace destruct
