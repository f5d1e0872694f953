// ScreenGuard: hides the play screens while a full screen is open and gives them back when it closes.
#include "ui/screen_guard.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(ScreenGuard);

void ScreenGuard::visitFields(FieldVisitor& v) {
    v.field("overlays", overlays);
    v.field("under", under);
}

void ScreenGuard::lateUpdate() {
    bool covered = false;
    for (const Ref<Entity>& o : overlays)
        covered = covered || (o && o->activeInHierarchy());
    if (!covered_ && covered) wanted_.assign(under.size(), false);
    if (covered) {
        // Anything shown again under the overlay (its owner's wish) is remembered and kept hidden.
        for (size_t i = 0; i < under.size(); ++i)
            if (Entity* e = under[i].get(); e && e->activeSelf()) {
                wanted_[i] = true;
                e->setActive(false);
            }
    } else if (covered_) {
        for (size_t i = 0; i < under.size() && i < wanted_.size(); ++i)
            if (Entity* e = under[i].get(); e && wanted_[i]) e->setActive(true);
    }
    covered_ = covered;
}

} // namespace destruct
