// VirtualJoystick: an on-screen stick widget with fixed, floating and dynamic modes, dead zone and snapping.
#pragma once

#include "platform/core/vec2.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace destruct {

/// Fixed: the background stays at `fixedPosition`. Floating: it appears where a touch begins and hides
/// when the touch ends. Dynamic: like floating, and it follows a finger that drags beyond `moveThreshold`.
enum class JoystickType { Fixed = 0, Floating = 1, Dynamic = 2 };

/// Sits on the stick's touch area (an entity with a RectTransform and a touch-taking Image); `background`
/// is a child rectangle and `handle` the knob inside it. The input is the drag from the background's
/// centre in background radii, each component in [-1, 1].
class VirtualJoystick : public Component, public PointerHandler {
    DESTRUCT_COMPONENT(VirtualJoystick)
  public:
    float handleRange = 1;   ///< knob travel in background radii
    float deadZone = 0;      ///< drags of at most this many radii read as no input
    bool snapX = false;      ///< Horizontal() reads -1, 0 or 1
    bool snapY = false;      ///< Vertical() reads -1, 0 or 1
    int joystickType = 0;    ///< a JoystickType
    float moveThreshold = 1; ///< dynamic mode: radii beyond which the background follows the finger
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    Vec2 fixedPosition; ///< anchored position of the background in fixed mode

    void visitFields(FieldVisitor& v) override;
    void start() override { ensureSetUp(); }

    Vec2 input() const { return input_; }
    /// The input's x, snapped when `snapX` is on (0 when the stick points within 22.5 degrees of vertical).
    float Horizontal() const;
    /// The input's y, snapped when `snapY` is on (0 within 22.5 degrees of horizontal).
    float Vertical() const;
    JoystickType mode() const { return JoystickType(joystickType); }
    /// Fixed puts the background at `fixedPosition` and shows it; the other modes hide it until a touch.
    void SetMode(JoystickType type);

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

  protected:
    /// The widget's own set-up: in its start step, or at its first touch when that comes first (a stick
    /// that the touch itself brings on screen starts only in the next frame).
    virtual void setUp();
    void ensureSetUp() {
        if (!setUp_) {
            setUp_ = true;
            setUp();
        }
    }
    /// Turns the raw drag (length in radii and its direction) into `input_`; `radius` is in canvas units.
    virtual void handleInput(float magnitude, Vec2 direction, Vec2 radius);
    Vec2 input_;

  private:
    float snap(float value, bool horizontal) const;
    bool setUp_ = false;
};

} // namespace destruct
