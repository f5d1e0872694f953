// FirstPersonController: walking on the plane and a two-part look (body yaw, head pitch).
#include "controls/first_person_controller.h"

#include "controls/free_drag.h"
#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

// Each frame turns the body and tilts the head by the free drag, then walks along the body's axes.
// Looking comes first so that the step already follows the new heading.
DESTRUCT_REGISTER_COMPONENT(FirstPersonController);

namespace {
constexpr float kPixelsPerStep = 10;
constexpr float kPitchLimit = 90;
} // namespace

void FirstPersonController::visitFields(FieldVisitor& v) {
    v.field("moveSpeed", moveSpeed);
    v.field("horizontalSensitivity", horizontalSensitivity);
    v.field("verticalSensitivity", verticalSensitivity);
}

void FirstPersonController::update() {
    look();
    walk();
}

void FirstPersonController::look() {
    Vec2 drag = freeDragDelta(*scene());
    if (drag == Vec2{}) return;
    transform().rotate(Vec3::up(), drag.x / kPixelsPerStep * horizontalSensitivity, Space::World);
    // The body has turned by now, so an entity without a child still yaws and only the tilt is
    // skipped.
    Entity* head = transform().child(0);
    if (!head) return;
    // At sensitivity 2 a 30-pixel drag adds 6 degrees; from 87 that gives 93, held at 90.
    pitch_ = clamp(pitch_ + drag.y / kPixelsPerStep * verticalSensitivity, -kPitchLimit, kPitchLimit);
    head->transform().setLocalRotation(Quat::angleAxis(pitch_, Vec3::left()));
}

void FirstPersonController::walk() {
    const Input& in = Input::of(*scene());
    float h = in.axis("Horizontal"), v = in.axis("Vertical");
    if (h == 0 && v == 0) return;
    Vec3 forward = transform().forward(), right = transform().right();
    // Flattened before normalising, so a tilted body neither climbs nor walks slower.
    forward.y = right.y = 0;
    Vec3 step = (right.normalized() * h + forward.normalized() * v) * (moveSpeed * clock().deltaTime);
    transform().setPosition(transform().position() + step);
}

} // namespace destruct
