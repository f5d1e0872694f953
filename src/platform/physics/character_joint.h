// CharacterJoint: a ball-and-socket limb joint with a twist range and a swing cone, for ragdolls.
#pragma once

#include "platform/physics/joint.h"

namespace destruct {

class CharacterJoint : public Joint {
    DESTRUCT_COMPONENT(CharacterJoint)
  public:
    Vec3 axis{1, 0, 0};        ///< entity-local twist axis
    Vec3 swingAxis{0, 1, 0};   ///< entity-local axis the first swing limit turns about
    float lowTwistLimit = -20; ///< degrees about `axis`
    float highTwistLimit = 70; ///< degrees about `axis`
    float swing1Limit = 40;    ///< degrees about `swingAxis`
    float swing2Limit = 40;    ///< degrees about the third axis

    void visitFields(FieldVisitor& v) override;
    JointDesc describe() const override;
};

} // namespace destruct
