// FirstPersonController: a ready-made walker that moves by the axis inputs and looks by drags.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Walks its entity on the horizontal plane by the "Horizontal"/"Vertical" axes (game time), turns it
/// about the vertical by horizontal drags and tilts its first child (the head with the camera) by
/// vertical drags, each 10 pixels turning by the sensitivity in degrees; the head's tilt stays within
/// -90..90. The pause menu reads and restores the two sensitivities.
class FirstPersonController : public Component {
    DESTRUCT_COMPONENT(FirstPersonController)
  public:
    float moveSpeed = 5;             ///< metres a second at full axis input
    float horizontalSensitivity = 1; ///< degrees of turn per 10 pixels of horizontal drag
    float verticalSensitivity = 1;   ///< degrees of tilt per 10 pixels of vertical drag

    void visitFields(FieldVisitor& v) override;
    void update() override;

    float headPitch() const { return pitch_; }

  private:
    void look();
    void walk();

    float pitch_ = 0;
};

} // namespace destruct
