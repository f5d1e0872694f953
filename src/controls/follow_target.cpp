// FollowTarget: the pose copy.
#include "controls/follow_target.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

namespace destruct {

// Overwrites this entity's pose with the target's on every update, without offset or smoothing.
DESTRUCT_REGISTER_COMPONENT(FollowTarget);

void FollowTarget::update() {
    if (Entity* t = target.get())
        transform().setPositionAndRotation(t->transform().position(), t->transform().rotation());
}

} // namespace destruct
