// JoyController: moves its entity by the movement stick while a finger is on the screen.
#pragma once

#include "controls/move_joystick.h"
#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/ui/toggle.h"

namespace destruct {

class JoyController : public Component {
    DESTRUCT_COMPONENT(JoyController)
  public:
    float speed = 1;           ///< metres a frame at full deflection, doubled (the step is speed / 2)
    Ref<MoveJoystick> jostick; ///< the movement stick
    Ref<Toggle> butsControl;   ///< switch: direction buttons instead of the stick
    Vec3 moveVector;           ///< the last movement step, in the entity's own space

    void visitFields(FieldVisitor& v) override;
    /// Restores the stick's direction-buttons mode from "ButsControl".
    void awake() override;
    void update() override;
};

} // namespace destruct
