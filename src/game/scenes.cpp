// The scenes a run can start in: `empty` for tests and scenarios (the game scenes come with their issues).
#include "platform/scene/director.h"
#include "settings/scenesettings.h"

namespace destruct {
namespace {

void buildEmpty(Scene& scene) {
    scene.createEntity("Settings")->add<scenesettings>();
    Entity* camera = scene.createEntity("Main Camera");
    camera->setTag("MainCamera");
    camera->transform().setPosition({0, 1, -10});
}

const bool kRegistered = [] {
    SceneDirector::registerScene("empty", -1, buildEmpty);
    return true;
}();

} // namespace
} // namespace destruct
