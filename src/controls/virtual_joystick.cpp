// VirtualJoystick: touch handling, dead zone, dynamic following and snapped readings.
#include "controls/virtual_joystick.h"

#include "controls/widget_helpers.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace destruct {

// Turns a finger's drag into a stick reading. A press first moves the background under the finger,
// except in fixed mode, then takes the same path as a drag: the offset from the background's
// centre is measured in radii, handleInput turns it into `input_`, and the knob is placed from
// that. Release clears both. Horizontal and Vertical snap on reading and leave `input_` unchanged.
// The pointer handlers call ensureSetUp first, because measuring relies on the centred pivots.
DESTRUCT_REGISTER_COMPONENT(VirtualJoystick);

namespace {
constexpr float kSnapAngle = 22.5f;
} // namespace

void VirtualJoystick::visitFields(FieldVisitor& v) {
    v.field("handleRange", handleRange);
    v.field("deadZone", deadZone);
    v.field("snapX", snapX);
    v.field("snapY", snapY);
    v.field("joystickType", joystickType);
    v.field("moveThreshold", moveThreshold);
    v.field("background", background);
    v.field("handle", handle);
    vec2Field(v, "fixedPosition", fixedPosition);
}

void VirtualJoystick::setUp() {
    handleRange = std::max(handleRange, 0.0f);
    deadZone = std::max(deadZone, 0.0f);
    moveThreshold = std::max(moveThreshold, 0.0f);
    // Input is measured from the background's centre, and the knob sits relative to it.
    if (background) background->pivot = {0.5f, 0.5f};
    if (handle) {
        handle->anchorMin = handle->anchorMax = handle->pivot = {0.5f, 0.5f};
        handle->anchoredPosition = {};
    }
}

float VirtualJoystick::Horizontal() const {
    return snapX ? snap(input_.x, true) : input_.x;
}

float VirtualJoystick::Vertical() const {
    return snapY ? snap(input_.y, false) : input_.y;
}

// Judges the angle of the whole stick, not the one component, so diagonals drive both axes. Input
// (0.3, 0.9) lies 18.4 degrees from up: x reads 0 and y reads 1. Input (0.5, 0.5) lies at 45
// degrees and both read 1.
float VirtualJoystick::snap(float value, bool horizontal) const {
    if (value == 0) return 0;
    // Angle of the stick from straight up, 0..180 degrees.
    float fromUp = std::atan2(std::fabs(input_.x), input_.y) * kRad2Deg;
    bool offAxis = horizontal ? (fromUp < kSnapAngle || fromUp > 180 - kSnapAngle)
                              : (fromUp > 90 - kSnapAngle && fromUp < 90 + kSnapAngle);
    if (offAxis) return 0;
    return value > 0 ? 1.0f : -1.0f;
}

void VirtualJoystick::SetMode(JoystickType type) {
    joystickType = int(type);
    if (!background) return;
    if (type == JoystickType::Fixed) background->anchoredPosition = fixedPosition;
    setShown(background, type == JoystickType::Fixed);
}

void VirtualJoystick::onPointerDown(const PointerEvent& e) {
    ensureSetUp();
    if (mode() != JoystickType::Fixed && background) {
        placePivotAt(*background, e.position);
        setShown(background, true);
    }
    // Must follow the placement: a floating stick then starts at zero input, while a fixed one
    // pressed off centre reads at once.
    onDrag(e);
}

void VirtualJoystick::onDrag(const PointerEvent& e) {
    ensureSetUp();
    if (!background) return;
    Canvas* canvas = background->canvas();
    if (!canvas) return;
    Vec2 radius = background->size() * 0.5f;
    // A rectangle without area would divide by zero below; the previous input stays.
    if (radius.x <= 0 || radius.y <= 0) return;
    Vec2 offset = canvas->screenToCanvas(e.position - pivotOnScreen(*background));
    Vec2 raw{offset.x / radius.x, offset.y / radius.y};
    handleInput(raw.length(), raw.normalized(), radius);
    // Uses the processed input, so the knob rests at the centre inside the dead zone and stops at
    // `handleRange` radii.
    if (handle) handle->anchoredPosition = scale(input_, radius) * handleRange;
}

void VirtualJoystick::onPointerUp(const PointerEvent&) {
    ensureSetUp();
    input_ = {};
    if (handle) handle->anchoredPosition = {};
    if (mode() != JoystickType::Fixed) setShown(background, false);
}

void VirtualJoystick::handleInput(float magnitude, Vec2 direction, Vec2 radius) {
    // With a threshold of 1, a drag of 1.5 radii moves the background by half a radius; the input
    // still comes from the 1.5 and is cut to length 1.
    if (mode() == JoystickType::Dynamic && magnitude > moveThreshold && background) {
        // Drag the background along so the finger stays on its rim.
        background->anchoredPosition += scale(direction * (magnitude - moveThreshold), radius);
    }
    if (magnitude <= deadZone)
        input_ = {};
    else
        input_ = magnitude > 1 ? direction : direction * magnitude;
}

} // namespace destruct
