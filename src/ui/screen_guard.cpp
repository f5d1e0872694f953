// ScreenGuard: hides the screens a shown screen covers and gives them back when it closes.
#include "ui/screen_guard.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(ScreenGuard);

namespace {

bool anyShown(const std::vector<Ref<Entity>>& screens) {
    for (const Ref<Entity>& s : screens)
        if (s && s->activeInHierarchy()) return true;
    return false;
}

} // namespace

void ScreenGuard::visitFields(FieldVisitor& v) {
    v.field("overlays", overlays);
    v.field("under", under);
    v.field("stages", stages);
    v.field("notices", notices);
}

void ScreenGuard::Covered::apply(const std::vector<Ref<Entity>>& screens, bool cover) {
    if (!covered && cover) wanted.assign(screens.size(), false);
    if (cover) {
        // Anything shown again while covered (its owner's wish) is remembered and kept hidden.
        for (size_t i = 0; i < screens.size(); ++i)
            if (Entity* e = screens[i].get(); e && e->activeSelf()) {
                wanted[i] = true;
                e->setActive(false);
            }
    } else if (covered) {
        for (size_t i = 0; i < screens.size() && i < wanted.size(); ++i)
            if (Entity* e = screens[i].get(); e && wanted[i]) e->setActive(true);
    }
    covered = cover;
}

void ScreenGuard::lateUpdate() {
    bool overlay = anyShown(overlays);
    under_.apply(under, overlay);
    notices_.apply(notices, overlay || anyShown(stages));
}

} // namespace destruct
