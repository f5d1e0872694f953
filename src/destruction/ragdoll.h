// Ragdoll: stiffens a jointed figure with breakable fixed joints, or pins it to the body it stands on.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

/// Sits on the figure's root; the limbs are its descendants, each with a body and a character joint.
class Ragdoll : public Component {
    DESTRUCT_COMPONENT(Ragdoll)
  public:
    bool stick = false; ///< pin the figure to the body under it instead of stiffening its limbs

    void visitFields(FieldVisitor& v) override;
    void start() override;

    /// Welds the root to the body found by a 1 m ray down from 1 m above it (break force and torque 150).
    void DownStick();
    /// Doubles the character joint of `tr` (when it has one and a body) by a fixed joint of 20 to the same
    /// body, then does the same for its children, depth first.
    void CheckTransform(Entity& tr);
};

} // namespace destruct
