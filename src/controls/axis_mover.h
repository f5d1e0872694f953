// AxisMover: moves its entity by the keyboard's axis inputs (WASD or arrows on a desktop).
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Flies the entity in its own space, right by "Horizontal" and forward by "Vertical", never below the
/// ground (the camera floor), like the movement stick does for touch. Real time, so it works in slow motion
/// too.
class AxisMover : public Component {
    DESTRUCT_COMPONENT(AxisMover)
  public:
    float speed = 10;       ///< metres a real second at full axis input
    Ref<Entity> activeWith; ///< moves only while this entity is shown (the on-screen controls); unset: always

    void visitFields(FieldVisitor& v) override;
    void update() override;
};

} // namespace destruct
