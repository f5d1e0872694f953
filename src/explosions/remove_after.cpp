// RemoveAfter: a delayed removal of its entity.
#include "explosions/remove_after.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

// Destroys the component's entity from the start step, at once or through a routine that first
// waits out the delay; schedule attaches the component from code.
DESTRUCT_REGISTER_COMPONENT(RemoveAfter);

void RemoveAfter::visitFields(FieldVisitor& v) {
    v.field("seconds", seconds);
}

void RemoveAfter::start() {
    if (seconds <= 0)
        scene()->destroy(&entity());
    else
        startRoutine(removeLater());
}

Routine RemoveAfter::removeLater() {
    co_await waitSeconds(seconds);
    scene()->destroy(&entity());
}

void RemoveAfter::schedule(Entity& e, float seconds) {
    // start reads this value, so it has to be set before that step runs.
    e.add<RemoveAfter>()->seconds = seconds;
}

} // namespace destruct
