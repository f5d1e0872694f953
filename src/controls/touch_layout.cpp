// TouchLayout: the touch-only controls follow the touch screen or the stored setting.
#include "controls/touch_layout.h"

#include "platform/input/input.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/store/pref_store.h"
#include "settings/stored_settings.h"

namespace destruct {

// Decides whether the touch-only entities are active and keeps the settings switch in step with
// them. Activation, the touch-screen event, the frame update and a settings change all ask
// wanted(), and apply() carries out the answer. The event and the update only ever turn the layout
// on.
DESTRUCT_REGISTER_COMPONENT(TouchLayout);

namespace {

// Looked up once, on first use; needs a row named "TouchControls".
const StoredSetting& touchSetting() {
    static const StoredSetting* row = findStoredSetting("TouchControls");
    return *row;
}

} // namespace

void TouchLayout::visitFields(FieldVisitor& v) {
    v.field("touchOnly", touchOnly);
    v.field("touchTgl", touchTgl);
    v.field("shown", shown);
}

void TouchLayout::awake() {
    TL = this;
    // A stored value no switch gives is named in the log once, here; each frame's look stays quiet.
    apply(wanted(true));
    Ref<TouchLayout> self(this);
    Input::of(*scene()).onTouchScreen.addListener(*this, [self] {
        if (!self->shown && self->wanted()) self->apply(true);
    });
}

void TouchLayout::onDestroy() {
    // A layout that has since taken over TL keeps it.
    if (TL.get() == this) TL.reset();
}

bool TouchLayout::wanted(bool warn) const {
    float mode = storedValue(touchSetting(), warn);
    // A stored 0 or 1 decides alone; a negative value falls through to the touch screen.
    if (mode >= 0) return mode > 0;
    return scene() && Input::of(*scene()).touchScreen();
}

void TouchLayout::update() {
    if (!shown && wanted()) apply(true);
}

void TouchLayout::SetTouchControls(bool on) {
    TouchControls(on ? 1 : 0);
}

void TouchLayout::TouchControls(int mode) {
    if (mode < 0)
        PrefStore::current().remove(touchSetting().key);
    else
        PrefStore::current().setInt(touchSetting().key, mode > 0 ? 1 : 0);
    apply(wanted());
}

void TouchLayout::apply(bool on) {
    shown = on;
    for (const Ref<Entity>& e : touchOnly)
        if (Entity* x = e.get()) x->setActive(on);
    // With a notification, a layout that merely follows the screen could be stored as the player's
    // choice.
    if (Toggle* t = touchTgl.get()) t->setIsOnWithoutNotify(on);
}

} // namespace destruct
