// The main game scene: settings, sun, environments, world bounds, the player rig with the map flow and
// the launcher, the canvas with the touch controls, the play bar, the weapon menu, the HUD, the viewer and
// the pause menu.
#include "game/game_scene.h"

#include "game/controls_rig.h"
#include "game/desktop_keys_ui.h"
#include "game/editor_ui.h"
#include "game/hud_ui.h"
#include "game/map_viewer_ui.h"
#include "game/pause_menu_ui.h"
#include "game/weapon_menu_ui.h"
#include "game/workshop_ui.h"
#include "maps/map_catalogue.h"
#include "maps/map_preview_camera.h"
#include "maps/mapper.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"
#include "platform/render/render_world.h"
#include "platform/scene/director.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "settings/scenesettings.h"
#include "ui/language_manager.h"
#include "ui/screen_guard.h"
#include "ui/speed_readout.h"
#include "ui/widget_builder.h"
#include "weapons/landing_marker.h"
#include "weapons/weaponer.h"

namespace destruct {
namespace {

constexpr char kWorldBounds[] = "world/bounds";

/// Clones a template where its own root says it stands; null (logged) when it is not loaded.
Entity* placeTemplate(Scene& scene, const std::string& name) {
    const Template* t = TemplateLibrary::global().find(name);
    if (!t) {
        log::error("game scene: template \"" + name + "\" is not loaded");
        return nullptr;
    }
    const Transform& at = t->root().transform();
    return scene.instantiate(*t, at.localPosition(), at.localRotation());
}

void buildSun(Scene& scene) {
    Entity* sun = scene.createEntity("Sun");
    sun->transform().setEulerAngles({50, -35, 0});
    auto* light = sun->add<Light>();
    light->color = {1, 0.96f, 0.88f, 1};
    light->intensity = 1.05f;
}

/// One terrain a environment, only the first shown; the map flow switches them.
void buildEnvironments(Scene& scene, Mapper& mapper, std::vector<std::string>& names) {
    const auto& list = MapCatalogue::global().environments();
    for (size_t i = 0; i < list.size(); ++i) {
        Entity* ground = placeTemplate(scene, list[i].terrain);
        if (ground) ground->setActive(i == 0);
        mapper.enviroments.push_back({list[i].skyBox, Ref<Entity>(ground), list[i].name, list[i].gravity});
        names.push_back(list[i].name);
    }
    if (!list.empty())
        scene.system<RenderWorld>().settings.skybox = MaterialLibrary::global().find(list[0].skyBox);
}

Entity* buildRig(Scene& scene, Entity*& camera) {
    Entity* rig = scene.createEntity("Player");
    rig->setTag("Player");
    rig->transform().setPositionAndRotation({GameStartPose::kX, GameStartPose::kY, GameStartPose::kZ},
                                            Quat::euler(GameStartPose::kPitch, 0, 0));
    camera = scene.createEntity("Main Camera", rig);
    camera->setTag("MainCamera");
    camera->add<Camera>()->fieldOfView = scenesettings::FOV;
    camera->add<AudioListener>();
    attachLauncher(scene, camera);
    return rig;
}

Entity* buildCanvas(Scene& scene) {
    Entity* canvas = scene.createEntity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();
    return canvas;
}

/// The speed the clock runs at, in words, at the top right of the screen ("Slow motion 1/11").
void buildTimeScaleDisplay(Scene& scene, Entity* canvas) {
    // Under the weapon menu's and the account's buttons: the top centre belongs to the play bar on a narrow
    // window, the top left to the HUD.
    Entity* box = ui::widget(scene, "TimeScale", canvas, {1, 1}, {-150, -235}, {260, 52});
    ui::image(box, ui::kPanel, false);
    auto* readout = box->add<SpeedReadout>();
    readout->caption.reset(ui::label(scene, ui::area(scene, "Caption", box, {0.04f, 0}, {0.72f, 1}), "", 24,
                                     TextAlignment::MiddleLeft));
    readout->value.reset(ui::label(scene, ui::area(scene, "Value", box, {0.72f, 0}, {0.96f, 1}), "", 24,
                                   TextAlignment::MiddleRight));
}

void buildPreviewCamera(Scene& scene, Mapper& mapper, Entity* playerCamera) {
    Entity* preview = scene.createEntity("Preview Camera");
    preview->add<Camera>()->fieldOfView = 55;
    auto* orbit = preview->add<MapPreviewCamera>();
    orbit->playerCamera = playerCamera->get<Camera>();
    orbit->frameMap = true;
    preview->setActive(false);
    mapper.previewCam = preview;
}

/// The weapon menu, the map viewer, the pause menu, the workshop's account window and the editor's
/// unsaved-changes questions each own the window while open; the editor owns the scene.
void guardScreens(Scene& scene, Entity* canvas) {
    auto* guard = canvas->add<ScreenGuard>();
    for (const char* path : {"Canvas/WeaponMenu", "Canvas/MapViewer", "Canvas/PauseMenuRoot/PauseMenu",
                             "Canvas/Workshop/AccountWindow", "Canvas/Editor/NotSavedBackdrop",
                             "Canvas/Editor/NotSavedBackBackdrop", "Canvas/Editor/NotSavedMapsBackdrop"})
        if (Entity* e = scene.findByPath(path)) guard->overlays.emplace_back(e);
    for (const char* path :
         {"Canvas/Hud", "Canvas/WeaponBar", "Canvas/PlayBar", "Canvas/Controls", "Canvas/BuildHint",
          "Canvas/BuildButton", "Canvas/Workshop/AccountButton", "Canvas/Workshop/StatusLine"})
        if (Entity* e = scene.findByPath(path)) guard->under.emplace_back(e);
    // The editor owns the scene but leaves the look to the player; what speaks of play keeps out of it.
    if (Entity* editor = scene.findByPath("Canvas/Editor")) guard->stages.emplace_back(editor);
    for (const char* path : {"Canvas/TimeScale", "Canvas/Workshop/RatingBar", "Canvas/Controls/Tutorial",
                             "Canvas/Controls/Hint", "Canvas/Hud/RestartButton"})
        if (Entity* e = scene.findByPath(path)) guard->notices.emplace_back(e);
    // No landing is foretold under them, nor in the editor, where the aim places blocks.
    if (LandingMarker* marker = scene.findFirst<LandingMarker>(true)) {
        marker->covers = guard->overlays;
        if (Entity* editor = scene.findByPath("Canvas/Editor")) marker->covers.emplace_back(editor);
    }
}

} // namespace

void buildGameScene(Scene& scene) {
    scene.beginBuild();
    // At full speed a step spans about four frames: spread, each of them runs one of its sub-steps
    // instead of the first frame running all four (docs/performance.md).
    scene.system<PhysicsWorld>().setSpreadSubSteps(true);
    scene.createEntity("Settings")->add<scenesettings>();
    scene.createEntity("Languages")->add<LanguageManager>();
    buildSun(scene);
    placeTemplate(scene, kWorldBounds);
    Entity* camera = nullptr;
    Entity* rig = buildRig(scene, camera);
    auto* mapper = rig->add<Mapper>();
    mapper->mappacks = MapCatalogue::global().packs();
    std::vector<std::string> environmentNames;
    buildEnvironments(scene, *mapper, environmentNames);
    buildPreviewCamera(scene, *mapper, camera);

    Entity* canvas = buildCanvas(scene);
    buildTimeScaleDisplay(scene, canvas);
    mapper->playercontrols = buildControlsRig(scene, rig, canvas);
    buildPlayBar(scene, canvas, *mapper);
    buildWeaponMenu(scene, canvas, rig);
    if (auto* weapons = rig->get<Weaponer>()) mapper->guncontrols = weapons->menubat;
    buildMapViewer(scene, canvas, *mapper, environmentNames);
    buildHud(scene, canvas, rig);
    buildEditor(scene, canvas, rig);
    // The weapon menu covers the HUD while it is open, so none of the HUD's buttons can be reached.
    if (auto* weapons = rig->get<Weaponer>(); weapons && weapons->setter)
        weapons->setter->transform().setSiblingIndex(int(canvas->transform().childCount()) - 1);
    buildPauseMenu(scene, canvas, rig);
    if (DatabaseManager* client = buildWorkshopUi(scene, canvas)) bindCommunityFilter(canvas, *client);
    bindDesktopKeys(scene, rig);
    guardScreens(scene, canvas);
    scene.endBuild();
}

namespace {
const bool kRegistered = [] {
    SceneDirector::registerScene("game", 0, buildGameScene);
    return true;
}();
} // namespace

} // namespace destruct
