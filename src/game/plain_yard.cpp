// The plain yard shared by the controls and pause-menu try-out scenes.
#include "game/plain_yard.h"

#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "settings/scenesettings.h"

namespace destruct {

// Lays out the least a try-out scene needs to stand on and be lit. The settings record goes in
// first, ahead of whatever the caller builds next. The ground is scaled by 10 along x and z to
// reach 100 m.
void buildPlainYard(Scene& scene) {
    scene.createEntity("Settings")->add<scenesettings>();
    Entity* sun = scene.createEntity("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->add<Light>();
    Entity* ground = scene.createEntity("Ground");
    ground->setTag("Finish");
    ground->transform().setLocalScale({10, 1, 10});
    ground->add<MeshFilter>()->mesh = "plane";
    ground->add<MeshRenderer>()->materialName = "Ground";
}

} // namespace destruct
