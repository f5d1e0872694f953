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
    float angV = 0;  ///< pitch, degrees, within -90..90
    Quat strot;      ///< the base rotation the angles are applied to

    void visitFields(FieldVisitor& v) override;
    void start() override;
    /// While a finger is on the screen, turns by the look joystick.
    void update() override;

    /// Turns by the joystick: 250 degrees a real second at full deflection, times `speed`.
    void RotCharW();
    /// Adds `speed` times the inputs to yaw and pitch (pitch held to -90..90) and applies them.
    void RotateCam(float xInput, float yInput);
    /// Re-applies the stored angles (after something else turned the rig).
    void forceUpdateRot();
    /// Takes the current rotation as the new base and clears both angles.
    void ResetRot();
};

} // namespace destruct
