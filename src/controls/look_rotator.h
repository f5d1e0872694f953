// LookRotator: turns the player rig by accumulated yaw and pitch on top of its starting rotation.
#pragma once

#include "controls/jost.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"

namespace destruct {

class LookRotator : public Component {
    DESTRUCT_COMPONENT(LookRotator)
  public:
    float speed = 1; ///< sensitivity multiplier; the look sensitivity setting at start
    Ref<Jost> js;    ///< the look joystick
    float angH = 0;  ///< yaw, degrees, unbounded
    float angV = 0;  ///< pitch, degrees, held so the view stays within 90 of level
    Quat strot;      ///< the base rotation: its heading and elevation are where the angles start

    void visitFields(FieldVisitor& v) override;
    void start() override;
    /// While a finger is on the screen, turns by the look joystick.
    void update() override;

    /// Turns by the joystick: 250 degrees a real second at full deflection, times `speed`.
    void RotCharW();
    /// Adds `speed` times the inputs to yaw (about the world's up) and pitch (about the camera's right axis,
    /// the view held within 90 degrees of level) and applies them; the camera never rolls.
    void RotateCam(float xInput, float yInput);
    /// Re-applies the stored angles (after something else turned the rig).
    void forceUpdateRot();
    /// Takes the current rotation as the new base and clears both angles.
    void ResetRot();
};

} // namespace destruct
