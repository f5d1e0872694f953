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
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/language_manager.h"
#include "ui/pausepress.h"
#include "ui/widget_builder.h"

namespace destruct {
namespace {

// Builds the title screen and sends the player on from it. buildTitle makes the camera, hands it
// to buildBackdrop to put content in view and start the orbit, then lays the canvas with its
// buttons on top. Play and Settings both end in play(), which asks the director for the game
// scene; Settings raises a static flag first.
constexpr int kGameScene = 0;

constexpr Vec2 kCentre{0.5f, 0.5f};

// `y` is measured from the centre of the canvas. The callers step it by 140 (40, -100, -240),
// which leaves 30 between buttons 110 high.
void buildButton(Scene& scene, const char* name, Entity* canvas, float y, const char* text, Color color,
                 void (*onClick)()) {
    ui::button(scene, name, canvas, kCentre, {0, y}, {440, 110}, text, color, 56)
        ->onClick.addListener(onClick);
}

void play() {
    // A missing game scene is just logged here; the load request goes to the director either way.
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
            // The ground keeps the position and rotation stored in its template, whereas the map
            // below is placed at the mapper's fixed position without rotation.
            const Transform& at = ground->root().transform();
            scene.instantiate(*ground, at.localPosition(), at.localRotation());
        }
    }
    // Three things can be absent: the packs, the maps in the first pack, and the map's template.
    // In each case the title still comes up, without a map behind it.
    const auto& packs = MapCatalogue::global().packs();
    if (!packs.empty() && !packs[0].maps.empty())
        if (const Template* map = packs[0].maps[0].get())
            scene.instantiate(*map, Mapper::kMapPosition, Quat::identity());
    auto* orbit = camera->add<MapPreviewCamera>();
    // At this speed a full circle takes 60 seconds.
    orbit->degreesPerSecond = 6;
}

void buildTitle(Scene& scene) {
    Entity* camera = scene.createEntity("Main Camera");
    camera->setTag("MainCamera");
    camera->add<Camera>()->fieldOfView = 55;
    buildBackdrop(scene, camera);
    scene.createEntity("Languages")->add<LanguageManager>();

    Entity* canvas = scene.createEntity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();

    Entity* title = ui::widget(scene, "Title", canvas, kCentre, {0, 280}, {1200, 160});
    ui::text(title, "DESTRUCT", 120)->fontStyle = FontStyle::Bold;

    buildButton(scene, "Play", canvas, 40, "Play", ui::kButton, play);
    buildButton(scene, "Settings", canvas, -100, "Settings", ui::kQuiet, [] {
        // Set before the load is requested. The flag belongs to the class, not to an object in
        // this scene, so it outlives the title's entities.
        Pausepress::openSettingsAtStart = true;
        play();
    });
    buildButton(scene, "Quit", canvas, -240, "Quit", ui::kQuiet,
                [] { SceneDirector::instance().requestQuit(); });
}

const bool kRegistered = [] {
    SceneDirector::registerScene("title", 1, buildTitle);
    return true;
}();

} // namespace
} // namespace destruct
