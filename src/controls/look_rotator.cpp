// LookRotator: joystick-driven look with a level horizon and a clamped pitch, and its console operations.
#include "controls/look_rotator.h"

#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "settings/scenesettings.h"

#include <cmath>

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(LookRotator);

namespace {
constexpr float kJoystickDegreesPerSecond = 250;
constexpr float kPitchLimit = 90;
} // namespace

void LookRotator::visitFields(FieldVisitor& v) {
    v.field("speed", speed);
    v.field("js", js);
    v.field("angH", angH);
    v.field("angV", angV);
    v.field("strot", strot);
}

void LookRotator::start() {
    speed = scenesettings::sens > 0 ? scenesettings::sens : 1.0f;
    strot = transform().rotation();
}

void LookRotator::update() {
    if (Input::of(*scene()).touchCount() >= 1) RotCharW();
}

void LookRotator::RotCharW() {
    if (!js) return;
    float h = js->Horizontal();
    float v = js->Vertical();
    if (h == 0 && v == 0) return;
    // Real time, like mouse drags and keys: the look keeps its pace in slow motion and under a pause.
    float step = clock().unscaledDeltaTime * kJoystickDegreesPerSecond;
    RotateCam(h * step, v * step);
}

void LookRotator::RotateCam(float xInput, float yInput) {
    // The base's heading and elevation only: a base with roll, or yaw about a pitched base's own up, would
    // tilt the horizon. Yaw turns about the world's up, pitch about the camera's right axis.
    Vec3 f = strot * Vec3::forward();
    float baseYaw = std::atan2(f.x, f.z) * kRad2Deg;
    float basePitch = std::asin(clamp(f.y, -1.0f, 1.0f)) * kRad2Deg;
    angH += speed * xInput;
    angV = clamp(angV + speed * yInput, -kPitchLimit - basePitch, kPitchLimit - basePitch);
    transform().setRotation(Quat::angleAxis(baseYaw + angH, Vec3::up()) *
                            Quat::angleAxis(basePitch + angV, Vec3::left()));
}

void LookRotator::forceUpdateRot() {
    RotateCam(0, 0);
}

void LookRotator::ResetRot() {
    strot = transform().rotation();
    angH = angV = 0;
}

} // namespace destruct
