// TouchLayout: the touch-only controls follow the touch screen or the stored setting.
#include "controls/touch_layout.h"

#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "settings/pref_keys.h"

namespace destruct {

DESTRUCT_REGISTER_COMPONENT(TouchLayout);

void TouchLayout::visitFields(FieldVisitor& v) {
    v.field("touchOnly", touchOnly);
    v.field("touchTgl", touchTgl);
    v.field("shown", shown);
}

void TouchLayout::awake() {
    TL = this;
    apply(wanted());
    Ref<TouchLayout> self(this);
    Input::of(*scene()).onTouchScreen.addListener(*this, [self] {
        if (!self->shown && self->wanted()) self->apply(true);
    });
}

void TouchLayout::onDestroy() {
    if (TL.get() == this) TL.reset();
}

bool TouchLayout::wanted() const {
    const PrefStore& prefs = PrefStore::current();
    if (prefs.has(prefkey::kTouchControls)) return prefs.getInt(prefkey::kTouchControls) == 1;
    return scene() && Input::of(*scene()).touchScreen();
}

void TouchLayout::update() {
    if (!shown && wanted()) apply(true);
}

void TouchLayout::SetTouchControls(bool on) {
    PrefStore::current().setInt(prefkey::kTouchControls, on ? 1 : 0);
    apply(on);
}

void TouchLayout::apply(bool on) {
    shown = on;
    for (const Ref<Entity>& e : touchOnly)
        if (Entity* x = e.get()) x->setActive(on);
    if (Toggle* t = touchTgl.get()) t->setIsOnWithoutNotify(on);
}

} // namespace destruct
