// Component: enabling, routines and access to its entity's scene.
#include "platform/scene/component.h"

#include "platform/core/assert.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace destruct {

// Passes a component's requests on to its entity and scene: switching it on or off, running
// routines, reading the clock. Most of these go through scene(), which may be null, and then do
// nothing or fall back to a default; transform() instead needs an entity.
Component::~Component() = default;

Transform& Component::transform() const {
    return entity_->transform();
}

Scene* Component::scene() const {
    return entity_ ? entity_->scene() : nullptr;
}

const Clock& Component::clock() const {
    static const Clock kStill;
    Scene* s = scene();
    return s ? s->clock() : kStill;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && entity_ && entity_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // The flag is stored before the scene is told. Before awake, or under an inactive entity, only
    // the flag changes and neither activate nor deactivate runs.
    enabled_ = on;
    Scene* s = scene();
    if (!s || !awakened_ || !entity_->activeInHierarchy()) return;
    if (on)
        s->activate(*this);
    else
        s->deactivate(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    Scene* s = scene();
    if (!DESTRUCT_ASSERT(s, "a routine started on a component outside any scene")) return {};
    return s->routines().start(this, std::move(routine));
}

void Component::stopAllRoutines() {
    if (Scene* s = scene()) s->routines().stopOwner(this);
}

void Component::stopRoutine(const RoutineHandle& handle) {
    if (Scene* s = scene()) s->routines().stop(handle);
}

} // namespace destruct
