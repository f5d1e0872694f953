// The "weapons" scene: flat ground, a brick test wall, the player rig with the launcher, and the weapon menu.
#include "controls/mouse_look_rotator.h"
#include "game/weapon_menu_ui.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/scene/director.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "settings/scenesettings.h"

#include <string>

namespace destruct {
namespace {

// Registers a builder for the "weapons" scene during static initialisation; the director can then
// build it by name. The builder lays down settings, light, ground, bounds and wall, then the
// player rig, then the canvas with the weapon menu. The rig comes before the menu because
// buildWeaponMenu fills it and binds the launcher that attachLauncher hung under its camera.
// Templates are looked up by name, and a missing one is logged and left out while the rest of the
// scene is still built.
constexpr int kWallColumns = 16;
constexpr int kWallRows = 12;
constexpr float kBrickLength = 0.5f, kBrickHeight = 0.25f;
constexpr float kGroundTop = 10;
constexpr float kWallZ = 8;

Entity* spawn(Scene& scene, const char* name, Vec3 at) {
    const Template* t = TemplateLibrary::global().find(name);
    if (!t) {
        log::error(std::string("weapons scene: no template ") + name);
        return nullptr;
    }
    return scene.instantiate(*t, at, Quat::identity());
}

/// A running-bond brick wall across the view, standing on the ground.
void buildTestWall(Scene& scene) {
    for (int row = 0; row < kWallRows; ++row) {
        // Odd rows move right by half a brick, 0.25, so vertical joints do not line up from row to
        // row.
        float shift = row % 2 ? kBrickLength / 2 : 0;
        // This is the height of the row's middle: row 0 gives 10 + 0.25 * 0.5 = 10.125, so a brick
        // centred on its origin rests on the ground at 10.
        float y = kGroundTop + kBrickHeight * (float(row) + 0.5f);
        for (int col = 0; col < kWallColumns; ++col) {
            // Centres the even rows on x = 0: column 0 lands at -7.5 * 0.5 = -3.75 and column 15
            // at 3.75. Odd rows run from -3.5 to 4.
            float x = (float(col) - (kWallColumns - 1) / 2.0f) * kBrickLength + shift;
            spawn(scene, "blocks/brick", {x, y, kWallZ});
        }
    }
}

Entity* buildPlayerRig(Scene& scene) {
    Entity* rig = scene.createEntity("Player");
    rig->setTag("Player");
    rig->transform().setPosition({0, kGroundTop + 2.5f, -10});
    Entity* eye = scene.createEntity("Main Camera", rig);
    eye->setTag("MainCamera");
    eye->add<Camera>();
    eye->add<MouseLookRotator>();
    // The Camera must already be on the eye, since attachLauncher points the launcher's zoom
    // restore at it.
    attachLauncher(scene, eye);
    return rig;
}

void buildWeaponsScene(Scene& scene) {
    scene.createEntity("Settings")->add<scenesettings>();
    Entity* sun = scene.createEntity("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->add<Light>();
    spawn(scene, "ground/flat", {});
    spawn(scene, "world/bounds", {0, -30, 0});
    buildTestWall(scene);
    Entity* rig = buildPlayerRig(scene);
    Entity* canvas = scene.createEntity("Canvas");
    canvas->add<Canvas>();
    canvas->add<RectTransform>()->stretchToParent();
    buildWeaponMenu(scene, canvas, rig);
}

// The constant exists only for its initialiser, which runs the registration before the scene can
// be asked for by name.
const bool kRegistered = [] {
    SceneDirector::registerScene("weapons", -1, buildWeaponsScene);
    return true;
}();

} // namespace
} // namespace destruct
