// FollowTarget: copies another entity's world position and rotation every frame.
#pragma once

#include "platform/scene/component.h"

namespace destruct {

class FollowTarget : public Component {
    DESTRUCT_COMPONENT(FollowTarget)
  public:
    Ref<Entity> target; ///< the entity whose pose is copied; nothing happens while it is unset or gone

    void visitFields(FieldVisitor& v) override { v.field("target", target); }
    void update() override;
};

} // namespace destruct
