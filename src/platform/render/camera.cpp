// Camera fields, the main-camera choice and viewport projections.
#include "platform/render/camera.h"

#include "platform/render/render_world.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Enabled cameras register with the scene's RenderWorld, and main() chooses among those. The two
// viewport methods undo each other for points in front, sharing h, half the view's height at depth
// 1.
DESTRUCT_REGISTER_COMPONENT(Camera);

void Camera::visitFields(FieldVisitor& v) {
    v.field("fieldOfView", fieldOfView);
    v.field("nearClip", nearClip);
    v.field("farClip", farClip);
}

void Camera::onEnable() {
    if (Scene* s = scene()) s->system<RenderWorld>().addCamera(this);
}

void Camera::onDisable() {
    if (Scene* s = scene())
        if (auto* world = s->findSystem<RenderWorld>()) world->removeCamera(this);
}

Camera* Camera::main(Scene& scene) {
    auto* world = scene.findSystem<RenderWorld>();
    if (!world || world->cameras().empty()) return nullptr;
    for (Camera* c : world->cameras())
        if (c->entity().tag() == "MainCamera") return c;
    return world->cameras().front();
}

// With a field of view of 90 and aspect 2, h is 1, so the point (1, 0.5) gives the local direction
// (2, 0, 1) before normalizing.
Vec3 Camera::viewportPointToDirection(float x, float y) const {
    float h = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    Vec3 local{(x * 2 - 1) * h * aspect, (y * 2 - 1) * h, 1};
    return (transform().rotation() * local).normalized();
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec3 local = transform().rotation().inverse() * (world - transform().position());
    float h = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // Avoids dividing by zero. The returned z is not clamped, so callers can tell a point behind
    // the camera by its sign.
    float z = std::max(local.z, 1e-6f);
    return {(local.x / (z * h * aspect) + 1) * 0.5f, (local.y / (z * h) + 1) * 0.5f, local.z};
}

} // namespace destruct
