// FixedJoint: welds its body to another body (or the world) in their current relative pose.
#pragma once

#include "platform/physics/joint.h"

namespace destruct {

class FixedJoint : public Joint {
    DESTRUCT_COMPONENT(FixedJoint)
  public:
    JointDesc describe() const override;
};

} // namespace destruct
