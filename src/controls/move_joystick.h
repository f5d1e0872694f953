// MoveJoystick: the movement stick, a VirtualJoystick with a direction-buttons mode and a stored mode choice.
#pragma once

#include "controls/virtual_joystick.h"

namespace destruct {

/// The stick `JoyController` reads. In direction-buttons mode the drag still comes from the stick's area,
/// but the input snaps to four directions and `buts` is shown in place of the knob.
class MoveJoystick : public VirtualJoystick {
    DESTRUCT_COMPONENT(MoveJoystick)
  public:
    Ref<RectTransform> buts;    ///< the direction-buttons graphic laid over the stick
    bool buttonControl = false; ///< direction-buttons mode

    void visitFields(FieldVisitor& v) override;
    /// Switches direction-buttons mode and stores it ("ButsControl").
    void SetButsControl(bool butsCntrl);
    /// Stores the mode ("JostType") and applies it: 1 floating, 2 dynamic, anything else fixed.
    void SetModeByInt(int joystType);

  protected:
    /// The widget's set-up, then the default place of the background and the stored mode ("JostType").
    void setUp() override;
    void handleInput(float magnitude, Vec2 direction, Vec2 radius) override;
};

} // namespace destruct
