// MouseLookRotator: drag to yaw and pitch.
#include "controls/mouse_look_rotator.h"

#include "controls/free_drag.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

// Adds free drags to a yaw and a pitch and rebuilds the rotation from the base taken in `start`,
// so a rotation set by other code is lost at the next drag.
DESTRUCT_REGISTER_COMPONENT(MouseLookRotator);

namespace {
constexpr float kPixelsPerStep = 10;
constexpr float kPitchLimit = 90;
} // namespace

void MouseLookRotator::start() {
    base_ = transform().rotation();
}

void MouseLookRotator::update() {
    Vec2 drag = freeDragDelta(*scene());
    if (drag == Vec2{} || rotationSpeed == 0) return;
    yaw_ += drag.x / kPixelsPerStep * rotationSpeed;
    // At `rotationSpeed` 2 a 45-pixel drag adds 9 degrees.
    pitch_ = clamp(pitch_ + drag.y / kPixelsPerStep * rotationSpeed, -kPitchLimit, kPitchLimit);
    transform().setRotation(base_ * Quat::angleAxis(yaw_, Vec3::up()) *
                            Quat::angleAxis(pitch_, Vec3::left()));
}

} // namespace destruct
