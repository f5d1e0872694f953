// MapPreviewCamera: swapping the drawn camera and the slow circle around the previewed map.
#include "maps/map_preview_camera.h"

#include "platform/core/time.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

#include <cmath>

namespace destruct {

// Enabling this component switches the player's camera off and places this one; each update
// advances the bearing and places it again, and disabling switches the player's camera back on.
DESTRUCT_REGISTER_COMPONENT(MapPreviewCamera);

void MapPreviewCamera::visitFields(FieldVisitor& v) {
    v.field("playerCamera", playerCamera);
    v.field("centre", centre);
    v.field("distance", distance);
    v.field("height", height);
    v.field("degreesPerSecond", degreesPerSecond);
    v.field("angle", angle);
}

void MapPreviewCamera::onEnable() {
    if (Camera* c = playerCamera.get()) c->setEnabled(false);
    place();
}

void MapPreviewCamera::onDisable() {
    if (Camera* c = playerCamera.get()) c->setEnabled(true);
}

void MapPreviewCamera::update() {
    // Wrapping keeps the bearing small, so the float loses no precision over a long viewing.
    angle = wrapDegrees(angle + degreesPerSecond * clock().unscaledDeltaTime);
    place();
}

void MapPreviewCamera::place() {
    float a = angle * 3.14159265f / 180;
    // Angle 0 stands on the +z side, 90 on +x; with 34 m out and 12 m up the camera is about 36 m
    // away.
    transform().setPosition(centre + Vec3{std::sin(a) * distance, height, std::cos(a) * distance});
    transform().lookAt(centre);
}

} // namespace destruct
