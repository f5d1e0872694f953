// DesktopControls: Space and clicks to fire, the wheel to zoom, other keys handed on to the game.
#include "controls/desktop_controls.h"

#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <array>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(DesktopControls);

namespace {
// The keys the game gives a meaning besides Space.
constexpr std::array<const char*, 12> kKeys{"tab", "m", "r", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
} // namespace

void DesktopControls::visitFields(FieldVisitor& v) {
    v.field("cam", cam);
    v.field("minFov", minFov);
    v.field("maxFov", maxFov);
    v.field("fovPerStep", fovPerStep);
    v.field("blockers", blockers);
    v.field("hint", hint);
}

bool DesktopControls::free() const {
    for (const Ref<Entity>& b : blockers)
        if (b && b->activeInHierarchy()) return false;
    return true;
}

void DesktopControls::update() {
    const Input& in = Input::of(*scene());
    if (!free()) return;
    if (hint && hint->activeInHierarchy() &&
        (in.keyPressed("space") || in.keyPressed("return") || in.keyPressed("keypad enter")))
        onHintDone.invoke();
    if (in.keyPressed("space")) onFire.invoke();
    for (const char* key : kKeys)
        if (in.keyPressed(key)) onKey.invoke(key);
    if (Camera* c = cam.get(); c && in.wheel() != 0)
        c->fieldOfView = clamp(c->fieldOfView - in.wheel() * fovPerStep, minFov, maxFov);
}

void DesktopControls::Click() {
    if (free()) onFire.invoke();
}

} // namespace destruct
